/*
 * Signs in against a local HTTP server and checks what ends up in the credential store, in the
 * repository and in the states the bloc publishes. An answer is queued on the server, the
 * repository fetches it through the login call, and the result is read back through a second store
 * opened under the same service name. Qt Test runs init() before each slot and each data row, so
 * they share neither answers nor stored keys. Within a slot, flush() has to be awaited before
 * another store is opened, since that store knows only what was really saved.
 */
#include "await.h"
#include "core/json/json_read_error.h"
#include "data/auth/auth_bloc.h"
#include "data/auth/auth_repo.h"
#include "data/http/api_exception.h"
#include "data/storage/local_storage_repo.h"
#include "json_fixture.h"
#include "state_recorder.h"
#include "test_http_server.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>
#endif

namespace {

// The record carries a token of its own, different from the one beside it in the answer, so a test
// can tell which of the two was stored where.
const QByteArray userJson = R"({"id": 7, "username": "ana", "fullname": "Ana Cruz",
    "isActive": true, "date_updated": "2024-03-07T14:05:09.123456Z", "branch": "MAIN",
    "whse": null, "token": "inner-token"})";

// The token is spliced in as raw JSON, so the caller brings the quotes: the default gives a
// string, while "5" gives a number and "\"\"" an empty string. That lets the rows of malformed
// answers reuse this function.
QByteArray signInAnswer(const QByteArray &token = "\"top-token\"")
{
    return "{\"data\": " + userJson + ", \"token\": " + token + "}";
}

#ifdef Q_OS_WIN
// The size of every secret Credential Manager holds for `service`, by name:
// each key's parts, read one after the other until one is missing (Wine's
// CredEnumerateW is not to be trusted after a credential shrank).
// The sizes of the service's credentials, read as the store lays them out:
// the first part of each key, then the parts its comment counts, their
// generation written as G ("<service>/access_token#G.2").
QMap<QString, qsizetype> credentialSizes(const QString &service)
{
    // For "parts=3 generation=0a1b2c3d" the captures are "3" and "0a1b2c3d"; for "parts=1" the
    // second is empty. A comment in another form does not match, its count reads as 0, and no
    // further part is looked for.
    static const QRegularExpression layout(
        QStringLiteral("^parts=([0-9]+)(?: generation=([0-9a-f]{8}))?$"));
    // QMap keeps its keys sorted, so the names come out in a fixed order that a test can compare
    // as text.
    QMap<QString, qsizetype> sizes;
    for (const QString &key : {LocalStorageRepo::accessTokenKey, LocalStorageRepo::userDataKey}) {
        const QString name = service + u'/' + key;
        PCREDENTIALW credential = nullptr;
        // A key without a first part is left out of the map, which is how a removed key shows.
        if (!CredReadW(name.toStdWString().c_str(), CRED_TYPE_GENERIC, 0, &credential))
            continue;
        sizes.insert(name, qsizetype(credential->CredentialBlobSize));
        // The comment lies in the block that CredFree() releases, so it is copied and matched
        // before that call.
        const QRegularExpressionMatch parts = layout.match(
            credential->Comment ? QString::fromWCharArray(credential->Comment) : QString());
        CredFree(credential);
        // The first part has the plain name, so numbering starts at 2: with three parts and
        // generation 0a1b2c3d this reads "#0a1b2c3d.2" and then "#0a1b2c3d.3".
        for (int part = 2; part <= parts.captured(1).toInt(); ++part) {
            const QString partName = name + u'#' + parts.captured(2) + u'.' + QString::number(part);
            if (!CredReadW(partName.toStdWString().c_str(), CRED_TYPE_GENERIC, 0, &credential))
                break;
            // G stands in for the generation, whose value a test cannot know beforehand, so the
            // expected names can be written out.
            sizes.insert(name + QStringLiteral("#G.") + QString::number(part),
                qsizetype(credential->CredentialBlobSize));
            CredFree(credential);
        }
    }
    return sizes;
}
#endif

} // namespace

