#include "app/translations.h"
#include "app_fixture.h"
#include "test_main.h"
#include "ui/dialogs/custom_dialog_box.h"

#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The texts the build collects for translators, and a translation that is
// only a file dropped next to the others.
class TestTranslations : public QObject, private AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void buildCollectsTheTextsInEnglish()
    {
        QFile file(QStringLiteral(VELMORA_TS_TEMPLATE));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QDomDocument document;
        QVERIFY(document.setContent(&file));
        QCOMPARE(document.documentElement().attribute(QStringLiteral("sourcelanguage")),
            QStringLiteral("en"));
        QStringList sources;
        const QDomNodeList nodes = document.elementsByTagName(QStringLiteral("source"));
        for (int i = 0; i < nodes.size(); ++i)
            sources << nodes.at(i).toElement().text();
        for (const QString &expected : {QStringLiteral("SIGN IN"), QStringLiteral("Update SAP"),
                 QStringLiteral("Are you sure you want to close this window?"),
                 QStringLiteral("Something wrong, please check."),
                 QStringLiteral("Bill Of Material Form"), QStringLiteral("Transaction date")})
            QVERIFY2(sources.contains(expected), qPrintable(expected));
    }

    void aDroppedInTranslationChangesTheScreens()
    {
        // No file for English: the texts stay exactly as written.
        QVERIFY(!installTranslations(
            *qApp, QLocale(QLocale::English), QStringLiteral(VELMORA_TEST_QM_DIR)));
        QVERIFY(installTranslations(
            *qApp, QLocale(QLocale::German), QStringLiteral(VELMORA_TEST_QM_DIR)));
        setUpBackend();
        QVERIFY(launchApp());
        QCOMPARE(
            find<QPushButton>(QStringLiteral("signInButton"))->text(), QStringLiteral("ANMELDEN"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("usernameBox"))->accessibleName(),
            QStringLiteral("Benutzername"));
        // Texts without a translation fall back to English.
        QCOMPARE(find<QLineEdit>(QStringLiteral("passwordBox"))->accessibleName(),
            QStringLiteral("Password"));
        // Buttons keep the names tests and tools find them by in every language.
        CustomDialogBox::warningMessage(&app->window(), QStringLiteral("?"), [] {});
        auto *cancel = find<QPushButton>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
        QVERIFY(find<QPushButton>(QStringLiteral("okButton")));
        tearDownApp();
    }
};

VELMORA_TEST_MAIN(TestTranslations)
#include "test_translations.moc"
