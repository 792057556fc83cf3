/*
 * Sends a demo server oversized, malformed, silent and parallel requests and checks the refusals,
 * the recovery and the stored data. Raw sockets through exchange serve where the exact bytes or
 * the status line matter; HttpClient with LoginAPI and TokenAPI serves where the parsed answer
 * does. initTestCase starts one server and keeps its token for the first slots. Slots that need
 * other options, a certificate or a database file of their own start a further process, so their
 * settings do not reach the shared one.
 */
#include "await.h"
#include "data/http/api_exception.h"
#include "demo_server_process.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "json_fixture.h"
#include "test_main.h"
#include "token_api.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

namespace {

struct RawAnswer
{
    // Stays 0 when no complete answer came, so a comparison with an expected status fails instead
    // of passing on half an answer.
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// One request written as it stands on a connection of its own; the answer
// as read, complete by its Content-Length or by the server closing.
RawAnswer exchange(quint16 port, const QByteArray &request, int timeoutMs = 10000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    RawAnswer answer;
    // The caller sees a failed connection as status 0, the same as an answer that never completed.
    if (!socket.waitForConnected(timeoutMs))
        return answer;
    // This only queues the bytes; they go out while the loop below waits on the socket. The answer
    // to a 10 MB request can therefore be read before all of it has been sent.
    socket.write(request);
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // One time limit covers the whole exchange, however many pieces the answer comes in.
    while (clock.elapsed() < timeoutMs) {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            const QByteArray head = received.left(headEnd);
            // Header names may come in any case, so the search runs on a lowered copy, whose
            // positions are the same as in head. The name with its colon is 15 characters:
            // "Content-Length: 42" leaves " 42" up to the line end, which trims to 42. Without the
            // header the length counts as 0.
            const qsizetype at = head.toLower().indexOf("content-length:");
            const qint64 length
                = at < 0 ? 0 : head.mid(at + 15).split('\r').first().trimmed().toLongLong();
            // The 4 is the blank line between head and body. A head of 100 bytes and a length of
            // 42 are complete at 146 bytes received.
            if (received.size() >= headEnd + 4 + length) {
                answer.head = head;
                // In "HTTP/1.1 404 Not Found" the status follows the first nine characters.
                answer.status = head.mid(9, 3).toInt();
                answer.body = received.mid(headEnd + 4, length);
                return answer;
            }
        }
        // A wait also fails when 100 ms pass without data, which is no reason to stop. Only a
        // connection that has ended as well leaves the loop, and the answer then keeps status 0.
        if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        received += socket.readAll();
    }
    return answer;
}

// Without a token the Authorization header is left out altogether. "Connection: close" has the
// server hang up after its answer, and signInsRunBesideOtherCalls counts answers by just that.
QByteArray get(const QByteArray &target, const QByteArray &token = {})
{
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    return request + "Connection: close\r\n\r\n";
}

// A body that is not a JSON object, or has no "message", gives an empty string and no error.
QString messageOf(const RawAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body)
        .object()
        .value(QStringLiteral("message"))
        .toString();
}

bool makeCertificate(const QTemporaryDir &dir)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
            dir.filePath(QStringLiteral("cert.key")), "-out",
            dir.filePath(QStringLiteral("cert.pem"))});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// An answer without a token throws from value() and does not return an empty string. The text is
// copied within the one expression, while the parsed document it points into still exists.
QString signInToken(HttpClient &client, const QString &password = QStringLiteral("demo"))
{
    LoginAPI login(client);
    const HttpResponse answer = awaitTask(login.login({QStringLiteral("demo"), password}));
    return QString::fromUtf8(
        std::string(JsonDom(answer.rawBody).root()["token"].get_string().value()).c_str());
}

PaginatedResultGoodsIssue readPage(const HttpResponse &answer)
{
    return answer.readJson(
        [](JsonValue page) { return PaginatedResultGoodsIssue::fromJson(page); });
}

const QString issuesPath = QStringLiteral("/api/production/issue_for_prod/get_for_sap/");
const QString updatePath = QStringLiteral("/api/production/issue_for_prod/update/sap_num/");

} // namespace

