/*
 * Checks how the HTTP client and the API classes built on it turn a server's behaviour into a
 * response, a message or a typed failure. A local server plays the other side: answers are queued
 * and used up one per request, or a handler picks them by path, and they must be in place before
 * the request that meets them. Calls are tasks, either awaited directly or reduced to a text that
 * a test can compare. Tests that need calls to overlap start the tasks first, wait until the
 * server has the requests, and only then cancel or answer them.
 */
#include "await.h"
#include "data/http/api_exception.h"
#include "data/http/base_api.h"
#include "data/master_data/master_data_repos.h"
#include "data/master_data/record_list_reading.h"
#include "test_http_server.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Answers every request to sign in again the same way, and counts them.
class ScriptedRenewal : public SignInRenewal
{
public:
    explicit ScriptedRenewal(SignInRenewalOutcome answer)
        : answer_(std::move(answer))
    { }
    int asked = 0;
    QCoro::Task<SignInRenewalOutcome> renewedToken() override
    {
        ++asked;
        // The answer is copied out and not moved, so a second request would get the same one.
        // Nothing is awaited here, so the task is finished as soon as it has run.
        co_return answer_;
    }

private:
    SignInRenewalOutcome answer_;
};

// The type of failure a task ends with, as a word.
template <typename T> QString failureKind(QCoro::Task<T> task)
{
    // Handlers are tried from top to bottom, so the general ApiException stays last: placed first,
    // it would catch every type derived from it and report "failed" for all of them. An exception
    // of another kind passes through to the test.
    try {
        awaitTask(std::move(task));
    } catch (const WriteOutcomeUnknown &) {
        return QStringLiteral("may have been recorded");
    } catch (const NotSignedIn &) {
        return QStringLiteral("not signed in");
    } catch (const CallCancelled &) {
        return QStringLiteral("cancelled");
    } catch (const ApiException &) {
        return QStringLiteral("failed");
    }
    return QStringLiteral("succeeded");
}

} // namespace

