/*
 * Runs a real HttpClient, and later the whole demo client with its dialogs, through a tinyproxy
 * process to a demo server that speaks TLS. initTestCase starts the one server the tests share,
 * while each test starts its own proxy or proxies. A test looks at two things: what the caller
 * gets, which signIn boils down to one string, and which way the call went, which connectsIn reads
 * from the CONNECT lines in the proxy's log. The system's proxy comes from environment variables,
 * so these are cleared once at the start and set again only within a ScopedEnvironment.
 */
#include "await.h"
#include "data/http/base_api.h"
#include "demo_client.h"
#include "demo_server_process.h"
#include "modal_dialogs.h"
#include "test_certificate.h"
#include "test_main.h"
#include "tinyproxy_process.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/main_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoroSignal>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QUuid>
#include <QtTest>
#include <deque>

namespace {

// Given both to the proxies that demand a password and to the clients that should pass it on. The
// server's own account is demo/demo, a separate pair.
const QString proxyUser = QStringLiteral("alice");
const QString proxyPassword = QStringLiteral("s3cret");

// Answers the proxy's questions from a script and notes what it was asked.
class ScriptedPrompt : public ProxyCredentialsPrompt
{
public:
    // Used up from the front, one for each question.
    std::deque<std::optional<ProxyCredentials>> answers;
    // Grows by one with each question, so its size tells how often the client asked.
    QList<ProxyCredentialsRequest> asked;

    // Takes the request by value, so it stays valid in the coroutine across the wait. The request
    // is noted before the wait, the answer is picked only after it.
    QCoro::Task<std::optional<ProxyCredentials>> ask(ProxyCredentialsRequest request) override
    {
        asked << request;
        // Answered later, as a person does: calls refused meanwhile wait.
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(50);
        co_await qCoro(&pause, &QTimer::timeout);
        // Stays empty once the script has run out, which the tests use as a person's Cancel.
        std::optional<ProxyCredentials> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
};

// Signs in to the demo server; the token on success, the failure's message
// otherwise.
QString signIn(HttpClient &client)
{
    LoginAPI login(client);
    try {
        const HttpResponse response
            = awaitTask(login.login({QStringLiteral("demo"), QStringLiteral("demo")}), 20000);
        // Another status comes back as its number, such as "404", so a failed comparison with
        // "signed in" shows what the server said.
        return response.statusCode == 200 ? QStringLiteral("signed in")
                                          : QString::number(response.statusCode);
    } catch (const ApiException &error) {
        // The tests compare this message word for word. Only ApiException becomes text; another
        // exception leaves the helper.
        return error.message();
    }
}

int connectsIn(const QString &log, const QString &target)
{
    return int(log.count(QStringLiteral("CONNECT ") + target + QLatin1Char(' ')));
}

// Sets environment variables for one scope and restores them after.
class ScopedEnvironment
{
public:
    // Keeps the name pointers as they are, so the names must outlive the scope, as string literals
    // do. Each name should be listed once, because the old values are put back in the order they
    // were saved.
    ScopedEnvironment(std::initializer_list<std::pair<const char *, QString>> values)
    {
        for (const auto &[name, value] : values) {
            // Saved before the new value overwrites it. qgetenv gives an empty array for an unset
            // variable and for an empty one, so the flag keeps the two apart and the destructor
            // knows whether to set or to unset.
            saved_.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            qputenv(name, value.toUtf8());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value, wasSet] : saved_) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::tuple<const char *, QByteArray, bool>> saved_;
};

} // namespace

// Calls through a real forward proxy (tinyproxy) to the demo server over TLS.
class TestProxy : public QObject
{
    Q_OBJECT

    QTemporaryDir certificateDir;
    QString hostName; // this machine's name: the system's proxy is skipped for 127.0.0.1
    // Its port holds for the whole run. settingsFor and serverAddress read it, so they need
    // initTestCase to have gone through.
    std::unique_ptr<DemoServerProcess> server;
    // The random part gives each run a name of its own. Both clients in
    // dialogAsksRemembersAndAboutTells are built with it, so the second can start from what the
    // first stored.
    QString service = QStringLiteral("velmora-proxy-") + QUuid::createUuid().toString(QUuid::Id128);

