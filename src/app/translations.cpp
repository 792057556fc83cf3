#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installTranslations(QCoreApplication &app, const QLocale &locale, const QString &directory)
{
    // The texts are written in English: a user who reads English first gets
    // them as written, without looking for files at start-up.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return false;
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;

    auto *ownTexts = new QTranslator(&app);
    if (ownTexts->load(locale, QStringLiteral("velmora"), QStringLiteral("_"), directory)) {
        QCoreApplication::installTranslator(ownTexts);
        return true;
    }
    delete ownTexts;
    return false;
}