// The demo server under abuse and load: what it refuses, what it lets go
// of, and that it keeps answering and keeps its data whole.
class TestDemoServerLimits : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoServerProcess> server;
    std::unique_ptr<HttpClient> client;
    // Kept as bytes because the raw requests are put together from bytes; calls through TokenAPI
    // convert it to a QString.
    QByteArray token;

private Q_SLOTS:
    void initTestCase()
    {
        // A password with a space and a plus, the two characters a query string can confuse. The
        // sign-in below shows that the client encodes them properly, and
        // inputsReadAsTheWebReadsThem sends them encoded by hand.
        server = std::make_unique<DemoServerProcess>(
            QStringList {QStringLiteral("--demo-password"), QStringLiteral("bake well+done")});
        QVERIFY(server->isReady());
        client = std::make_unique<HttpClient>(HttpClientSettings::forServer(server->url()));
        token = signInToken(*client, QStringLiteral("bake well+done")).toUtf8();
        QVERIFY(!token.isEmpty());
    }

    // Each refused on its head alone: the body is never sent, yet the answer comes.
    void refusedBeforeTheBodyIsRead_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Announces 100 * 1024 * 1024 = 104857600 bytes of body. The text stops before the blank
        // line that ends a head, so each row can add a header and must then close the head itself.
        const QByteArray update = "PUT /api/production/issue_for_prod/update/sap_num/ HTTP/1.1\r\n"
                                  "Host: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 104857600\r\n";
        // The token is judged before the size: the same head gets 401 without a valid token and
        // 413 only with one.
        QTest::newRow("100 MB body, no token") << QByteArray(update + "\r\n") << 401;
        QTest::newRow("100 MB body, forged token")
            << QByteArray(update + "Authorization: Bearer forged\r\n\r\n") << 401;
        // The token is already set here, since Qt Test runs initTestCase before it asks for the
        // rows of the other slots.
        QTest::newRow("100 MB body, signed in")
            << QByteArray(update + "Authorization: Bearer " + token + "\r\n\r\n") << 413;
        // A chunked body does not state its length, so there is nothing to hold against a size
        // limit, and the server asks for a length with 411.
        QTest::newRow("chunked body") << QByteArray(
            "PUT /api/production/issue_for_prod/update/sap_num/ HTTP/1.1\r\nAuthorization: Bearer "
            + token + "\r\nTransfer-Encoding: chunked\r\n\r\n")
                                      << 411;
        // The padding alone is 200 * 1024 = 204800 bytes. The token is valid, so only the size of
        // the head can be the reason for the refusal.
        QTest::newRow("200 KB of headers")
            << QByteArray("GET /api/item/getall HTTP/1.1\r\nAuthorization: Bearer " + token
                   + "\r\nX-Pad: " + QByteArray(200 * 1024, 'a') + "\r\n\r\n")
            << 431;
        // 10 << 20 is 10485760 letters. No token is sent, yet the answer must be 414 and not 401.
        QTest::newRow("10 MB address") << QByteArray(
            "GET /api/branch/get_all?q=" + QByteArray(10 << 20, 'a') + " HTTP/1.1\r\n\r\n")
                                       << 414;
        // Far smaller than the row above and signed in, so the limit on the address has to lie
        // below 20000 characters.
        QTest::newRow("20 KB address")
            << get("/api/branch/get_all?q=" + QByteArray(20000, 'a'), token) << 414;
        QTest::newRow("unknown call") << get("/api/nothing", token) << 404;
        // Also without a token: the method is refused with 405 before a sign-in is asked for.
        QTest::newRow("wrong method")
            << QByteArray("DELETE /api/bom/get_all HTTP/1.1\r\n\r\n") << 405;
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
    }

    void refusedBeforeTheBodyIsRead()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        // exchange returns once the answer is complete. For the rows that announce 100 MB, the
        // server must therefore answer while the body is still outstanding.
        const RawAnswer answer = exchange(server->port(), request);
        QCOMPARE(answer.status, status);
        // And the server is still there for everyone else.
        QCOMPARE(exchange(server->port(), get("/api/item/uom/getall", token)).status, 200);
    }

    void inputsReadAsTheWebReadsThem()
    {
        // "+" is a space in a query; "%2B" is a plus.
        const RawAnswer signedIn = exchange(
            server->port(), get("/api/auth/login?username=demo&password=bake+well%2Bdone"));
        QCOMPARE(signedIn.status, 200);
        // The scheme of the Authorization header in any case.
        QCOMPARE(exchange(server->port(),
                     "GET /api/item/uom/getall HTTP/1.1\r\nAuthorization: bearer " + token
                         + "\r\nConnection: close\r\n\r\n")
                     .status,
            200);

        TokenAPI api(*client);
        const HttpResponse page = awaitTask(api.getAll(
            QString::fromUtf8(token), {{"is_for_sap", "True"}, {"size", "2"}}, issuesPath));
        const auto issues = readPage(page);
        // Both refused numbers below must leave this issue open, or recording 99001 on it
        // afterwards would be refused too.
        const qint64 first = *issues.data[0].id;
        for (qint64 number : {qint64(0), qint64(-4711)})
            QCOMPARE(apiFailureMessage(api.update(QString::fromUtf8(token),
                         OrderedJson {{"ids", {first}}, {"sap_number", number}}, updatePath)),
                QStringLiteral("The SAP number must be a whole number above 0."));
        // An id named twice is recorded once.
        QCOMPARE(
            awaitTask(api.update(QString::fromUtf8(token),
                          OrderedJson {{"ids", {first, first}}, {"sap_number", 99001}}, updatePath))
                .messageText(),
            QStringLiteral("SAP number 99001 recorded on 1 goods issue."));
        // "False" lists the posted ones, each with its number.
        const auto posted = readPage(awaitTask(api.getAll(
            QString::fromUtf8(token), {{"is_for_sap", "False"}, {"size", "1000"}}, issuesPath)));
        // With an empty list the loop below would check nothing.
        QVERIFY(!posted.data.isEmpty());
        bool found = false;
        for (const auto &issue : posted.data) {
            // Has to come before the next line, which reads the number without asking whether
            // there is one.
            QVERIFY(issue.sapNumber.has_value());
            found = found || (*issue.id == first && *issue.sapNumber == 99001);
        }
        QVERIFY(found);
    }

    // Twenty wrong sign-ins at once are hashed beside the other calls: a read
    // sent after them is answered before they all are. Then the name is
    // locked out for a while.
    void signInsRunBesideOtherCalls()
    {
        QList<QTcpSocket *> signIns;
        int signInsAnswered = 0;
        // All twenty use the same name, so they count together towards its lock-out, each with a
        // different password.
        for (int i = 0; i < 20; ++i) {
            auto *socket = new QTcpSocket(this);
            // The server hangs up after each answer, so a closed connection counts as an answered
            // sign-in.
            connect(socket, &QTcpSocket::disconnected, this, [&] { ++signInsAnswered; });
            socket->connectToHost(QHostAddress::LocalHost, server->port());
            QVERIFY(socket->waitForConnected(5000));
            socket->write(
                get("/api/auth/login?username=ghost&password=wrong" + QByteArray::number(i)));
            // Makes sure each sign-in has been handed to the system before the read is sent;
            // otherwise the read could be first simply because the others had not left yet.
            QVERIFY(socket->waitForBytesWritten(5000));
            signIns << socket;
        }
        QTcpSocket read;
        // -1 means that the read is not answered yet. When its connection closes, this takes the
        // number of sign-ins answered by then.
        int answeredBeforeRead = -1;
        connect(
            &read, &QTcpSocket::disconnected, this, [&] { answeredBeforeRead = signInsAnswered; });
        read.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(read.waitForConnected(5000));
        read.write(get("/api/item/uom/getall", token));
        // The closing of the sockets is reported through the event loop, which this macro keeps
        // running while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(answeredBeforeRead >= 0, 30000);
        // A value of 20 would mean that the read had to wait for every sign-in; any lower number
        // shows that it ran beside them.
        QVERIFY2(answeredBeforeRead < 20, qPrintable(QString::number(answeredBeforeRead)));
        QVERIFY(read.readAll().startsWith("HTTP/1.1 200"));
        QTRY_COMPARE_WITH_TIMEOUT(signInsAnswered, 20, 60000);
        // All twenty get the plain 401, as they were under way together. The lock-out shows on the
        // next sign-in, which gets 429.
        for (QTcpSocket *socket : std::as_const(signIns))
            QVERIFY(socket->readAll().startsWith("HTTP/1.1 401"));
        qDeleteAll(signIns);

        const RawAnswer locked
            = exchange(server->port(), get("/api/auth/login?username=ghost&password=right"));
        QCOMPARE(locked.status, 429);
        // Header names may come in any case, hence the lowered copy.
        QVERIFY(locked.head.toLower().contains("retry-after: "));
        QVERIFY(messageOf(locked).startsWith(QLatin1String("Too many wrong passwords")));
        // Other names are not affected.
        QCOMPARE(
            exchange(server->port(), get("/api/auth/login?username=demo&password=bake+well%2Bdone"))
                .status,
            200);
    }

    // Silent clients are let go after the idle time, and a flood of them
    // beyond the cap never locks out a real one.
    void silentClientsAreLetGo()
    {
        // A short idle time and a small cap keep this slot quick. They go to a server of its own,
        // because the other slots need the usual limits.
        DemoServerProcess limited({QStringLiteral("--idle-timeout-seconds"), QStringLiteral("1"),
            QStringLiteral("--max-connections"), QStringLiteral("40")});
        QVERIFY(limited.isReady());
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, limited.port());
        QVERIFY(silent.waitForConnected(5000));
        // This side sends nothing and does not close, so the end of the connection has to come
        // from the server, within five seconds for an idle time of one.
        QVERIFY(silent.waitForDisconnected(5000));

        // 120 connections are three times the cap of 40. The vector keeps them all from being
        // closed on this side while the real client signs in.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < 120; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, limited.port());
            QVERIFY(flood.back()->waitForConnected(5000));
        }
        HttpClient fresh(HttpClientSettings::forServer(limited.url()));
        QVERIFY(!signInToken(fresh).isEmpty());
        // A 401 is the right answer to a call without a token, so it shows that the server still
        // handles requests in the normal way.
        QCOMPARE(exchange(limited.port(), get("/api/item/uom/getall")).status, 401);
    }

    // Sixty clients that open a TCP connection and never start TLS do not
    // keep the next one from its handshake, and are dropped in time.
    void tlsHandshakesRecover()
    {
        // Holds the certificate and the key, and removes them when it goes out of scope. It is
        // declared before the server, so it outlives it.
        QTemporaryDir dir;
        QVERIFY(makeCertificate(dir));
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        DemoServerProcess secure({QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"),
            dir.filePath(QStringLiteral("cert.key")), QStringLiteral("--handshake-timeout-seconds"),
            QStringLiteral("1")});
        QVERIFY(secure.isReady());
        // To a TLS server these are handshakes that never begin, since no first TLS message is
        // sent.
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (int i = 0; i < 60; ++i) {
            silent.push_back(std::make_unique<QTcpSocket>());
            silent.back()->connectToHost(QHostAddress::LocalHost, secure.port());
            QVERIFY(silent.back()->waitForConnected(5000));
        }
        HttpClientSettings trusting = HttpClientSettings::forServer(secure.url());
        // The certificate is signed by itself, so it serves as its own authority. Without this the
        // client would refuse the connection.
        trusting.extraCaCertificates = QSslCertificate::fromPath(cert);
        HttpClient tlsClient(trusting);
        // Asked for right after the flood, so some of the silent connections may still be waiting
        // for their timeout.
        QVERIFY(!signInToken(tlsClient).isEmpty());
        // Waiting on a socket that is already closed returns false, so the state is looked at
        // first.
        for (auto &socket : silent)
            QVERIFY(socket->state() == QAbstractSocket::UnconnectedState
                || socket->waitForDisconnected(5000));
        QVERIFY(!signInToken(tlsClient).isEmpty());
    }

    // Tokens can be made to expire quickly, for trying an expired sign-in.
    void tokensExpireAsSet()
    {
        DemoServerProcess brief({QStringLiteral("--token-lifetime"), QStringLiteral("1")});
        QVERIFY(brief.isReady());
        HttpClient http(HttpClientSettings::forServer(brief.url()));
        const QByteArray key = signInToken(http).toUtf8();
        QCOMPARE(exchange(brief.port(), get("/api/item/uom/getall", key)).status, 200);
        // A lifetime of 1 must be over after 2.2 seconds, while the call just above, made straight
        // after the sign-in, must still pass.
        QTest::qWait(2200);
        QCOMPARE(exchange(brief.port(), get("/api/item/uom/getall", key)).status, 401);
    }

    // --reset on a file that already holds recorded numbers and edited bills.
    void resetRebuildsAnEarlierFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("earlier.sqlite"));
        qint64 totalBefore = 0;
        {
            // The inner block ends this server before the next one opens the same file.
            DemoServerProcess earlier({}, file);
            QVERIFY(earlier.isReady());
            HttpClient http(HttpClientSettings::forServer(earlier.url()));
            const QString key = signInToken(http);
            TokenAPI api(http);
            const auto page = readPage(awaitTask(api.getAll(key, {{"size", "3"}}, issuesPath)));
            // Taken before any change, so it is the count of a freshly built file.
            totalBefore = page.pagination->total;
            awaitTask(api.update(key,
                OrderedJson {{"ids", {*page.data[0].id, *page.data[1].id}}, {"sap_number", 5}},
                updatePath));
            const HttpResponse bills = awaitTask(api.getAll(key, {}, "/api/bom/get_all"));
            // The first bill is taken as raw JSON and not through the model, so all its fields go
            // back as they came, with only the remarks changed.
            OrderedJson edited = OrderedJson::parse(
                simdjson::to_string(JsonDom(bills.rawBody).root()["data"].at(0).value()));
            const qint64 id = edited["id"].get<qint64>();
            edited["remarks"] = "edited";
            OrderedJson body {
                {"header", edited}, {"rows", edited.value("rows", OrderedJson::array())}};
            awaitTask(api.update(key, body, QStringLiteral("/api/bom/update/%1").arg(id)));
        }
        // The last argument asks for the reset. If the server does not come up on the old file,
        // its own error output is shown with the failure.
        DemoServerProcess rebuilt({}, file, true);
        QVERIFY2(rebuilt.isReady(), qPrintable(rebuilt.errors()));
        HttpClient http(HttpClientSettings::forServer(rebuilt.url()));
        TokenAPI api(http);
        const auto page
            = readPage(awaitTask(api.getAll(signInToken(http), {{"size", "3"}}, issuesPath)));
        QCOMPARE(page.pagination->total, totalBefore);
    }

    // Twenty clients reading and recording at once, for a bounded time: no
    // error, each update whole or not at all, the file intact.
    void twentyClientsAtOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("load.sqlite"));
        auto loaded = std::make_unique<DemoServerProcess>(QStringList {}, file);
        QVERIFY(loaded.get()->isReady());
        // What a client tried to record, and whether the server confirmed it. The list of these is
        // held against the database file at the end.
        struct Update
        {
            QList<qint64> ids;
            qint64 number;
            bool recorded;
        };
        QList<Update> updates;
        QList<double> latencies;
        int failures = 0;
        QStringList unexpected;
        // Clients still in their loop. An exception that leaves a loop skips the decrement, so a
        // failed sign-in or read shows up as the wait below running out of time.
        int running = 0;
        // Each client is on the heap, so the reference a coroutine holds stays valid while this
        // vector grows.
        std::vector<std::unique_ptr<HttpClient>> clients;
        QElapsedTimer clock;
        clock.start();
        // The coroutines use the captures stored in this lambda object, so it has to live until
        // the last of them ends; the wait for running == 0 sees to that. index is a parameter and
        // is copied into each coroutine.
        auto clientLoop = [&](int index) -> QCoro::Task<> {
            HttpClient &http = *clients[size_t(index)];
            TokenAPI api(http);
            LoginAPI login(http);
            auto signingIn = login.login({QStringLiteral("demo"), QStringLiteral("demo")});
            const HttpResponse signedIn = co_await std::move(signingIn);
            const QString key = QString::fromUtf8(
                std::string(JsonDom(signedIn.rawBody).root()["token"].get_string().value())
                    .c_str());
            qint64 round = 0;
            // Looked at only between rounds, so a round begun just before six seconds still runs
            // to its end.
            while (clock.elapsed() < 6000) {
                QElapsedTimer call;
                call.start();
                // Pages 1 to 3 of 20 issues: twenty clients share the first sixty open issues, so
                // they often reach for the same ones.
                const int pageNumber = 1 + QRandomGenerator::global()->bounded(3);
                auto reading = api.getAll(key,
                    {{"is_for_sap", "True"}, {"size", "20"}, {"page", QString::number(pageNumber)}},
                    issuesPath);
                const HttpResponse answer = co_await std::move(reading);
                latencies << call.nsecsElapsed() / 1e6;
                const auto page = readPage(answer);
                // An update needs two neighbouring issues.
                if (page.data.size() < 2)
                    continue;
                // The upper bound is left out, so with 20 issues this gives 0 to 18, and at + 1 is
                // at most 19.
                const int at = QRandomGenerator::global()->bounded(int(page.data.size()) - 1);
                // The number is different for each attempt: client 3 in round 7 uses 100000 +
                // 30000 + 7 = 130007. This holds while a client stays below 10000 rounds, and it
                // lets the file show which attempt wrote a number.
                Update update {{*page.data[at].id, *page.data[at + 1].id},
                    100000 + index * 10000 + round++, false};
                call.restart();
                try {
                    auto recording = api.update(key,
                        OrderedJson {
                            {"ids", {update.ids[0], update.ids[1]}}, {"sap_number", update.number}},
                        updatePath);
                    co_await std::move(recording);
                    // Reached only when the call did not throw, so it stands for an update the
                    // server confirmed.
                    update.recorded = true;
                } catch (const ApiException &error) {
                    // Another client recorded one of them first: refused whole.
                    if (!error.message().contains(QLatin1String("already has SAP number")))
                        unexpected << error.message();
                    ++failures;
                }
                latencies << call.nsecsElapsed() / 1e6;
                updates << update;
            }
            --running;
        };
        std::vector<QCoro::Task<>> tasks;
        for (int i = 0; i < 20; ++i) {
            clients.push_back(
                std::make_unique<HttpClient>(HttpClientSettings::forServer(loaded->url())));
            // Counted before the call, because a QCoro task starts at once and runs up to its
            // first wait inside clientLoop(i).
            ++running;
            tasks.push_back(clientLoop(i));
        }
        // The clients stop asking after six seconds; the calls they have
        // under way end well within this, even in a sanitizer build on a busy
        // machine (a guard against a hang, not a measure of speed).
        QTRY_VERIFY_WITH_TIMEOUT(running == 0, 90000);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        loaded.reset(); // the server ends before its file is examined

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "load");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        {
            QSqlQuery integrity(QStringLiteral("PRAGMA integrity_check"), db);
            QVERIFY(integrity.next());
            QCOMPARE(integrity.value(0).toString(), QStringLiteral("ok"));
            for (const Update &update : std::as_const(updates)) {
                QSqlQuery count(db);
                // Counts how many of the two issues carry this attempt's own number: 2 when it was
                // confirmed, 0 when it was refused. A count of 1 would be an update written by
                // half.
                count.prepare(QStringLiteral(
                    "SELECT COUNT(*) FROM issues WHERE sap_number = ? AND id IN (?, ?)"));
                count.addBindValue(update.number);
                count.addBindValue(update.ids[0]);
                count.addBindValue(update.ids[1]);
                QVERIFY(count.exec() && count.next());
                QCOMPARE(count.value(0).toInt(), update.recorded ? 2 : 0);
            }
        }
        db.close();
        // The last handle has to go before the connection is removed, and the queries ended with
        // the block above; otherwise Qt warns that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("load"));

        std::sort(latencies.begin(), latencies.end());
        // Guards the two positions read below. With 200 times they are 100 for p50 and 198 for
        // p99.
        QVERIFY(!latencies.isEmpty());
        qInfo("load: %lld calls, %lld updates (%d refused as already recorded), p50 %.1f ms, "
              "p99 %.1f ms",
            qint64(latencies.size()), qint64(updates.size()), failures,
            latencies[latencies.size() / 2], latencies[(latencies.size() * 99) / 100]);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestDemoServerLimits)
#include "test_demo_server_limits.moc"