    // The host is the name the client calls the server by, and that decides whether the system's
    // proxy applies. The port is the running server's; a test that needs another one changes
    // baseUrl afterwards.
    HttpClientSettings settingsFor(const QString &host, const ProxySetting &proxy) const
    {
        HttpClientSettings settings = HttpClientSettings::forServer(
            QUrl(QStringLiteral("https://%1:%2").arg(host).arg(server->port())));
        // The certificate was made for this run and no system store knows it. Without this entry
        // the TLS handshake would fail, even through a working tunnel.
        settings.extraCaCertificates
            = QSslCertificate::fromPath(certificateDir.filePath(QStringLiteral("cert.pem")));
        settings.proxy = proxy;
        settings.transferTimeout = std::chrono::seconds(20);
        return settings;
    }
    // Written as the target stands in a CONNECT line for calls by address; calls by the machine's
    // name need a target of their own.
    QString serverAddress() const { return QStringLiteral("127.0.0.1:%1").arg(server->port()); }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows and dialogs open and close during the run. Without this, closing the last one
        // would quit the application in the middle of a test.
        QApplication::setQuitOnLastWindowClosed(false);
        // The proxy's environment of whoever runs the tests stays out.
        for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
        hostName = QHostInfo::localHostName();
        // The certificate must cover both names the tests connect by, the address and the
        // machine's name. With the IP entry alone, the calls by name in
        // systemProxyFollowsTheEnvironment would fail the host name check.
        QVERIFY(makeCertificate(certificateDir, QStringLiteral("127.0.0.1"),
            QStringLiteral("IP:127.0.0.1,DNS:") + hostName));
        // Comes after makeCertificate, because the server is handed the paths of the files it
        // wrote.
        server = std::make_unique<DemoServerProcess>(QStringList {QStringLiteral("--tls-cert"),
            certificateDir.filePath(QStringLiteral("cert.pem")), QStringLiteral("--tls-key"),
            certificateDir.filePath(QStringLiteral("cert.key"))});
        // A failure here keeps the tests from running at all and prints the server's own errors as
        // the reason.
        QVERIFY2(server->isReady(), qPrintable(server->errors()));
    }
    void cleanupTestCase() { server.reset(); }

    void namedProxyCarriesTheCalls()
    {
        // The list holds the ports the proxy opens tunnels to. proxyFailuresNameTheProxy gives
        // other lists to provoke a refusal.
        TinyproxyProcess proxy({server->port()});
        QVERIFY2(proxy.isReady(), qPrintable(proxy.problem()));
        HttpClient client(settingsFor(
            QStringLiteral("127.0.0.1"), ProxySetting::named("127.0.0.1", proxy.port())));
        QCOMPARE(signIn(client), QStringLiteral("signed in"));
        // The sign-in alone proves nothing about the route, since a direct connection would
        // succeed too. The proxy's log does.
        QVERIFY2(connectsIn(proxy.log(), serverAddress()) >= 1, qPrintable(proxy.log()));
        QCOMPARE(client.proxyFor(client.settings().baseUrl).port(), proxy.port());

        // "none" goes direct even where the environment names a proxy.
        ScopedEnvironment environment {{"https_proxy", proxy.url()}};
        // Counted after the first client's sign-in, so only the direct client could still raise
        // it. The environment names this very proxy, so a client that followed it would show up
        // here.
        const int before = connectsIn(proxy.log(), serverAddress());
        HttpClient direct(settingsFor(QStringLiteral("127.0.0.1"), ProxySetting::none()));
        QCOMPARE(signIn(direct), QStringLiteral("signed in"));
        QCOMPARE(connectsIn(proxy.log(), serverAddress()), before);
    }

    void systemProxyFollowsTheEnvironment()
    {
        const QList<QHostAddress> addresses = QHostInfo::fromName(hostName).addresses();
        if (!addresses.contains(QHostAddress(QHostAddress::LocalHost)))
            QSKIP("this machine's name does not lead to 127.0.0.1, where the demo server listens");
        TinyproxyProcess proxy({server->port()});
        QVERIFY2(proxy.isReady(), qPrintable(proxy.problem()));
        // The log shows the host as the client wrote it: calls by name count under this target,
        // calls by address under serverAddress().
        const QString target = QStringLiteral("%1:%2").arg(hostName).arg(server->port());
        {
            // Both clients live inside this scope, so the variable stays set for as long as they
            // may look at it.
            ScopedEnvironment environment {{"https_proxy", proxy.url()}};
            HttpClient client(settingsFor(hostName, ProxySetting::system()));
            QCOMPARE(signIn(client), QStringLiteral("signed in"));
            QCOMPARE(connectsIn(proxy.log(), target), 1);
            // Never for this machine's own addresses.
            HttpClient local(settingsFor(QStringLiteral("127.0.0.1"), ProxySetting::system()));
            QCOMPARE(signIn(local), QStringLiteral("signed in"));
            QCOMPARE(connectsIn(proxy.log(), serverAddress()), 0);
        }
        {
            ScopedEnvironment environment {{"https_proxy", proxy.url()}, {"no_proxy", hostName}};
            HttpClient client(settingsFor(hostName, ProxySetting::system()));
            QCOMPARE(signIn(client), QStringLiteral("signed in"));
            // Still 1, the tunnel from the first block. The log runs on through the whole test, so
            // a call that ignored no_proxy would make it 2.
            QCOMPARE(connectsIn(proxy.log(), target), 1);
        }
    }