// The slots whose names end in _data supply rows to the slot of the same name, and init() runs
// again before each row, so no queued answer or handler carries over.
class TestApiClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server;
    // Generous limits: a busy machine must never turn a slow answer into a
    // failure. Only the tests of the stall limit use a short one.
    std::unique_ptr<HttpClient> client;
    // Gives up on a silent server after 400 ms, which keeps the tests that wait for that limit
    // short.
    std::unique_ptr<HttpClient> stallingClient;

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<TestHttpServer>();
        HttpClientSettings settings;
        settings.baseUrl = server->url();
        client = std::make_unique<HttpClient>(settings);
        // Set after the first client has been built, so that just the second is built with the
        // short limit.
        settings.transferTimeout = 400ms;
        stallingClient = std::make_unique<HttpClient>(settings);
    }

    void errorAnswersBecomeMessages_data()
    {
        QTest::addColumn<CannedReply>("reply");
        // A text "message" in a JSON body wins. Otherwise the message is made from the status and
        // its reason: a 401 with {"message": "Token expired"} reads "Token expired", while a 400
        // whose message is the number 12 reads "Error Code 400: Bad Request".
        QTest::addColumn<QString>("message");
        QTest::newRow("404 plain")
            << CannedReply::text("nothing here", 404, "Not Found") << "Error Code 404: Not Found";
        QTest::newRow("404 empty")
            << CannedReply::empty(404, "Not Found") << "Error Code 404: Not Found";
        QTest::newRow("500 reason as sent") << CannedReply::text("", 500, "Internal Server Error")
                                            << "Error Code 500: Internal Server Error";
        // The reason is taken as the server sent it, even where it is not the usual phrase for the
        // status.
        QTest::newRow("418 custom reason")
            << CannedReply::text("x", 418, "Oven Too Hot") << "Error Code 418: Oven Too Hot";
        QTest::newRow("401 json message") << CannedReply::json(R"({"message": "Token expired"})",
            401, "Unauthorized") << "Token expired";
        QTest::newRow("503 json message") << CannedReply::json(R"({"message": "Down for baking"})",
            503, "Service Unavailable") << "Down for baking";
        QTest::newRow("json without message") << CannedReply::json(R"({"error": "bad"})", 422,
            "Unprocessable Entity") << "Error Code 422: Unprocessable Entity";
        QTest::newRow("json message not text") << CannedReply::json(R"({"message": 12})", 400,
            "Bad Request") << "Error Code 400: Bad Request";
        // The body claims to be JSON but is cut short. The user still has to see the server's
        // error and not a complaint about reading it.
        QTest::newRow("json content type, broken body") << CannedReply::json("{\"message\": \"cut",
            500, "Internal Server Error") << "Error Code 500: Internal Server Error";
        // HTTP/2 has no reason phrase, and some servers send none: the
        // standard phrase of the status stands in.
        QTest::newRow("502 without reason")
            << CannedReply::text("upstream down", 502, "") << "Error Code 502: Bad Gateway";
        QTest::newRow("404 without reason")
            << CannedReply::empty(404, "") << "Error Code 404: Not Found";
        QTest::newRow("429 without reason")
            << CannedReply::text("", 429, "") << "Error Code 429: Too Many Requests";
    }

    void errorAnswersBecomeMessages()
    {
        QFETCH(CannedReply, reply);
        QFETCH(QString, message);
        server->enqueue(reply);
        BaseAPI api(*client);
        QCOMPARE(apiFailureMessage(api.getAll({}, QStringLiteral("/api/x"))), message);
    }

    void successStatusNeverRaises_data()
    {
        QTest::addColumn<CannedReply>("reply");
        // Whether isJson() is expected to hold. It takes a body that can be read: the row with
        // broken JSON claims the type and still gives false, without an exception.
        QTest::addColumn<bool>("decodedAsJson");
        QTest::newRow("200 text") << CannedReply::text("hello", 200, "OK") << false;
        QTest::newRow("204 empty") << CannedReply::empty(204, "No Content") << false;
        QTest::newRow("201 json") << CannedReply::json(R"({"message": "made"})", 201, "Created")
                                  << true;
        QTest::newRow("200 broken json") << CannedReply::json("{\"data\": [", 200) << false;
        QTest::newRow("200 json array") << CannedReply::json("[1, 2]", 200) << true;
    }

    void successStatusNeverRaises()
    {
        QFETCH(CannedReply, reply);
        QFETCH(bool, decodedAsJson);
        server->enqueue(reply);
        BaseAPI api(*client);
        const HttpResponse response = awaitTask(api.getAll({}, QStringLiteral("/api/x")));
        QCOMPARE(response.statusCode, reply.status);
        QCOMPARE(response.isJson(), decodedAsJson);
        // The body is kept byte for byte whether or not it could be decoded, so a caller can still
        // look at what arrived.
        QCOMPARE(response.rawBody, reply.body);
    }

    void transportFailures()
    {
        // Listening without naming a port lets the system choose a free one. Once closed again, it
        // is a port where connections are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), because a server that is not listening reports port 0.
        const quint16 closedPort = closed.serverPort();
        closed.close();
        HttpClientSettings refusedSettings;
        refusedSettings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        HttpClient refusedClient(refusedSettings);
        // The temporary BaseAPI lives until the end of the full expression. The failure is awaited
        // inside it, so the call does not outlast its object.
        const QString refused
            = apiFailureMessage(BaseAPI(refusedClient).getAll({}, QStringLiteral("/api/x")));
        // The wording comes from the layers below, so one word is looked for, in either case.
        QVERIFY2(
            refused.contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(refused));

        // By path, so that a retry by the transport meets the same behaviour.
        server->setHandler([](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/silent"))
                return CannedReply::silent();
            if (request.path == QLatin1String("/api/reset"))
                return CannedReply::resetMidBody();
            return CannedReply::json(R"({"data": []})");
        });
        BaseAPI api(*client);
        // The client with the 400 ms limit is used here; the other one would make the test wait
        // much longer.
        QCOMPARE(
            apiFailureMessage(BaseAPI(*stallingClient).getAll({}, QStringLiteral("/api/silent"))),
            QStringLiteral("Connection timed out"));
        const QString reset = apiFailureMessage(api.getAll({}, QStringLiteral("/api/reset")));
        // The exact text is left open. It has to differ from a timeout and from the text that
        // stands for a call without a failure.
        QVERIFY2(!reset.isEmpty() && reset != QLatin1String("Connection timed out")
                && reset != QLatin1String("<no failure>"),
            qPrintable(reset));

        // The next good answer works after all of that.
        QCOMPARE(awaitTask(api.getAll({}, QStringLiteral("/api/x"))).statusCode, 200);
    }

    void authorisedCallsCarryTokenAndAccept_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("stored token") << "abc.def";
        // Without a sign-in the token source gives the text "null", which is sent like any other
        // token, as "Bearer null".
        QTest::newRow("no token") << "null";
    }

    void authorisedCallsCarryTokenAndAccept()
    {
        QFETCH(QString, token);
        // The token is read from its source for every call.
        BaseAPI api(*client, [&token] { return token; });
        server->setHandler([](const RecordedRequest &) { return CannedReply::json("{}"); });
        awaitTask(api.getAll({}, QStringLiteral("/api/item/getall")));
        // The keys are deliberately out of alphabetical order: the body has to keep "b" before
        // "a".
        awaitTask(api.create(OrderedJson {{"b", 1}, {"a", 2}}, QStringLiteral("/api/bom/new")));
        awaitTask(api.update(OrderedJson {{"ids", {3, 1}}, {"sap_number", 7}},
            QStringLiteral("/api/bom/update/12")));
        const auto &requests = server->requests();
        QCOMPARE(requests.size(), 3);
        QStringList lines;
        for (const RecordedRequest &r : requests) {
            QCOMPARE(r.header("authorization"), "Bearer " + token.toUtf8());
            QCOMPARE(r.header("accept"), QByteArray("application/json"));
            // Method, path, body and content type are joined by spaces. A GET has neither of the
            // last two, so its expected line ends in two spaces.
            lines << QString::fromUtf8(
                r.method + ' ' + r.path.toUtf8() + ' ' + r.body + ' ' + r.header("content-type"));
        }
        QCOMPARE(lines,
            QStringList({
                "GET /api/item/getall  ",
                "POST /api/bom/new {\"b\":1,\"a\":2} application/json; charset=utf-8",
                "PUT /api/bom/update/12 {\"ids\":[3,1],\"sap_number\":7} "
                "application/json; charset=utf-8",
            }));
    }

    void loginCarriesNoTokenAndEncodesCredentials()
    {
        server->enqueue(CannedReply::json("{}"));
        LoginAPI api(*client);
        // The credentials contain characters with a meaning of their own in a query. A bare "+"
        // can be read as a space and a bare "&" would start another parameter, so they travel as
        // %2B and %26; "ö" becomes the two UTF-8 bytes %C3%B6.
        awaitTask(api.login({QStringLiteral("baker+1"), QStringLiteral("p&ss=wörd")}));
        const RecordedRequest &request = server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/auth/login"));
        QVERIFY(!request.hasHeader("authorization"));
        // Unlike the calls made through BaseAPI, signing in does not ask for JSON in its accept
        // header.
        QVERIFY(request.header("accept") != "application/json");
        QCOMPARE(request.rawQuery, QByteArray("username=baker%2B1&password=p%26ss%3Dw%C3%B6rd"));
    }

    void queryKeepsOrderAndEncodesEveryValue()
    {
        server->enqueue(CannedReply::json("{}"));
        BaseAPI api(*client);
        const QueryParams query {{"q", "a+b&c=d"}, {"name", "é"}, {"empty", ""}, {"page", "2"}};
        awaitTask(api.getAll(query, QStringLiteral("/api/branch/get_all")));
        const RecordedRequest &request = server->requests().first();
        // The parameters stay in the order given, and one without a value is still sent, as
        // "empty=".
        QCOMPARE(request.rawQuery, QByteArray("q=a%2Bb%26c%3Dd&name=%C3%A9&empty=&page=2"));
        // Decoded by the server, the query gives back the same list, so the encoding loses
        // nothing.
        QCOMPARE(request.query, query);
    }

    // An answer that never ends, or that keeps a call alive a byte at a
    // time, ends within its limits with memory bounded.
    void answersAreBounded()
    {
        HttpClientSettings settings;
        settings.baseUrl = server->url();
        settings.transferTimeout = 2s;
        // Long enough that the endless answer runs into the size limit first and not into the
        // deadline.
        settings.deadline = 60s;
        // This is 8,388,608 bytes. The declared answer below has 9 << 20, or 9,437,184, and so is
        // over the limit.
        settings.maxAnswerBytes = qint64(8) << 20;
        HttpClient bounded(settings);
        BaseAPI api(bounded);
        server->setHandler([](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/endless"))
                return CannedReply::endless();
            if (request.path == QLatin1String("/api/drip"))
                return CannedReply::drip(100);
            CannedReply declared = CannedReply::json(QByteArray(9 << 20, ' '));
            return declared;
        });
        QCOMPARE(apiFailureMessage(api.getAll({}, QStringLiteral("/api/declared"))),
            QStringLiteral("The server's answer is too large."));
        // No length tells the client beforehand that this answer is too large, so what has arrived
        // must be counted while reading.
        QCOMPARE(apiFailureMessage(api.getAll({}, QStringLiteral("/api/endless"))),
            QStringLiteral("The server's answer is too large."));
        // A byte every 100 ms keeps the stall timer from ever firing; the
        // deadline ends the call.
        settings.deadline = 1500ms;
        // A second client is built because the deadline was changed after the first one was made.
        HttpClient hurried(settings);
        QElapsedTimer dripping;
        dripping.start();
        QCOMPARE(apiFailureMessage(BaseAPI(hurried).getAll({}, QStringLiteral("/api/drip"))),
            QStringLiteral("Connection timed out"));
        QVERIFY(dripping.elapsed() < 10000); // the deadline, not the stall timer, ended it
    }

    void largeAnswersReadWhole_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length declared") << false;
        // Read a few megabytes at a time, the rest waiting in the socket.
        QTest::newRow("chunked") << true;
    }

    // Answers above the size whose parser is kept are read into a document
    // of their own: every value is there, and a broken one still fails.
    void largeAnswersReadWhole()
    {
        QFETCH(bool, chunked);
        QByteArray items;
        // Each item takes about 85 bytes, which makes the whole body roughly 17 MB, about twice
        // the 8 MB checked below.
        for (int i = 0; i < 200000; ++i)
            items += (i ? "," : "") + QByteArray("{\"code\": \"ITEM-") + QByteArray::number(i)
                + "\", \"text\": \"a line long enough to take some room in the answer\"}";
        const QByteArray body = "{\"data\": [" + items + "]}";
        QVERIFY(body.size() > (8 << 20));
        CannedReply whole = CannedReply::json(body);
        // The same body is sent with its length declared or in chunks, so both ways of receiving
        // it have to give equal results.
        whole.chunked = chunked;
        server->enqueue(whole);
        BaseAPI api(*client);
        const HttpResponse response = awaitTask(api.getAll({}, QStringLiteral("/api/x")));
        // Read where it lies: the body has room for the reader's padding.
        QVERIFY(response.rawBody.capacity() - response.rawBody.size()
            >= qsizetype(simdjson::SIMDJSON_PADDING));
        const QList<UoMModel> read = response.readJson(
            [](JsonValue answer) { return readDataList<UoMModel>(answer, "item"); });
        QCOMPARE(read.size(), 200000);
        // The count alone would not show that the values at the far end were read correctly.
        QCOMPARE(read.last().code, "ITEM-199999");

        // Without its last two characters, "]}", the document leaves its list and its object open.
        // That shows only at the very end of a large body.
        CannedReply broken = CannedReply::json(body.chopped(2));
        broken.chunked = chunked;
        server->enqueue(broken);
        // The call itself succeeds; the damage shows as an answer that is not JSON, just as with a
        // small body.
        QVERIFY(!awaitTask(api.getAll({}, QStringLiteral("/api/x"))).isJson());
    }

    // Called off by the user: every waiting call ends at once as cancelled,
    // and the client keeps working for the calls after it.
    void cancelAllEndsWaitingCalls()
    {
        BaseAPI api(*client);
        // The paths stand for two stages of a call: an answer that is already arriving, one byte
        // every 50 ms, and one that has not begun.
        server->setHandler([](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/slow"))
                return CannedReply::drip(50);
            if (request.path == QLatin1String("/api/silent"))
                return CannedReply::silent();
            return CannedReply::json(R"({"ok": true})");
        });
        // Started before the call, because awaiting holds this slot while the event loop runs, and
        // the timer fires inside that loop.
        QTimer::singleShot(300ms, [this] { client->cancelReads(); });
        QElapsedTimer waited;
        waited.start();
        bool cancelled = false;
        try {
            awaitTask(api.getAll({}, QStringLiteral("/api/slow")));
        } catch (const CallCancelled &error) {
            cancelled = true;
            QCOMPARE(error.message(), QStringLiteral("The call was cancelled."));
        }
        QVERIFY(cancelled);
        QVERIFY(waited.elapsed() < 5000);
        // The same client is used again after each cancellation: calling off the waiting calls
        // must not affect those made later.
        QCOMPARE(awaitTask(api.getAll({}, QStringLiteral("/api/next"))).statusCode, 200);

        // A call whose answer has not begun.
        QTimer::singleShot(300ms, [this] { client->cancelReads(); });
        QCOMPARE(apiFailureMessage(api.getAll({}, QStringLiteral("/api/silent"))),
            QStringLiteral("The call was cancelled."));
        QCOMPARE(awaitTask(api.getAll({}, QStringLiteral("/api/next"))).statusCode, 200);

        // A call not yet on the wire.
        QTimer::singleShot(0, [this] { client->cancelReads(); });
        QCOMPARE(apiFailureMessage(api.getAll({}, QStringLiteral("/api/silent"))),
            QStringLiteral("The call was cancelled."));
        QCOMPARE(awaitTask(api.getAll({}, QStringLiteral("/api/next"))).statusCode, 200);
    }

    // A write that has left the client is never called off, and when it
    // ends without an answer it is reported as possibly recorded; one that
    // surely never reached the server is a plain failure.
    void writesWithoutAnAnswer_data()
    {
        QTest::addColumn<CannedReply>("reply");
        QTest::addColumn<QByteArray>("method");
        // The outcome depends on what can be known. Silence or a broken answer after a write
        // leaves open whether the server recorded it, while a 500 is an answer and so a plain
        // failure. A read records nothing, so the same silence is a plain failure there.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("PUT, never answered")
            << CannedReply::silent() << QByteArray("PUT") << "may have been recorded";
        QTest::newRow("POST, reset mid-body")
            << CannedReply::resetMidBody() << QByteArray("POST") << "may have been recorded";
        QTest::newRow("PUT, refused with 500")
            << CannedReply::text("", 500, "Internal Server Error") << QByteArray("PUT") << "failed";
        QTest::newRow("GET, never answered")
            << CannedReply::silent() << QByteArray("GET") << "failed";
    }

    void writesWithoutAnAnswer()
    {
        QFETCH(CannedReply, reply);
        QFETCH(QByteArray, method);
        QFETCH(QString, outcome);
        server->enqueue(reply);
        BaseAPI api(*stallingClient); // the unanswered rows wait for the stall limit
        const OrderedJson body {{"ids", {1}}};
        // The three calls return the same type of task, so one expression can choose between them
        // by method.
        QCOMPARE(failureKind(method == "GET" ? api.getAll({}, QStringLiteral("/api/x"))
                         : method == "PUT"   ? api.update(body, QStringLiteral("/api/x"))
                                             : api.create(body, QStringLiteral("/api/x"))),
            outcome);

        // Nothing listens: the write never left, and is not "maybe recorded".
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        HttpClientSettings settings;
        // The port has to be read while the server still listens; it is closed right after, so the
        // connection is refused.
        settings.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        HttpClient nowhere(settings);
        QCOMPARE(failureKind(BaseAPI(nowhere).update(body, QStringLiteral("/api/x"))),
            QStringLiteral("failed"));
    }

    void escapeCallsOffReadsOnly()
    {
        BaseAPI api(*client);
        server->setHandler([](const RecordedRequest &) { return CannedReply::held(); });
        // Both tasks are started without being awaited, so the write and the read are outstanding
        // together when the cancellation comes.
        auto write = api.update(OrderedJson {{"sap_number", 1}}, QStringLiteral("/api/w"));
        auto read = api.getAll({}, QStringLiteral("/api/r"));
        // Both requests must have reached the server first, since the point is to cancel while
        // they wait for their answers.
        QVERIFY(server->waitForRequests(2));
        QVERIFY(client->writeInFlight());
        client->cancelReads();
        QCOMPARE(failureKind(std::move(read)), QStringLiteral("cancelled"));
        // Cancelling ended the read but left the write in flight, so its task can still be
        // answered below.
        QVERIFY(client->writeInFlight());
        // The write's answer still counts.
        const int held = server->requests().first().method == "PUT" ? 0 : 1;
        // The two requests may arrive in either order, so the write is found by its method: index
        // 0 if it came first, 1 if the read did.
        server->answerHeld(held, CannedReply::json(R"({"message": "recorded"})"));
        QCOMPARE(awaitTask(std::move(write)).messageText(), QStringLiteral("recorded"));
        // A write stops counting as in flight once its answer has been taken.
        QVERIFY(!client->writeInFlight());
    }

    // What a 401 leads to: another sign-in only when the user could change
    // the answer by signing in.
    void signInRefusals()
    {
        QString stored = QStringLiteral("old");
        // The source reads the variable at each call, so assigning to it acts like a sign-in made
        // elsewhere in the program.
        BaseAPI api(*client, [&stored] { return stored; });
        const CannedReply refused
            = CannedReply::json(R"({"message": "Token expired"})", 401, "Unauthorized");

        // Sent with an older token while a newer one was stored meanwhile:
        // repeated with the newer one, nobody asked.
        ScriptedRenewal never({SignInRenewalOutcome::Kind::signedOut, {}});
        // The API is given a pointer, so the object has to outlive the calls that may use it. Each
        // later part of this slot puts its own in place before its next call.
        api.setSignInRenewal(&never);
        server->enqueue(CannedReply::held());
        auto late = api.getAll({}, QStringLiteral("/api/late"));
        // The request has to be on its way with the old token before the stored one changes.
        // Otherwise it could go out with the new token, and there would be nothing to repeat.
        QVERIFY(server->waitForRequests(1));
        stored = QStringLiteral("new");
        server->answerHeld(0, refused);
        server->enqueue(CannedReply::json(R"({"ok": true})"));
        QCOMPARE(awaitTask(std::move(late)).statusCode, 200);
        // The second request is the repeat. It carries "new", which shows that the token was read
        // again after the refusal.
        QCOMPARE(server->requests().at(1).header("authorization"), QByteArray("Bearer new"));
        QCOMPARE(never.asked, 0);

        // A 401 from another server that a redirect led to, which was never
        // sent the token: an error naming the redirect, nobody asked.
        TestHttpServer elsewhere;
        elsewhere.enqueue(refused);
        server->enqueue(CannedReply::redirect(elsewhere.url().resolved(QUrl("/api/y"))));
        const QString redirected = apiFailureMessage(api.getAll({}, QStringLiteral("/api/x")));
        QVERIFY2(redirected.contains(QLatin1String("redirected")), qPrintable(redirected));
        // The message also names the host, so the user can see which server refused.
        QVERIFY2(redirected.contains(elsewhere.url().host()), qPrintable(redirected));
        // The count has run since the start of the slot, so this covers the redirected call as
        // well.
        QCOMPARE(never.asked, 0);

        // Asked, the user answers "not now" or signs out.
        ScriptedRenewal notNow({SignInRenewalOutcome::Kind::notNow, {}});
        api.setSignInRenewal(&notNow);
        server->enqueue(refused);
        // The two ways of declining end differently: "not now" leaves the call failed as not
        // signed in, while signing out ends it as cancelled.
        QCOMPARE(
            failureKind(api.getAll({}, QStringLiteral("/api/x"))), QStringLiteral("not signed in"));
        QCOMPARE(notNow.asked, 1);
        ScriptedRenewal signedOut({SignInRenewalOutcome::Kind::signedOut, {}});
        api.setSignInRenewal(&signedOut);
        server->enqueue(refused);
        QCOMPARE(
            failureKind(api.getAll({}, QStringLiteral("/api/x"))), QStringLiteral("cancelled"));

        // Renewed: repeated once with the new token; refused again, it fails.
        ScriptedRenewal renewed({SignInRenewalOutcome::Kind::renewed, QStringLiteral("fresh")});
        api.setSignInRenewal(&renewed);
        // The earlier parts made requests too. With those cleared, index 1 and the size below
        // refer to this call alone.
        server->clearRequests();
        server->enqueue(refused);
        // This second refusal answers the repeat. It has to end the call: asking again after each
        // refusal would go on for as long as the server says no.
        server->enqueue(refused);
        QCOMPARE(failureKind(api.getAll({}, QStringLiteral("/api/x"))), QStringLiteral("failed"));
        QCOMPARE(renewed.asked, 1);
        // The first attempt and one repeat.
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests().at(1).header("authorization"), QByteArray("Bearer fresh"));
    }

    void redirects()
    {
        BaseAPI api(*client, [] { return QStringLiteral("secret"); });
        // Same origin: followed with the token.
        server->enqueue(CannedReply::redirect(server->url().resolved(QUrl("/api/moved"))));
        // Answers are used in the order queued: the redirect goes to the first request, this one
        // to the request that follows it.
        server->enqueue(CannedReply::json(R"({"ok": true})"));
        QCOMPARE(awaitTask(api.getAll({}, QStringLiteral("/api/x"))).statusCode, 200);
        QCOMPARE(server->requests().at(1).path, QStringLiteral("/api/moved"));
        QCOMPARE(server->requests().at(1).header("authorization"), QByteArray("Bearer secret"));

        // Another origin: followed, but the token stays behind.
        TestHttpServer elsewhere;
        // Two servers listening at once cannot share both address and port, so this is another
        // origin even if the host is the same.
        elsewhere.enqueue(CannedReply::json(R"({"ok": true})"));
        server->enqueue(CannedReply::redirect(elsewhere.url().resolved(QUrl("/api/y"))));
        QCOMPARE(awaitTask(api.getAll({}, QStringLiteral("/api/x"))).statusCode, 200);
        QCOMPARE(elsewhere.requests().size(), 1);
        // The header has to be missing altogether; sending it with some other value would not do.
        QVERIFY(!elsewhere.requests().first().hasHeader("authorization"));

        // Endless redirects stop after five.
        server->setHandler([this](const RecordedRequest &) {
            // Every request is sent on to the same path, so the chain ends only when the client
            // gives up.
            return CannedReply::redirect(server->url().resolved(QUrl("/api/again")));
        });
        // The requests of the two earlier parts would otherwise be counted below.
        server->clearRequests();
        const QString loop = apiFailureMessage(api.getAll({}, QStringLiteral("/api/x")));
        QVERIFY2(loop.contains(QLatin1String("redirected too many times")), qPrintable(loop));
        // The first request and five followed redirects make six. The sixth answer is a redirect
        // too, and that one is refused.
        QCOMPARE(server->requests().size(), 6);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