// The members are declared in the order they depend on each other, the login call on the client
// and the client on the server's address, so destruction takes them down in reverse.
class TestAuth : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<LoginAPI> loginApi;
    QString service;

    // Each call builds a separate store on the same service name, which plays the part of another
    // run of the program. Its init() is awaited here, so callers can read from it right away.
    std::unique_ptr<LocalStorageRepo> openStore()
    {
        auto store = std::make_unique<LocalStorageRepo>(service);
        awaitTask(store->init());
        return store;
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<TestHttpServer>();
        // The server must already exist, because the client is built for its address.
        client = std::make_unique<HttpClient>(HttpClientSettings::forServer(server->url()));
        loginApi = std::make_unique<LoginAPI>(*client);
        // Id128 writes the UUID as 32 hex digits without braces or dashes. A random name keeps
        // keys left by an interrupted run out of this one.
        service = QStringLiteral("velmora-test-") + QUuid::createUuid().toString(QUuid::Id128);
    }

    void storeKeepsValuesAcrossInstances()
    {
        auto store = openStore();
        QVERIFY(!store->read(LocalStorageRepo::userDataKey));
        // A missing token reads as the text "null" here, while read() gives an empty optional. To
        // check that a key is really gone, use read(), as the end of this slot does.
        QCOMPARE(store->tokenText(), QStringLiteral("null"));
        store->write(LocalStorageRepo::accessTokenKey, QStringLiteral("first"));
        // Two writes to one key before a flush: the later one has to win, both in the view and in
        // what is saved.
        store->write(LocalStorageRepo::accessTokenKey, QStringLiteral("second"));
        store->write(LocalStorageRepo::userDataKey, QStringLiteral("{}"));
        QCOMPARE(store->tokenText(), QStringLiteral("second")); // the view sees writes at once
        awaitTask(store->flush());

        auto reopened = openStore();
        QCOMPARE(reopened->tokenText(), QStringLiteral("second"));
        QCOMPARE(reopened->read(LocalStorageRepo::userDataKey), QStringLiteral("{}"));
        reopened->remove(LocalStorageRepo::accessTokenKey);
        reopened->remove(LocalStorageRepo::userDataKey);
        awaitTask(reopened->flush());
        QVERIFY(!openStore()->read(LocalStorageRepo::accessTokenKey));
    }

    void signInStoresBothKeysAndRestoresInAnotherRun()
    {
        server->enqueue(CannedReply::json(signInAnswer()));
        auto store = openStore();
        AuthRepo repo(*store, *loginApi);
        QSignalSpy changed(&repo, &AuthRepo::changed);
        awaitTask(repo.loginWithCredentials({"ana", "pw"}));
        // Two keys are written, but listeners hear of the sign-in once.
        QCOMPARE(changed.size(), 1);
        QVERIFY(repo.isLoggedIn());
        QCOMPARE(repo.user()->branch, QStringLiteral("MAIN"));
        // The token beside "data" is the one kept for calls; the one inside the user record stays
        // in that record.
        QCOMPARE(store->tokenText(), QStringLiteral("top-token"));
        // The stored text is compared character by character, so the order of the keys, the
        // explicit null of "whse" and all six digits of the fraction are fixed. Changing how the
        // record is written breaks this line.
        QCOMPARE(*store->read(LocalStorageRepo::userDataKey),
            QStringLiteral(R"({"id":7,"username":"ana","fullname":"Ana Cruz","isActive":true,)"
                           R"("date_updated":"2024-03-07T14:05:09.123456Z","branch":"MAIN",)"
                           R"("whse":null,"token":"inner-token"})"));
        awaitTask(store->flush());

        // A new run restores the sign-in without asking the server.
        auto nextRunStore = openStore();
        AuthRepo nextRun(*nextRunStore, *loginApi);
        QSignalSpy restored(&nextRun, &AuthRepo::changed);
        // Nothing is awaited between this call and the checks, so restoring has to be complete,
        // signal included, when it returns.
        nextRun.checkIfLoggedIn();
        QCOMPARE(restored.size(), 1);
        QVERIFY(nextRun.isLoggedIn());
        QCOMPARE(nextRun.user(), repo.user());
        // The one request is the sign-in of the first repository, which shows that the restore
        // came from the store.
        QCOMPARE(server->requests().size(), 1);

        QElapsedTimer timer;
        timer.start();
        awaitTask(nextRun.logout());
        // Signing out is expected to take at least half a second, so a logout() that finishes at
        // once fails here.
        QVERIFY(timer.elapsed() >= 500);
        // The spy keeps counting: one signal from the restore and one from signing out.
        QCOMPARE(restored.size(), 2);
        QVERIFY(!nextRun.isLoggedIn() && !nextRun.user());
        awaitTask(nextRunStore->flush());
        auto afterSignOut = openStore();
        QVERIFY(!afterSignOut->read(LocalStorageRepo::userDataKey));
        QCOMPARE(afterSignOut->tokenText(), QStringLiteral("null"));
    }

    // Windows keeps at most 2,560 bytes in one credential: a sign-in with
    // long tokens is still kept whole and restored.
    void longTokensAreKeptWhole()
    {
        // The token has 3,002 characters, over the 2,560 bytes of one credential but within the
        // 5,120 of two. At two bytes a character it would take 6,004 bytes and a third part, so
        // the two parts expected below also pin a one-byte encoding.
        const QString token = QString(3000, u'a') + QStringLiteral(".b");
        const QString innerToken(3000, u'c');
        QByteArray answer = signInAnswer('"' + token.toLatin1() + '"');
        // The placeholder occurs once in the answer, inside the user record, so the token beside
        // it is untouched.
        answer.replace("inner-token", innerToken.toLatin1());
        server->enqueue(CannedReply::json(answer));
        auto store = openStore();
        AuthRepo repo(*store, *loginApi);
        awaitTask(repo.loginWithCredentials({"ana", "pw"}));
        QVERIFY(repo.isLoggedIn());
        awaitTask(store->flush());
#ifdef Q_OS_WIN
        const QMap<QString, qsizetype> sizes = credentialSizes(service);
        // Joined into one text, so a mismatch prints both sets of names in full.
        QCOMPARE(sizes.keys().join(u' '),
            (QStringList {service + "/access_token", service + "/access_token#G.2",
                 service + "/userData", service + "/userData#G.2"})
                .join(u' '));
        for (qsizetype size : sizes)
            QVERIFY2(size <= 2560, qPrintable(QString::number(size))); // what Windows keeps
#endif

        auto nextRunStore = openStore();
        QCOMPARE(nextRunStore->tokenText(), token);
        AuthRepo nextRun(*nextRunStore, *loginApi);
        nextRun.checkIfLoggedIn();
        QVERIFY(nextRun.isLoggedIn());
        QCOMPARE(nextRun.user()->token, innerToken);

        // A shorter token written over it leaves no part of the longer behind.
        nextRunStore->write(LocalStorageRepo::accessTokenKey, QStringLiteral("short"));
        awaitTask(nextRunStore->flush());
        QCOMPARE(openStore()->tokenText(), QStringLiteral("short"));
#ifdef Q_OS_WIN
        // The second part of the token is gone, while both parts of the user record remain:
        // writing one key leaves the other alone.
        QCOMPARE(credentialSizes(service).keys().join(u' '),
            (QStringList {
                 service + "/access_token", service + "/userData", service + "/userData#G.2"})
                .join(u' '));
#endif
        awaitTask(nextRun.logout());
        awaitTask(nextRunStore->flush());
        QCOMPARE(openStore()->tokenText(), QStringLiteral("null"));
#ifdef Q_OS_WIN
        QCOMPARE(credentialSizes(service).keys().join(u' '), QString());
#endif
    }

    // Whoever signs out while a sign-in waits for the server is never signed
    // in again by its late answer.
    void lateSignInAfterSignOutStoresNothing()
    {
        server->enqueue(CannedReply::held());
        auto store = openStore();
        AuthRepo repo(*store, *loginApi);
        // The task is kept instead of awaited, so the sign-in is still under way when the user
        // signs out.
        auto signingIn = repo.loginWithCredentials({"ana", "pw"});
        // Without this wait the sign-out could come before the request was sent, and the late
        // answer would not be tested.
        QVERIFY(server->waitForRequests(1));
        awaitTask(repo.logout());
        server->answerHeld(0, CannedReply::json(signInAnswer()));
        bool abandoned = false;
        // The answer is a good one, yet the task has to end as cancelled, because the sign-out
        // came first.
        try {
            awaitTask(std::move(signingIn));
        } catch (const CallCancelled &) {
            abandoned = true;
        }
        QVERIFY(abandoned);
        QVERIFY(!repo.isLoggedIn());
        QCOMPARE(store->tokenText(), QStringLiteral("null"));
    }

    void malformedSignInAnswersStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // A piece of the error's description, enough to show that the answer was refused for the
        // intended reason.
        QTest::addColumn<QString>("mentions");
        QTest::newRow("no data") << QByteArray(R"({"token": "t"})") << "\"data\" is missing";
        QTest::newRow("data not object")
            << QByteArray(R"({"data": [], "token": "t"})") << "\"data\" should be an object";
        QTest::newRow("token not text") << signInAnswer("5") << "\"token\" should be a string";
        QTest::newRow("no token") << QByteArray("{\"data\": " + userJson + "}")
                                  << "\"token\" is missing";
        QTest::newRow("user id as text")
            << QByteArray(R"({"data": {"id": "7", "isActive": true, "date_updated": "2024-01-01",
                 "token": "x"}, "token": "t"})")
            << "\"id\" should be an integer";
        QTest::newRow("not an object") << QByteArray("[1]") << "should be a JSON object";
        // A token goes into a header of every call: one that would break or
        // inject into that header is refused.
        for (const char *token : {R"("abc\r\nX-Injected: 1")", R"("abc\ndef")", R"("caf\u00e9")",
                 R"("with space")", R"("")", R"("==")", R"("a:b")"})
            QTest::newRow(token) << signInAnswer(token) << "token that cannot be used";
    }

    void usableTokensAreKept_data()
    {
        // The counterpart of the refused tokens above. Letters, digits and "-", "_", ".", "~", "+"
        // and "/" pass, and "=" may close the text: "YWJj==" is accepted, but "==" with nothing
        // before it is refused.
        QTest::addColumn<QString>("token");
        for (const char *token :
            {"abc", "eyJhbGciOiJIUzI1NiJ9.e30.c2ln", "a-b_c~d+e/f", "YWJj==", "0123456789abcdef"})
            QTest::newRow(token) << QString::fromLatin1(token);
    }

    void usableTokensAreKept()
    {
        QFETCH(QString, token);
        QVERIFY(AuthRepo::isUsableBearerToken(token));
    }

    void malformedSignInAnswersStoreNothing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, mentions);
        server->enqueue(CannedReply::json(answer));
        auto store = openStore();
        AuthRepo repo(*store, *loginApi);
        QSignalSpy changed(&repo, &AuthRepo::changed);
        try {
            awaitTask(repo.loginWithCredentials({"ana", "pw"}));
            // Reached when no exception came; it records the failure and leaves the slot.
            QFAIL("the sign-in should have failed");
        } catch (const JsonReadError &error) {
            QVERIFY2(error.description().contains(mentions), qPrintable(error.description()));
        }
        // Several rows pair a good user record with a bad token. Neither key may be stored then,
        // so both have to be checked before the first is written.
        QCOMPARE(changed.size(), 0);
        QVERIFY(!repo.isLoggedIn());
        QVERIFY(!store->read(LocalStorageRepo::userDataKey));
        QVERIFY(!store->read(LocalStorageRepo::accessTokenKey));
    }

    void damagedStoredUserSignsOut_data()
    {
        QTest::addColumn<QString>("stored");
        // Text that cannot be read as a user is removed together with the token, while the row
        // with empty text leaves both keys in place. The user counts as signed out in either case.
        QTest::addColumn<bool>("keptInStore");
        QTest::newRow("empty text") << "" << true;
        QTest::newRow("not json") << "{not json" << false;
        QTest::newRow("missing keys") << "{\"id\": 1}" << false;
        QTest::newRow("json array") << "[]" << false;
    }

    void damagedStoredUserSignsOut()
    {
        QFETCH(QString, stored);
        QFETCH(bool, keptInStore);
        auto store = openStore();
        // No flush is needed before the repository reads, since the store's view shows a write at
        // once.
        store->write(LocalStorageRepo::userDataKey, stored);
        store->write(LocalStorageRepo::accessTokenKey, QStringLiteral("old-token"));
        AuthRepo repo(*store, *loginApi);
        QSignalSpy changed(&repo, &AuthRepo::changed);
        repo.checkIfLoggedIn();
        // The signal comes although nobody was signed in before or after, so a listener waiting
        // for the outcome of the check hears of it.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!repo.isLoggedIn());
        QCOMPARE(bool(store->read(LocalStorageRepo::userDataKey)), keptInStore);
        // The token of a record that cannot be trusted goes with it.
        QCOMPARE(bool(store->read(LocalStorageRepo::accessTokenKey)), keptInStore);
        awaitTask(store->flush());
    }

    void userRecordRoundTrip_data()
    {
        // A date has to come back as it was written: three or six digits of fraction, with "Z" or
        // without.
        QTest::addColumn<QString>("dateUpdated");
        QTest::newRow("utc") << "2024-03-07T14:05:09.123Z";
        QTest::newRow("local") << "2024-03-07T14:05:09.123";
        QTest::newRow("micros") << "2024-12-31T23:59:59.999001Z";
    }

    void userRecordRoundTrip()
    {
        QFETCH(QString, dateUpdated);
        AuthUserModel user {1, "u", std::nullopt, false, *DateTime::parseIso8601(dateUpdated),
            std::nullopt, "W1", "tok"};
        const std::string text = user.toJson().dump();
        // The text is checked on its own, because writer and reader could change a date in
        // matching ways and the comparison of records below would still pass.
        QVERIFY(QString::fromStdString(text).contains("\"date_updated\":\"" + dateUpdated + "\""));
        QCOMPARE(
            AuthUserModel::fromJson(JsonFixture(QByteArray::fromStdString(text)).root()), user);
    }

    void authBlocTransitions()
    {
        // One answer for each of the three attempts below: two refusals, then a success.
        server->enqueue(CannedReply::json(R"({"message": "Wrong password"})", 401, "Unauthorized"));
        server->enqueue(CannedReply::json(R"({"message": "Wrong password"})", 401, "Unauthorized"));
        server->enqueue(CannedReply::json(signInAnswer()));
        auto store = openStore();
        AuthRepo repo(*store, *loginApi);
        AuthBloc bloc(repo);
        StateRecorder recorder(bloc);
        QCOMPARE(bloc.state(), AuthState {});

        for (int attempt = 0; attempt < 3; ++attempt) {
            bloc.add(LoginSubmitted {"ana", "pw"});
            // The wait ends at any status but loading, so it relies on add() having published
            // loading before it returns. Otherwise the error of the previous attempt would end the
            // second wait at once.
            QVERIFY(spinUntil([&] { return bloc.state().status != AuthStateStatus::loading; }));
        }
        using S = AuthStateStatus;
        const QString wrong = QStringLiteral("Wrong password");
        // Each attempt publishes two states. The message of the last error is carried along, even
        // into loggedIn, so a view has to go by the status and not by whether there is a message.
        QCOMPARE(recorder.states,
            (QList<AuthState> {{S::loading, ""}, {S::error, wrong}, {S::loading, wrong},
                {S::error, wrong}, {S::loading, wrong}, {S::loggedIn, wrong}}));
        recorder.states.clear();
        bloc.add(LogoutSubmitted {});
        QVERIFY(spinUntil([&] { return bloc.state().status == AuthStateStatus::loggedOut; }));
        QCOMPARE(recorder.states, (QList<AuthState> {{S::loading, wrong}, {S::loggedOut, wrong}}));
        QVERIFY(!repo.isLoggedIn());
        awaitTask(store->flush());
    }

    void authBlocReportsMalformedAnswerAndEndsQuietly()
    {
        server->enqueue(CannedReply::json(R"({"token": "t"})"));
        server->enqueue(CannedReply::held());
        auto store = openStore();
        AuthRepo repo(*store, *loginApi);
        AuthBloc bloc(repo);
        bloc.add(LoginSubmitted {"ana", "pw"});
        QVERIFY(spinUntil([&] { return bloc.state().status == AuthStateStatus::error; }));
        QVERIFY(bloc.state().message.contains(QLatin1String("\"data\" is missing")));

        // A holder that has ended publishes nothing when its call comes back.
        auto doomed = std::make_unique<AuthBloc>(repo);
        doomed->add(LoginSubmitted {"ana", "pw"});
        // The request of the first bloc counts too, so the second one to arrive is the held
        // sign-in.
        QVERIFY(server->waitForRequests(2));
        // The bloc goes while its call is still waiting. The repository carries the sign-in to its
        // end all the same, which the wait for isLoggedIn() shows.
        doomed.reset();
        // The index counts held answers, not requests: the first request was answered at once, so
        // the held one is number 0.
        server->answerHeld(0, CannedReply::json(signInAnswer()));
        QVERIFY(spinUntil([&] { return repo.isLoggedIn(); }));
        awaitTask(store->flush());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestAuth)
#include "test_auth.moc"