    // Each block builds new clients. The second block would fail if a password accepted in the
    // first one reached other clients.
    void proxyPasswordFromTheUrlOrThePerson()
    {
        TinyproxyProcess proxy({server->port()}, proxyUser, proxyPassword);
        QVERIFY2(proxy.isReady(), qPrintable(proxy.problem()));
        const QString host = QStringLiteral("127.0.0.1");
        // Expected in two cases: when no prompt is set and when the prompt is cancelled.
        const QString asks
            = QStringLiteral("The proxy %1 asks for a user name and password, and none was given.")
                  .arg(proxy.address());
        {
            HttpClient client(settingsFor(
                host, ProxySetting::named(host, proxy.port(), proxyUser, proxyPassword)));
            QCOMPARE(signIn(client), QStringLiteral("signed in"));
        }
        {
            // Nobody to ask: the call ends, saying what the proxy wants.
            HttpClient client(settingsFor(host, ProxySetting::named(host, proxy.port())));
            QCOMPARE(signIn(client), asks);
        }
        {
            // A wrong password, then the right one; three calls refused
            // together wait for the same answers.
            HttpClient client(settingsFor(host, ProxySetting::named(host, proxy.port())));
            ScriptedPrompt prompt;
            prompt.answers = {ProxyCredentials {proxyUser, QStringLiteral("wrong")},
                ProxyCredentials {proxyUser, proxyPassword}};
            // The client gets a pointer only, so the calls below must be finished before the
            // prompt leaves its scope.
            client.proxyAuthentication().setPrompt(&prompt);
            LoginAPI login(client);
            // A QCoro task starts running when it is created, so the three calls are under way
            // together before the first one is awaited.
            std::vector<QCoro::Task<HttpResponse>> calls;
            for (int i = 0; i < 3; ++i)
                calls.push_back(login.login({QStringLiteral("demo"), QStringLiteral("demo")}));
            for (auto &call : calls)
                QCOMPARE(awaitTask(std::move(call), 20000).statusCode, 200);
            // Two questions for three calls: one for each answer used, not one for each call. Had
            // every call asked for itself, the two scripted answers would have run out.
            QCOMPARE(prompt.asked.size(), 2);
            QCOMPARE(prompt.asked[0].proxy, proxy.address());
            // Empty on the first question; after a refusal it carries the pair that failed, so the
            // prompt can say so.
            QVERIFY(!prompt.asked[0].refused);
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(
                prompt.asked[1].refused, (ProxyCredentials {proxyUser, QStringLiteral("wrong")}));
            // Known from now on: the next call does not ask.
            QCOMPARE(signIn(client), QStringLiteral("signed in"));
            QCOMPARE(prompt.asked.size(), 2);
        }
        {
            // Cancel ends the call with a clear error; a wrong password in
            // the URL, then Cancel, says the password was refused.
            HttpClient client(settingsFor(host, ProxySetting::named(host, proxy.port())));
            // No answers in the script, so each question is cancelled.
            ScriptedPrompt prompt;
            client.proxyAuthentication().setPrompt(&prompt);
            QCOMPARE(signIn(client), asks);
            HttpClient wrong(settingsFor(
                host, ProxySetting::named(host, proxy.port(), proxyUser, QStringLiteral("wrong"))));
            wrong.proxyAuthentication().setPrompt(&prompt);
            QCOMPARE(signIn(wrong),
                QStringLiteral("The proxy %1 refused the user name and password.")
                    .arg(proxy.address()));
            // The last question came from the second client. The pair from its settings counts as
            // refused, although nobody had typed it into a prompt.
            QVERIFY(prompt.asked.last().refused);
        }
    }

