/*
 * Runs the repositories against a test server that records each request and answers with canned
 * replies. A test first queues its reply or sets a handler, then awaits the call, then checks the
 * returned data, the exception or the recorded request. init builds a new fixture for each test,
 * so the list of requests starts empty. A server's error status surfaces as ApiException, an
 * answer of the wrong shape as JsonReadError.
 */
#include "await.h"
#include "core/json/json_read_error.h"
#include "data/http/api_exception.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_repo.h"
#include "features/goods_issue/data/goods_issue_repo.h"
#include "repo_fixture.h"
#include "test_main.h"

#include <QtTest>

namespace {

// One BoM without "rows" and one with an empty list; both are read.
const QByteArray twoBoms = R"({"data": [
    {"id": 1, "item_code": "FG-AB01", "quantity": 1, "uom": "PC"},
    {"id": 2, "item_code": "ab-200", "quantity": 2.5, "uom": "PC", "rows": []}]})";

// Puts a whole request on one line, so a single comparison covers method, path, query and body.
// The "?" and the space before the body appear only when there is something to follow. The query
// stays raw, so its encoding shows, as in "q=north%20side".
QString requestLine(const RecordedRequest &r)
{
    return QString::fromUtf8(r.method) + u' ' + r.path
        + (r.rawQuery.isEmpty() ? QString() : u'?' + QString::fromUtf8(r.rawQuery))
        + (r.body.isEmpty() ? QString() : u' ' + QString::fromUtf8(r.body));
}

} // namespace

class TestRepositories : public QObject
{
    Q_OBJECT

