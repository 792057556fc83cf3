#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Installs VELMORA's texts in the user's language (velmora_<lang>.qm from
// `directory`) and Qt's own for the standard widgets. English, the language
// the texts are written in, needs no file: for an English (or the C) locale
// nothing is looked for. Returns whether VELMORA's file was found.
bool installTranslations(QCoreApplication &app, const QLocale &locale,
    const QString &directory = QStringLiteral(":/i18n"));