    // Each block breaks another link of the chain: no proxy at the port, no such host, a tunnel
    // the proxy forbids, and a server the proxy cannot reach. The messages must keep these apart.
    void proxyFailuresNameTheProxy()
    {
        const QString host = QStringLiteral("127.0.0.1");
        {
            // Nothing is started on this port, so the connection itself is refused and there is no
            // answer from a proxy to quote.
            const quint16 closed = TinyproxyProcess::freePort();
            HttpClient client(settingsFor(host, ProxySetting::named(host, closed)));
            QCOMPARE(signIn(client),
                QStringLiteral("The proxy 127.0.0.1:%1 refused the connection.").arg(closed));
        }
        {
            // The ending .invalid is reserved for names that do not exist, so the lookup fails and
            // the port never matters.
            HttpClient client(settingsFor(
                host, ProxySetting::named(QStringLiteral("no-such-proxy.invalid"), 3128)));
            QCOMPARE(signIn(client),
                QStringLiteral("The proxy no-such-proxy.invalid:3128 was not found: its name is "
                               "not known on this network."));
        }
        {
            // The proxy lets no tunnel through to the server's port.
            TinyproxyProcess proxy({443});
            QVERIFY2(proxy.isReady(), qPrintable(proxy.problem()));
            HttpClient client(settingsFor(host, ProxySetting::named(host, proxy.port())));
            // This time a proxy does answer, and its status and reason are quoted in brackets. The
            // 403 comes from its port list, before it tries the server.
            QCOMPARE(signIn(client),
                QStringLiteral("The proxy %1 refused the connection to %2 (403 Access violation).")
                    .arg(proxy.address(), serverAddress()));
        }
        {
            // The proxy cannot reach the server behind it.
            const quint16 closed = TinyproxyProcess::freePort();
            // The closed port is on the allowed list, so the proxy gets past that check and fails
            // only when it connects: 500 instead of 403.
            TinyproxyProcess proxy({closed});
            QVERIFY2(proxy.isReady(), qPrintable(proxy.problem()));
            HttpClientSettings settings
                = settingsFor(host, ProxySetting::named(host, proxy.port()));
            // settingsFor filled in the running server's port, which this proxy would forbid.
            settings.baseUrl.setPort(closed);
            HttpClient client(settings);
            QCOMPARE(signIn(client),
                QStringLiteral("The proxy %1 could not reach 127.0.0.1:%2 (500 Unable to connect).")
                    .arg(proxy.address())
                    .arg(closed));
        }
    }