    std::unique_ptr<RepoFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<RepoFixture>(); }
    // Lets the store finish its writing before the next init replaces the fixture and destroys
    // this one.
    void cleanup() { awaitTask(f->store->flush()); }

    void everyCallGoesToItsPath()
    {
        // One reply fits all the calls: the lists are read from "data", the confirmations from
        // "message".
        f->server->setHandler([](const RecordedRequest &) {
            return CannedReply::json(R"({"data": [], "message": "done"})");
        });
        BomRepo boms(*f->api);
        UoMRepo units(*f->api);
        ProductRepo products(*f->api);
        BranchRepo branches(*f->api);
        GoodsIssueRepo issues(*f->api);

        awaitTask(boms.getAll());
        awaitTask(units.getAll());
        awaitTask(products.getAll());
        awaitTask(branches.getAll(QStringLiteral("north side")));
        QCOMPARE(awaitTask(boms.create(OrderedJson {
                     {"header", {{"item_code", "A"}}}, {"rows", OrderedJson::array()}})),
            QStringLiteral("done"));
        // The id goes into the path, here /update/12, and not into the body.
        QCOMPARE(awaitTask(boms.update(OrderedJson {{"rows", OrderedJson::array()}}, 12)),
            QStringLiteral("done"));
        // The slashes of the date are sent as %2F. The empty end date still goes out as
        // "to_date=", whereas an empty branch search is left out of the query.
        awaitTask(issues.getForSap(
            GoodsIssueQuery::filtered(QStringLiteral("03/07/2024"), {}, QStringLiteral("MAIN"), 50)
                .withPage(2)));
        QCOMPARE(awaitTask(issues.update({4, 2}, 5001)), QStringLiteral("done"));

        QStringList lines;
        for (const RecordedRequest &r : f->server->requests()) {
            lines << requestLine(r);
            // Nothing is stored yet, and the header is sent all the same, with the word null in
            // the token's place. storedTokenIsSent covers the other case.
            QCOMPARE(r.header("authorization"), QByteArray("Bearer null"));
        }
        // The order is fixed because each call is awaited before the next one starts.
        QCOMPARE(lines,
            QStringList({
                "GET /api/bom/get_all",
                "GET /api/item/uom/getall",
                "GET /api/item/getall",
                "GET /api/branch/get_all?q=north%20side",
                "POST /api/bom/new {\"header\":{\"item_code\":\"A\"},\"rows\":[]}",
                "PUT /api/bom/update/12 {\"rows\":[]}",
                "GET "
                "/api/production/issue_for_prod/get_for_sap/"
                "?is_for_sap=True&from_date=03%2F07%2F2024"
                "&to_date=&branch=MAIN&size=50&page=2",
                "PUT /api/production/issue_for_prod/update/sap_num/ "
                "{\"ids\":[4,2],\"sap_number\":5001}",
            }));
    }

    void storedTokenIsSent()
    {
        // No flush is awaited here, so the call must see the new token right after the write.
        f->store->write(LocalStorageRepo::accessTokenKey, QStringLiteral("tok-1"));
        f->server->enqueue(CannedReply::json(R"({"data": []})"));
        UoMRepo units(*f->api);
        awaitTask(units.getAll());
        QCOMPARE(f->server->requests().first().header("authorization"), QByteArray("Bearer tok-1"));
    }

    // One good answer is followed by three bad ones: a server error, a field of the wrong type and
    // a missing "data". None of them may touch the list already loaded.
    void listIsReplacedOnlyOnSuccess()
    {
        BomRepo boms(*f->api);
        f->server->enqueue(CannedReply::json(twoBoms));
        awaitTask(boms.getAll());
        QCOMPARE(boms.data().size(), 2);
        QCOMPARE(boms.data()[1]->quantity, 2.5);
        // Held by value, so if the repository replaced its list, this one would differ instead of
        // changing along with it.
        const auto before = boms.data();

        f->server->enqueue(CannedReply::text("", 500, "Internal Server Error"));
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(boms.getAll()));
        // The answer is sound JSON with status 200 and fails only when the record is read, because
        // the quantity is text. The list must not be emptied or partly filled before that.
        f->server->enqueue(CannedReply::json(
            R"({"data": [{"id": 1, "item_code": "X", "quantity": "1", "uom": "PC"}]})"));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, awaitTask(boms.getAll()));
        f->server->enqueue(CannedReply::json(R"({"items": []})"));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, awaitTask(boms.getAll()));
        QCOMPARE(boms.data(), before);
    }

    void answersWithoutTheExpectedShapeFail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // An index into the list of calls in the test below: 0 creates a BoM, 1 updates the SAP
        // number, 2 reads a page, 3 reads the branches. Change both together.
        QTest::addColumn<int>("call");
        QTest::newRow("create without message") << QByteArray(R"({"ok": true})") << 0;
        QTest::newRow("create message not text") << QByteArray(R"({"message": 1})") << 0;
        QTest::newRow("sap update without message") << QByteArray(R"({"data": []})") << 1;
        QTest::newRow("page not an object") << QByteArray("[]") << 2;
        QTest::newRow("branches not an object") << QByteArray("\"x\"") << 3;
    }

    void answersWithoutTheExpectedShapeFail()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, call);
        f->server->enqueue(CannedReply::json(answer));
        BomRepo boms(*f->api);
        GoodsIssueRepo issues(*f->api);
        BranchRepo branches(*f->api);
        // Kept as functions so that only the chosen call runs; a single reply is queued.
        const QList<std::function<void()>> calls {
            [&] { awaitTask(boms.create(OrderedJson::object())); },
            [&] { awaitTask(issues.update({1}, 5)); },
            [&] { awaitTask(issues.getForSap(GoodsIssueQuery {})); },
            [&] { awaitTask(branches.getAll({})); },
        };
        QVERIFY_THROWS_EXCEPTION(JsonReadError, calls[call]());
    }

    // A number beyond what a double holds is named by its field, not taken
    // for an answer that is not JSON at all.
    void numbersTooLargeAreNamed_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        // A double ends near 1.8e308, so 1e999 does not fit, though it is valid JSON. The field
        // lies two lists deep, and the message gives only its innermost name.
        QTest::newRow("huge exponent")
            << QByteArray(R"({"data": [{"id": 1, "issue_row": [{"quantity": 1e999}]}]})")
            << "The server's answer is malformed: the number in \"quantity\" is too large to read.";
        // The limit holds below zero too, and outside the records, in the page counts.
        QTest::newRow("negative")
            << QByteArray(R"({"data": [], "pagination": {"total": -2e400, "pages": 1}})")
            << "The server's answer is malformed: the number in \"total\" is too large to read.";
    }

    void numbersTooLargeAreNamed()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        f->server->enqueue(CannedReply::json(answer));
        GoodsIssueRepo issues(*f->api);
        // Caught by hand instead of with QVERIFY_THROWS_EXCEPTION, because the text of the error
        // is compared as well as its type.
        try {
            awaitTask(issues.getForSap(GoodsIssueQuery {}));
            QFAIL("the answer should have been refused");
        } catch (const JsonReadError &error) {
            QCOMPARE(error.description(), message);
        }
    }

    void branchesAreReadFromData()
    {
        // The second branch has no name, which is accepted.
        f->server->enqueue(CannedReply::json(
            R"({"data": [{"id": 1, "code": "MAIN", "name": "Main"}, {"id": 2, "code": "NORTH"}]})"));
        BranchRepo branches(*f->api);
        const auto list = awaitTask(branches.getAll(QStringLiteral("no rth")));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].code, QStringLiteral("NORTH"));
        // The space is sent as %20, not as a plus sign.
        QCOMPARE(f->server->requests().first().rawQuery, QByteArray("q=no%20rth"));
        f->server->enqueue(CannedReply::json(R"({"data": []})"));
        QVERIFY(awaitTask(branches.getAll(QString())).isEmpty());
        QCOMPARE(f->server->requests().last().rawQuery, QByteArray()); // no empty search sent
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRepositories)
#include "test_repositories.moc"
