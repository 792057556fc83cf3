/*
 * Drives the real client window with clicks, typed keys and ticked rows against a demo server, and
 * reads the outcome from widgets, blocs and the router. Each slot starts its own server, so the
 * data begins anew each time. The clients of all slots share one service name, under which the
 * sign-in is stored, so a client starts signed in if the one before left its sign-in behind. For
 * that reason a slot has to end signed out, or the next one would not open on the sign-in page.
 */
#include "app/my_app.h"
#include "await.h"
#include "cut_texts.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"
#include "demo_client.h"
#include "demo_server_process.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "modal_dialogs.h"
#include "test_certificate.h"
#include "test_main.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/main_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <QtTest>

// The client in this process against the demo server as another process.
class TestEndToEnd : public QObject
{
    Q_OBJECT

    QString service = QStringLiteral("velmora-e2e-") + QUuid::createUuid().toString(QUuid::Id128);

private Q_SLOTS:
    // Clients come and go within one process. By default Qt would quit the application when the
    // last window of one of them closes.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void mainRoadThenRestartThenSignOut()
    {
        DemoServerProcess server;
        QVERIFY(server.isReady());
        // Used by both clients of this slot, so the second one finds the same server as the first.
        const HttpClientSettings settings = HttpClientSettings::forServer(server.url());
        {
            // The block destroys this client before the next one opens the same stored sign-in, as
            // a real restart would.
            DemoClient client(settings, service);
            MyApp &app = *client.app;
            // The service name holds a fresh UUID, so nothing is stored yet and the first start
            // has to ask for a sign-in.
            QCOMPARE(app.router().topLevelStack(), QStringList {Routes::login});
            client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
            QTRY_VERIFY_WITH_TIMEOUT(app.window().findChild<ForSapTab *>(), 10000);
            ForSapTab *tab = app.window().findChild<ForSapTab *>();
            QTRY_COMPARE_WITH_TIMEOUT(
                tab->fetchBloc().state().status, FetchingStatus::success, 10000);
            QAbstractItemModel *grid
                = client.find<QTableView>(QStringLiteral("goodsIssueGrid"))->model();
            QCOMPARE(grid->rowCount(), 20);
            // Column 0 holds the tick box and column 1 the reference. The text is kept to show
            // later that the issue has moved from this list to the other.
            const QString firstReference = grid->index(0, 1).data().toString();
            grid->setData(grid->index(0, 0), Qt::Checked, Qt::CheckStateRole);
            grid->setData(grid->index(1, 0), Qt::Checked, Qt::CheckStateRole);
            // Ticking an issue has to fill the table of its items as well.
            QVERIFY(
                client.find<QTableView>(QStringLiteral("selectedItemTable"))->model()->rowCount()
                > 0);

            QTest::mouseClick(
                client.find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
            QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")),
                QStringLiteral("4711"));
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
            // The tab's own state is followed here: first the update succeeds, then the list is
            // loaded again, and only after that are the grid and the ticks examined.
            QTRY_COMPARE_WITH_TIMEOUT(
                tab->updateBloc().state().status, FormStatus::submissionSuccess, 10000);
            QCOMPARE(tab->updateBloc().state().statusMessage,
                QStringLiteral("SAP number 4711 recorded on 2 goods issues."));
            QTRY_COMPARE_WITH_TIMEOUT(
                tab->fetchBloc().state().status, FetchingStatus::success, 10000);
            // The ticks belong to issues that have just been posted, so they must not survive the
            // new list.
            QVERIFY(tab->selectedHeaders().isEmpty());
            QVERIFY(client.find<QTableView>(QStringLiteral("goodsIssueGrid"))
                        ->model()
                        ->index(0, 1)
                        .data()
                        .toString()
                != firstReference); // posted issues left the list
            // The next step waits until the loading overlay is gone, so that it acts on a settled
            // window.
            QTRY_VERIFY(!app.overlay().isShown());

            // ... and are listed under "Done", newest first, with their number.
            client.find<QTabBar>(QStringLiteral("goodsIssueTabs"))->setCurrentIndex(1);
            QTRY_VERIFY_WITH_TIMEOUT(
                client.find<QTableView>(QStringLiteral("postedIssuesGrid")), 5000);
            QAbstractItemModel *done
                = client.find<QTableView>(QStringLiteral("postedIssuesGrid"))->model();
            // The server is new and this slot posted two issues, so exactly two rows are expected.
            QTRY_COMPARE_WITH_TIMEOUT(done->rowCount(), 2, 10000);
            // Either of the two may stand first, so both references are collected. In this grid
            // the reference is in column 0 and the SAP number in column 2.
            QStringList posted {
                done->index(0, 0).data().toString(), done->index(1, 0).data().toString()};
            QVERIFY(posted.contains(firstReference));
            QCOMPARE(done->index(0, 2).data().toString(), QStringLiteral("4711"));
            client.find<QTabBar>(QStringLiteral("goodsIssueTabs"))->setCurrentIndex(0);
            QTRY_VERIFY(!app.overlay().isShown());
        }
        {
            // The next start opens on the main frame with the stored sign-in.
            DemoClient client(settings, service);
            // signIn is not called here: the route has to come from the stored sign-in alone.
            QCOMPARE(client.app->router().topLevelStack(), QStringList {Routes::mainWrapper});
            // The first load has to finish before the sign-out, so that the click does not land in
            // the middle of it.
            QTRY_COMPARE_WITH_TIMEOUT(
                client.app->window().findChild<ForSapTab *>()->fetchBloc().state().status,
                FetchingStatus::success, 10000);
            QTest::mouseClick(
                client.app->window().findChild<QToolButton *>(QStringLiteral("signOutItem")),
                Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(
                client.app->router().topLevelStack(), QStringList {Routes::login}, 5000);
        }
        // Opened after the client is gone, so it reads what was really stored and not what the
        // client held in memory. init has to finish before the first read.
        LocalStorageRepo reopened(service);
        awaitTask(reopened.init());
        QVERIFY(!reopened.read(LocalStorageRepo::userDataKey));
        QVERIFY(!reopened.read(LocalStorageRepo::accessTokenKey));
    }

    // The screens an office uses, at every width from the window's minimum
    // to a 4K screen: no label, button, tab or column title is cut.
    void nothingCutAtAnyWidth()
    {
        DemoServerProcess server;
        QVERIFY(server.isReady());
        DemoClient client(HttpClientSettings::forServer(server.url()), service);
        MyApp &app = *client.app;
        QWidget &window = app.window();
        window.show();
        // The pairs 799/800, 999/1000 and 1199/1200 test a layout on both sides of a round width.
        const QList<int> widths {755, 799, 800, 999, 1000, 1199, 1200, 1366, 1920, 2460};
        // Collected over all screens and checked once at the end, so a single run names every cut
        // text with its screen and width.
        QStringList found;
        // A check that fails in here marks the test as failed but returns only from the lambda;
        // the slot itself goes on.
        const auto walk = [&](const QString &screen) {
            for (int width : widths) {
                window.resize(width, 768);
                QTRY_COMPARE(window.width(), width);
                QTest::qWait(30); // the grids fit their columns after the layout settles
                for (const QString &text : cutTexts(&window))
                    found << QStringLiteral("%1 at %2: %3").arg(screen).arg(width).arg(text);
            }
        };
        walk(QStringLiteral("sign-in"));
        client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<ForSapTab *>(), 10000);
        ForSapTab *tab = window.findChild<ForSapTab *>();
        QTRY_COMPARE_WITH_TIMEOUT(tab->fetchBloc().state().status, FetchingStatus::success, 10000);
        QAbstractItemModel *grid
            = client.find<QTableView>(QStringLiteral("goodsIssueGrid"))->model();
        // Two ticked issues fill the table of selected items, so its texts are measured too. They
        // also bring up the question about unsaved work at the sign-out below.
        grid->setData(grid->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        grid->setData(grid->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        // The overlay is part of the window that cutTexts looks through, so it has to be gone
        // before the walk.
        QTRY_VERIFY(!app.overlay().isShown());
        walk(QStringLiteral("For SAP"));
        client.find<QTabBar>(QStringLiteral("goodsIssueTabs"))->setCurrentIndex(1);
        QTRY_VERIFY_WITH_TIMEOUT(client.find<QTableView>(QStringLiteral("postedIssuesGrid")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.overlay().isShown(), 10000);
        walk(QStringLiteral("Done"));
        QTest::mouseClick(client.find<QToolButton>(QStringLiteral("bomItem")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(client.find<QTableView>(QStringLiteral("bomsTable")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.overlay().isShown(), 10000);
        walk(QStringLiteral("Bills of Materials"));
        QTest::mouseClick(client.find<QToolButton>(QStringLiteral("signOutItem")), Qt::LeftButton);
        QDialog *question = waitForModal(QStringLiteral("signOutUnsavedDialog")); // issues ticked
        QVERIFY(question);
        QTest::mouseClick(
            question->findChild<QPushButton *>(QStringLiteral("yesButton")), Qt::LeftButton);
        // Ending on the sign-in page also clears the stored sign-in for the next slot.
        QTRY_COMPARE_WITH_TIMEOUT(app.router().topLevelStack(), QStringList {Routes::login}, 5000);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void certificateForAnotherName()
    {
        QTemporaryDir dir;
        QVERIFY(makeCertificate(
            dir, QStringLiteral("erp.example.com"), QStringLiteral("DNS:erp.example.com")));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("cert.key"));
        // The server is given its paths through pathForLinuxProgram, while this process reads the
        // same certificate by its plain path.
        DemoServerProcess server({QStringLiteral("--tls-cert"), pathForLinuxProgram(cert),
            QStringLiteral("--tls-key"), pathForLinuxProgram(key)});
        QVERIFY(server.isReady());
        // Trusted authority, but the certificate names another host: refused all the same.
        HttpClientSettings trusting = HttpClientSettings::forServer(server.url());
        trusting.extraCaCertificates = QSslCertificate::fromPath(cert);
        DemoClient client(trusting, service);
        client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        const QString text = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
        // The words looked for tie the refusal to the name; an error for any other reason would
        // fail here and be printed.
        QVERIFY2(text.contains(QLatin1String("host name"), Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(client.app->router().topLevelStack(), QStringList {Routes::login});
        error->close();
    }

    void privateCertificateAuthority()
    {
        QTemporaryDir dir;
        // Here the certificate does name the server's address, so the first client below can be
        // refused only for the unknown authority.
        QVERIFY(makeCertificate(dir, QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1")));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("cert.key"));
        DemoServerProcess server({QStringLiteral("--tls-cert"), pathForLinuxProgram(cert),
            QStringLiteral("--tls-key"), pathForLinuxProgram(key)});
        QVERIFY(server.isReady());
        // Shows that the TLS options took effect; over plain HTTP the rest of the slot would prove
        // nothing about certificates.
        QCOMPARE(server.url().scheme(), QStringLiteral("https"));

        {
            // Without the private authority the certificate is refused and the user is told why.
            DemoClient client(HttpClientSettings::forServer(server.url()), service);
            client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
            QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
            QVERIFY(error);
            const QString text
                = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
            QVERIFY2(
                text.contains(QLatin1String("certificate"), Qt::CaseInsensitive), qPrintable(text));
            QCOMPARE(client.app->router().topLevelStack(), QStringList {Routes::login});
            error->close();
        }
        {
            // The server and the certificate are the same as for the client above. Only the added
            // authority differs, so it alone explains why this sign-in succeeds.
            HttpClientSettings trusting = HttpClientSettings::forServer(server.url());
            trusting.extraCaCertificates = QSslCertificate::fromPath(cert);
            DemoClient client(trusting, service);
            client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
            QTRY_COMPARE_WITH_TIMEOUT(
                client.app->router().topLevelStack(), QStringList {Routes::mainWrapper}, 10000);
            // Signs out through the repository and not through the window, and waits for it, so no
            // sign-in stays stored under the shared name.
            client.auth->logout();
            QTRY_VERIFY_WITH_TIMEOUT(!client.auth->isLoggedIn(), 3000);
        }
    }
};

// These tests show real windows, so they need a QApplication, unlike the other server tests with
// their guiless main.
VELMORA_TEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