    // Goes through two starts of the client with the same settings and service name. The first
    // cancels, gives a wrong password, then the right one, and looks at About; the second must get
    // through the proxy without a dialog.
    void dialogAsksRemembersAndAboutTells()
    {
        TinyproxyProcess proxy({server->port()}, proxyUser, proxyPassword);
        QVERIFY2(proxy.isReady(), qPrintable(proxy.problem()));
        const QString host = QStringLiteral("127.0.0.1");
        // Names the proxy without a password, so the client has to ask for one or use what it has
        // stored.
        const HttpClientSettings settings
            = settingsFor(host, ProxySetting::named(host, proxy.port()));
        {
            DemoClient client(settings, service);
            // Esc: the sign-in ends with an error that says what the proxy wants.
            client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
            QDialog *dialog = waitForModal(QStringLiteral("proxySignInDialog"), false, 20000);
            QVERIFY(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"), false, 20000);
            QVERIFY(error);
            QCOMPARE(error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
                QStringLiteral("The proxy %1 asks for a user name and password, and none was "
                               "given.")
                    .arg(proxy.address()));
            // The cancelled sign-in leaves the login page as the only route, ready for another
            // try.
            QCOMPARE(client.app->router().topLevelStack(), QStringList {Routes::login});
            QTest::keyClick(error, Qt::Key_Escape);
            // A modal dialog keeps input from the windows behind it, so it has to be gone before
            // the login page is used again.
            QTRY_VERIFY(!QApplication::activeModalWidget());

            // Sends the form once more without typing: what signIn filled in is still there after
            // the failure.
            QTest::keyClick(client.find<QLineEdit>(QStringLiteral("passwordBox")), Qt::Key_Return);
            dialog = waitForModal(QStringLiteral("proxySignInDialog"), false, 20000);
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
                QStringLiteral("The proxy %1 asks for a user name and password.")
                    .arg(proxy.address()));
            // Cancelling was no refusal, so the error line is still hidden.
            QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("proxySignInError"))->isVisible());
            QTest::keyClicks(
                dialog->findChild<QLineEdit *>(QStringLiteral("proxyUserBox")), proxyUser);
            QTest::keyClicks(
                dialog->findChild<QLineEdit *>(QStringLiteral("proxyPasswordBox")), "wrong");
            // Ticked only here, not in the second dialog, yet the store is expected to hold the
            // credentials in the end.
            dialog->findChild<QCheckBox *>(QStringLiteral("proxyRememberBox"))->setChecked(true);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("proxySignInButton")),
                Qt::LeftButton);

            // Refused: asked again, saying so, the user name kept.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 5000);
            // The new dialog has the same object name as the refused one. The wait above lets the
            // old one go first, or it could be found again here.
            dialog = waitForModal(QStringLiteral("proxySignInDialog"), false, 20000);
            QVERIFY(dialog);
            QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("proxySignInError"))->isVisible());
            // The error line quotes the status the proxy gave for the wrong pair.
            QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("proxySignInError"))
                        ->text()
                        .contains(QLatin1String("401 Unauthorized")));
            QCOMPARE(
                dialog->findChild<QLineEdit *>(QStringLiteral("proxyUserBox"))->text(), proxyUser);
            QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("proxyPasswordBox"))->hasFocus());
            QTest::keyClicks(
                dialog->findChild<QLineEdit *>(QStringLiteral("proxyPasswordBox")), proxyPassword);
            QTest::keyClick(
                dialog->findChild<QLineEdit *>(QStringLiteral("proxyPasswordBox")), Qt::Key_Return);
            // The login form is not sent again, so getting here shows that the waiting sign-in
            // went on once the proxy took the second pair.
            QTRY_COMPARE_WITH_TIMEOUT(
                client.app->router().topLevelStack(), QStringList {Routes::mainWrapper}, 20000);
            const std::optional<QString> kept
                = client.store.read(LocalStorageRepo::proxyCredentialsKey);
            QVERIFY(kept && kept->contains(proxy.address()));

            // About: the server and the proxy in use, no password or token.
            QTRY_VERIFY_WITH_TIMEOUT(!client.app->overlay().isShown(), 20000);
            // The key press goes to the focused widget, hence the order: activate the window, wait
            // until it is active, wait for a focus, then press F1.
            client.app->window().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&client.app->window()));
            QTRY_VERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            QDialog *shortcuts = waitForModal(QStringLiteral("shortcutsDialog"));
            QVERIFY(shortcuts);
            QTest::mouseClick(
                shortcuts->findChild<QPushButton *>(QStringLiteral("aboutButton")), Qt::LeftButton);
            QDialog *about = waitForModal(QStringLiteral("aboutDialog"));
            QVERIFY(about);
            const QString text
                = about->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
            QVERIFY2(
                text.contains(QStringLiteral("Server: https://127.0.0.1:%1").arg(server->port())),
                qPrintable(text));
            QVERIFY2(text.contains(
                         QStringLiteral("Proxy: http://%1 (set in VELMORA)").arg(proxy.address())),
                qPrintable(text));
            // qVersion() is the Qt version loaded at run time, not the one compiled against.
            QVERIFY2(text.contains(QStringLiteral("Qt: ") + QString::fromLatin1(qVersion())),
                qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Server set in: ")));
            QVERIFY(text.contains(QStringLiteral("Settings: ")));
            QVERIFY(text.contains(service));
            // The same text goes to the clipboard below, so a password shown here would be copied
            // along.
            QVERIFY(!text.contains(proxyPassword));
            // Also needs a stored token: each text contains the empty string, so an empty token
            // would fail this check.
            QVERIFY(!text.contains(client.store.tokenText()));
            QTest::mouseClick(about->findChild<QPushButton *>(QStringLiteral("copyDetailsButton")),
                Qt::LeftButton);
            QCOMPARE(QApplication::clipboard()->text(), text);
            about->close();
        }
        {
            // The next start answers the proxy with what was remembered.
            const int before = connectsIn(proxy.log(), serverAddress());
            DemoClient client(settings, service);
            // No signIn this time: the client must reach the main page from what the first start
            // stored.
            QTRY_COMPARE_WITH_TIMEOUT(
                client.app->router().topLevelStack(), QStringList {Routes::mainWrapper}, 5000);
            // Waits for a new tunnel, as the page may show before a call has met the proxy.
            // Without it, the missing dialog below would prove nothing.
            QVERIFY(spinUntil(
                [&] { return connectsIn(proxy.log(), serverAddress()) > before; }, 20000));
            // Takes the full two seconds when all goes well, since only time can show that no
            // dialog comes.
            QVERIFY(!spinUntil([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
            client.auth->logout();
            QTRY_VERIFY_WITH_TIMEOUT(!client.auth->isLoggedIn(), 3000);
            // The proxy's password is the computer's, not the user's: kept after signing out.
            QVERIFY(client.store.read(LocalStorageRepo::proxyCredentialsKey));
            // Signing out leaves the entry in place, so it is removed by hand and does not outlast
            // the test.
            client.store.remove(LocalStorageRepo::proxyCredentialsKey);
        }
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in this .cpp file and
// not in a header.
VELMORA_TEST_MAIN(TestProxy)
#include "test_proxy.moc"
