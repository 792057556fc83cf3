#include "app/my_app.h"
#include "app_fixture.h"
#include "await.h"
#include "data/app_repo_provider.h"
#include "data/auth/auth_bloc.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_repo.h"
#include "modal_dialogs.h"
#include "test_main.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/router/outlet.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/main_window.h"
#include "ui/shell/responsive_layer.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

const QByteArray userJson = R"({"id": 7, "username": "ana", "fullname": "Ana Cruz",
    "isActive": true, "date_updated": "2024-03-07T14:05:09.123Z", "branch": "MAIN",
    "whse": null, "token": "inner-token"})";

} // namespace

class TestShell : public QObject, private AppFixture
{
    Q_OBJECT

    void startApp(const QString &path = QStringLiteral("/")) { QVERIFY(launchApp(path)); }

    void storeSignIn()
    {
        storeSignedInUser(userJson);
        f->store->write(LocalStorageRepo::accessTokenKey, QStringLiteral("top-token"));
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        setUpBackend();
        // The goods-issue page loads its first page as soon as it opens.
        f->server->setHandler([](const RecordedRequest &) {
            return CannedReply::json(R"({"data": [], "pagination": null})");
        });
    }

    void cleanup() { tearDownApp(); }

    void storedSignInOpensTheMainFrame()
    {
        storeSignIn();
        startApp();
        QCOMPARE(
            app->router().currentRoutes(), (QStringList {Routes::mainWrapper, Routes::goodsIssue}));
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::mainWrapper});
        for (const RecordedRequest &request : f->server->requests())
            QVERIFY(request.path != QLatin1String("/api/auth/login"));
        QCOMPARE(app->window().windowTitle(), QStringLiteral("VELMORA"));
        QCOMPARE(app->window().minimumSize(), QSize(755, 545));

        // A second notification while signed in changes nothing on screen.
        QWidget *page = find(QStringLiteral("goodsIssuePage"));
        auth->checkIfLoggedIn();
        QTest::qWait(50);
        QCOMPARE(find(QStringLiteral("goodsIssuePage")), page);
        QVERIFY(!app->repos().isCreated<BomRepo>() && !app->repos().isCreated<BranchRepo>()
            && !app->repos().isCreated<ProductRepo>() && !app->repos().isCreated<UoMRepo>());
        QCOMPARE(&app->repos().get<BomRepo>(), &app->repos().get<BomRepo>());
    }

    void signingInContinuesToTheGoodsIssuePage()
    {
        f->server->enqueue(CannedReply::json("{\"data\": " + userJson + ", \"token\": \"t1\"}"));
        startApp();
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::login});
        auto *username = find<QLineEdit>(QStringLiteral("usernameBox"));
        QTRY_COMPARE(QApplication::focusWidget(), username);
        QTest::keyClicks(username, QStringLiteral("ana"));
        QTest::keyClick(username, Qt::Key_Return); // moves to the password box
        QCOMPARE(QApplication::focusWidget(), find<QLineEdit>(QStringLiteral("passwordBox")));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("signInButton")), Qt::LeftButton);
        QTRY_COMPARE(
            app->router().currentRoutes(), (QStringList {Routes::mainWrapper, Routes::goodsIssue}));
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::mainWrapper});
        // The sign-in's overlay is gone once the first page of goods issues is in.
        QTRY_VERIFY(!app->overlay().isShown());
        QCOMPARE(
            f->server->requests().first().rawQuery, QByteArray("username=ana&password=secret"));
    }

    // The window is up, under its veil, before anyone knows who is signed in;
    // the first page replaces the veil without the window being shown again.
    void windowShownFirstKeepsEverythingUnderTheVeil_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("firstPage");
        QTest::addColumn<QString>("focused");
        QTest::newRow("nobody signed in") << false << "loginPage"
                                          << "usernameBox";
        QTest::newRow("signed in") << true << "goodsIssuePage"
                                   << "goodsIssueGrid";
    }

    void windowShownFirstKeepsEverythingUnderTheVeil()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, firstPage);
        QFETCH(QString, focused);
        if (signedIn)
            storeSignIn();
        MyApp::ShownWindow shown = MyApp::showWindowFirst(false);
        MainWindow *window = shown.window.get();
        LoadingOverlay *veil = shown.veil;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(veil->isShown() && veil->isVisible());
        QCOMPARE(veil->geometry(), window->rect());
        QCOMPARE(QApplication::focusWidget(), veil);
        // Nothing to act on yet, and nothing to call off: Esc does nothing
        // and the veil does not offer it.
        QSignalSpy cancels(veil, &LoadingOverlay::cancelRequested);
        QTest::keyClick(veil, Qt::Key_Escape);
        QTest::keyClick(veil, Qt::Key_Tab);
        QCOMPARE(cancels.count(), 0);
        QCOMPARE(QApplication::focusWidget(), veil);
        QVERIFY(!veil->accessibleDescription().contains(QStringLiteral("Esc")));
        QVERIFY(window->findChildren<QLineEdit *>().isEmpty());

        QVERIFY(launchAppShownFirst(std::move(shown)));
        QCOMPARE(&app->window(), window);
        QCOMPARE(&app->overlay(), veil);
        QVERIFY(find(firstPage));
        // The goods-issue page loads its first page under the same veil.
        QTRY_VERIFY(!veil->isShown() && !veil->isVisible());
        if (!focused.isEmpty())
            QTRY_COMPARE(QApplication::focusWidget(), find(focused));
        // The keys reach the page: the focus is on a control of it, never on
        // the hidden veil, and Tab walks on.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != veil
            && QApplication::focusWidget()->isVisible());
        QWidget *first = QApplication::focusWidget();
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != first && QApplication::focusWidget() != veil);
        QVERIFY(!QAccessible::queryAccessibleInterface(veil)->state().focused);
        // The veil serves the calls of the pages from now on, Esc included.
        QVERIFY(veil->accessibleDescription().contains(QStringLiteral("Esc")));
        veil->show();
        QCOMPARE(veil->geometry(), window->rect());
        QTest::keyClick(veil, Qt::Key_Escape);
        QCOMPARE(cancels.count(), 1);
        veil->hide();
    }

    // Started on the sign-in route: a signed-in user goes on to the main
    // frame, anyone else gets there by signing in.
    void loginRouteLeadsToTheMainFrame()
    {
        storeSignIn();
        startApp(QStringLiteral("login"));
        QCOMPARE(
            app->router().currentRoutes(), (QStringList {Routes::mainWrapper, Routes::goodsIssue}));
        tearDownApp();

        f->store->remove(LocalStorageRepo::userDataKey);
        f->store->remove(LocalStorageRepo::accessTokenKey);
        // By path: the first run's page load may reach the server only now.
        f->server->setHandler([](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/auth/login"))
                return CannedReply::json("{\"data\": " + userJson + ", \"token\": \"t1\"}");
            return CannedReply::json(R"({"data": [], "pagination": null})");
        });
        startApp(QStringLiteral("login"));
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::login});
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("usernameBox")), QStringLiteral("ana"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("passwordBox")), QStringLiteral("secret"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("signInButton")), Qt::LeftButton);
        QTRY_COMPARE(
            app->router().currentRoutes(), (QStringList {Routes::mainWrapper, Routes::goodsIssue}));
    }

    void signingOutFromABomPageShowsTheLoginScreen()
    {
        storeSignIn();
        startApp(QStringLiteral("bom"));
        QCOMPARE(app->router().currentRoutes(),
            (QStringList {
                Routes::mainWrapper, Routes::billOfMaterialWrapper, Routes::billOfMaterials}));
        QTest::mouseClick(find<QToolButton>(QStringLiteral("signOutItem")), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::mainWrapper}); // not yet
        QTRY_COMPARE(app->router().topLevelStack(), QStringList {Routes::login});
        QCOMPARE(find<QLineEdit>(QStringLiteral("usernameBox"))->text(), QString());
        QVERIFY(!f->store->read(LocalStorageRepo::accessTokenKey));
    }

    void loginForm_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("deleteUsername");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("opening") << ""
                                 << "" << false << ""
                                 << "" << false;
        QTest::newRow("user name only") << "ana"
                                        << "" << false << ""
                                        << "" << false;
        QTest::newRow("user name typed then deleted") << "a"
                                                      << "" << true << "Required field"
                                                      << "" << false;
        QTest::newRow("blank password") << "ana"
                                        << "   " << false << ""
                                        << "" << true;
    }

    void loginForm()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, deleteUsername);
        QFETCH(QString, usernameError);
        QFETCH(QString, passwordError);
        QFETCH(bool, enabled);
        startApp();
        auto *usernameBox = find<QLineEdit>(QStringLiteral("usernameBox"));
        auto *passwordBox = find<QLineEdit>(QStringLiteral("passwordBox"));
        QTest::keyClicks(usernameBox, username);
        if (deleteUsername)
            QTest::keyClick(usernameBox, Qt::Key_Backspace);
        QTest::keyClicks(passwordBox, password);
        QCOMPARE(find<QLabel>(QStringLiteral("usernameError"))->text(), usernameError);
        QCOMPARE(find<QLabel>(QStringLiteral("passwordError"))->text(), passwordError);
        QCOMPARE(find<QPushButton>(QStringLiteral("signInButton"))->isEnabled(), enabled);
        QCOMPARE(usernameBox->accessibleName(), QStringLiteral("Username"));
        QCOMPARE(passwordBox->accessibleName(), QStringLiteral("Password"));
        if (!enabled) {
            QTest::keyClick(passwordBox, Qt::Key_Return);
            QTest::qWait(50);
            QVERIFY(f->server->requests().isEmpty());
        }
    }

    void failedSignInShowsTheMessageAndKeepsTheValues()
    {
        f->server->enqueue(
            CannedReply::json(R"({"message": "Invalid credentials"})", 401, "Unauthorized"));
        startApp();
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("usernameBox")), QStringLiteral("ana"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("passwordBox")), QStringLiteral("wrong"));
        QTest::keyClick(find<QLineEdit>(QStringLiteral("passwordBox")), Qt::Key_Return);
        MessageDialog *dialog
            = qobject_cast<MessageDialog *>(waitForModal(QStringLiteral("Error Message"), true));
        QVERIFY(dialog);
        QVERIFY(!app->overlay().isShown());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
            QStringLiteral("Invalid credentials"));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(find<QLineEdit>(QStringLiteral("usernameBox"))->text(), QStringLiteral("ana"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("passwordBox"))->text(), QStringLiteral("wrong"));
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::login});
    }

    // Esc on the veil of a slow sign-in calls it off: no error, nothing
    // stored, the form as the user left it and the focus back in it.
    void escapeCallsOffASlowSignIn()
    {
        f->server->enqueue(CannedReply::silent());
        startApp();
        auto *password = find<QLineEdit>(QStringLiteral("passwordBox"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("usernameBox")), QStringLiteral("ana"));
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("secret"));
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY(app->overlay().isShown());
        QVERIFY(f->server->waitForRequests(1)); // the silent answer is taken
        QTest::keyClick(&app->overlay(), Qt::Key_Escape);
        QTRY_VERIFY(!app->overlay().isShown());
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(app->authBloc().state().status, AuthStateStatus::init);
        QVERIFY(!auth->isLoggedIn());
        QVERIFY(!f->store->read(LocalStorageRepo::accessTokenKey));
        QCOMPARE(password->text(), QStringLiteral("secret"));
        QCOMPARE(QApplication::focusWidget(), password);
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::login});

        // Signing in again works.
        f->server->enqueue(CannedReply::json("{\"data\": " + userJson + ", \"token\": \"t1\"}"));
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_COMPARE(app->router().topLevelStack(), QStringList {Routes::mainWrapper});
    }

    void closeAsksFirst()
    {
        storeSignIn();
        startApp();
        app->window().close();
        MessageDialog *dialog
            = qobject_cast<MessageDialog *>(waitForModal(QStringLiteral("Confirm close"), true));
        QVERIFY(dialog);
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("noButton")), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(app->window().isVisible());
        QVERIFY(auth->isLoggedIn());

        app->window().close();
        dialog = qobject_cast<MessageDialog *>(waitForModal(QStringLiteral("Confirm close"), true));
        QVERIFY(dialog);
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("yesButton")), Qt::LeftButton);
        // Asked again at once, and F1: the answer stands and the window goes.
        app->window().close();
        QTest::keyClick(&app->window(), Qt::Key_F1);
        QVERIFY(!qobject_cast<MessageDialog *>(QApplication::activeModalWidget()));
        QTRY_VERIFY_WITH_TIMEOUT(!app->window().isVisible(), 20000);
        // The stored sign-in is gone before the window is.
        QVERIFY(!auth->isLoggedIn());
        QVERIFY(!f->store->read(LocalStorageRepo::userDataKey));
    }

    void loginScreenCloseYesEndsTheWindow()
    {
        startApp();
        app->window().close();
        MessageDialog *dialog
            = qobject_cast<MessageDialog *>(waitForModal(QStringLiteral("Confirm close"), true));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
            QStringLiteral("Are you sure you want to close this window?"));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("yesButton")), Qt::LeftButton);
        QTRY_VERIFY(!app->window().isVisible());
    }

    void responsiveBreakpoints_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("breakpoint");
        QTest::newRow("minimum window") << 755.0 << "MOBILE";
        QTest::newRow("first tablet") << 800.0 << "TABLET";
        QTest::newRow("second tablet") << 1100.0 << "TABLET";
        QTest::newRow("desktop") << 1300.0 << "DESKTOP";
        QTest::newRow("4K") << 3000.0 << "4K";
    }

    // Every width reflows at scale 1; the breakpoint is only named.
    void responsiveBreakpoints()
    {
        QFETCH(double, width);
        QFETCH(QString, breakpoint);
        const ResponsiveLayout layout = ResponsiveLayout::forWidth(width);
        QCOMPARE(layout.layoutWidth, width);
        QCOMPARE(QString::fromLatin1(layout.breakpointName), breakpoint);
    }
};

VELMORA_TEST_MAIN(TestShell)
#include "test_shell.moc"
