/*
 * Signs in to a demo server running as its own process and checks its answers through the client's
 * API classes and models. initTestCase starts the server and keeps the token that the later slots
 * send. Those slots share one server and its data, and Qt Test runs them in the order they are
 * declared, so numbers recorded or bills edited by one slot are there for the next. Calls meant to
 * succeed go through awaitTask and are read into models. Calls meant to fail go through
 * apiFailureMessage, which yields the text to compare.
 */
#include "await.h"
#include "data/auth/auth_user_model.h"
#include "data/http/api_exception.h"
#include "data/master_data/master_data_repos.h"
#include "data/master_data/record_list_reading.h"
#include "demo_server_process.h"
#include "features/bom/data/bom_model.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "json_fixture.h"
#include "test_main.h"
#include "token_api.h"

#include <QtTest>

// The demo server against the server contract, through the client's own API layer.
class TestDemoServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoServerProcess> server;
    // Declared before api, which is built on *client: members are destroyed in reverse order, so
    // api goes first.
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<TokenAPI> api;
    QString token;

    // Record appears only in the return type, so the compiler cannot deduce it and each call must
    // name it, as in readList<BranchModel>(answer).
    template <typename Record> static QList<Record> readList(const HttpResponse &answer)
    {
        return answer.readJson([](JsonValue list) { return readDataList<Record>(list, "record"); });
    }

    // Returns a value, so QVERIFY and its bare return cannot be used here. A page that does not
    // load or parse ends the whole test program through qFatal, with the reason in its output.
    PaginatedResultGoodsIssue issues(const QueryParams &query)
    {
        try {
            const HttpResponse answer = awaitTask(
                api->getAll(token, query, "/api/production/issue_for_prod/get_for_sap/"));
            return answer.readJson(
                [](JsonValue page) { return PaginatedResultGoodsIssue::fromJson(page); });
        } catch (const std::exception &error) {
            qFatal("the page did not load: %s", error.what());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = std::make_unique<DemoServerProcess>();
        QVERIFY(server->isReady());
        client = std::make_unique<HttpClient>(HttpClientSettings::forServer(server->url()));
        api = std::make_unique<TokenAPI>(*client);
        LoginAPI login(*client);
        const HttpResponse answer = awaitTask(login.login({"demo", "demo"}));
        const JsonDom dom(answer.rawBody);
        // The "data" object is written back to text and parsed again by itself, so the model sees
        // nothing of the answer around it. The last comparison therefore shows that the token
        // stands both inside "data" and beside it.
        const AuthUserModel user = AuthUserModel::fromJson(
            JsonFixture(QByteArray::fromStdString(simdjson::to_string(dom.root()["data"].value())))
                .root());
        QCOMPARE(user.username, QStringLiteral("demo"));
        QCOMPARE(user.branch, QStringLiteral("MAIN"));
        token = QString::fromUtf8(std::string(dom.root()["token"].get_string().value()).c_str());
        QCOMPARE(user.token, token);
    }

    void refusals_data()
    {
        // An empty callToken stands for the valid token from initTestCase; "null" and "forged" are
        // sent as they are. The query column holds one name=value pair or nothing.
        QTest::addColumn<QString>("callToken");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        QTest::newRow("no token") << "null"
                                  << "/api/item/getall"
                                  << ""
                                  << "Your session has expired. Please sign in again.";
        QTest::newRow("bad token") << "forged"
                                   << "/api/bom/get_all"
                                   << ""
                                   << "Your session has expired. Please sign in again.";
        QTest::newRow("bad date")
            << ""
            << "/api/production/issue_for_prod/get_for_sap/"
            << "from_date=2024-03-07"
            << "\"from_date\" must be a date written MM/dd/yyyy, not \"2024-03-07\".";
        // One above the largest size allowed; pagesAndBounds uses 1000 itself and must get an
        // answer.
        QTest::newRow("page too large") << ""
                                        << "/api/production/issue_for_prod/get_for_sap/"
                                        << "size=1001"
                                        << "\"size\" must be a whole number from 1 to 1000.";
        QTest::newRow("unknown call") << ""
                                      << "/api/nothing"
                                      << ""
                                      << "Error Code 404: Not Found";
    }

    void refusals()
    {
        QFETCH(QString, callToken);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, message);
        QueryParams params;
        // Splits at the first "=": "size=1001" becomes "size" and "1001". The second section runs
        // to the end, so a value may contain "=" itself.
        if (!query.isEmpty())
            params.append({query.section(u'=', 0, 0), query.section(u'=', 1)});
        QCOMPARE(
            apiFailureMessage(api->getAll(callToken.isEmpty() ? token : callToken, params, path)),
            message);
        // Runs once for each data row, so five wrong passwords for "demo" add up here, and each
        // must still get this message and not a lock-out. Every new row adds one more.
        LoginAPI login(*client);
        QCOMPARE(apiFailureMessage(login.login({"demo", "wrong"})),
            QStringLiteral("Wrong user name or password."));
    }

    void pagesAndBounds()
    {
        // Page 2 is neither the first nor, with at least 300 issues at 50 a page, the last, so it
        // must be full.
        const auto all = issues({{"is_for_sap", "True"}, {"size", "50"}, {"page", "2"}});
        QCOMPARE(all.data.size(), 50);
        QVERIFY(all.pagination->total >= 300);
        // Whole-number division rounded up: 300 issues give 349 / 50 = 6 pages, 301 give 350 / 50
        // = 7.
        QCOMPARE(all.pagination->pages, (all.pagination->total + 49) / 50);
        QCOMPARE(all.pagination->currentPage, 2);
        QCOMPARE(all.pagination->perPage, 50);

        // Asks for the largest page, so that the row count can stand for the size of the branch.
        // It must be below the total over all branches, or the filter did nothing.
        const auto main = issues({{"is_for_sap", "True"}, {"branch", "MAIN"}, {"size", "1000"}});
        QVERIFY(!main.data.isEmpty() && main.data.size() < all.pagination->total);

        // Dates go out as MM/dd/yyyy, so this is March 1 to March 2. The empty branch must not be
        // taken as a name that matches no issue.
        const auto march = issues({{"is_for_sap", "True"}, {"from_date", "03/01/2024"},
            {"to_date", "03/02/2024"}, {"branch", ""}, {"size", "1000"}});
        QVERIFY(!march.data.isEmpty());
        for (const auto &issue : march.data) {
            const auto f = issue.transdate->fields();
            QVERIFY(f.year == 2024 && f.month == 3 && f.day <= 2);
            QVERIFY(!issue.issueRow().isEmpty() && issue.issueRow().size() <= 15);
        }
    }

    void sapNumberIsAllOrNothing()
    {
        // With two a page, these are the first two open issues; the rest of the slot follows
        // whether they stay at the head of the list.
        const auto first = issues({{"is_for_sap", "True"}, {"size", "2"}});
        const qint64 a = *first.data[0].id;
        const qint64 b = *first.data[1].id;
        // One id that exists and one that does not: the refusal must leave a without a number as
        // well.
        OrderedJson bad {{"ids", {a, 999999}}, {"sap_number", 4711}};
        QCOMPARE(apiFailureMessage(
                     api->update(token, bad, "/api/production/issue_for_prod/update/sap_num/")),
            QStringLiteral("Goods issue 999999 does not exist."));
        QCOMPARE(*issues({{"is_for_sap", "True"}, {"size", "2"}}).data[0].id, a); // still open

        OrderedJson good {{"ids", {a, b}}, {"sap_number", 4711}};
        const HttpResponse done
            = awaitTask(api->update(token, good, "/api/production/issue_for_prod/update/sap_num/"));
        QCOMPARE(done.messageText(), QStringLiteral("SAP number 4711 recorded on 2 goods issues."));
        // Both issues now have a number and must have left the open list, so its new head is
        // neither of them.
        const auto after = issues({{"is_for_sap", "True"}, {"size", "2"}});
        QVERIFY(*after.data[0].id != a && *after.data[0].id != b);
        // The same update a second time must be refused. Only the fixed end of the message is
        // compared.
        QVERIFY(apiFailureMessage(
            api->update(token, good, "/api/production/issue_for_prod/update/sap_num/"))
                    .endsWith(QLatin1String(") already has SAP number 4711.")));
    }

    void masterData()
    {
        // The mixed case and the missing end of the name show that the search ignores case and
        // matches part of a text.
        const HttpResponse branches
            = awaitTask(api->getAll(token, {{"q", "NoR"}}, "/api/branch/get_all"));
        const auto found = [&] {
            QStringList codes;
            for (const BranchModel &branch : readList<BranchModel>(branches))
                codes << branch.code;
            return codes;
        }();
        QCOMPARE(found, QStringList {"NORTH"});
        const HttpResponse units = awaitTask(api->getAll(token, {}, "/api/item/uom/getall"));
        QVERIFY(!readList<UoMModel>(units).isEmpty());
        const HttpResponse products = awaitTask(api->getAll(token, {}, "/api/item/getall"));
        QStringList groups;
        for (const ProductModel &product : readList<ProductModel>(products))
            groups << product.itemGroup;
        groups.removeDuplicates();
        QCOMPARE(groups.size(), 7);
    }

    void billsOfMaterials()
    {
        // Fetches the list anew on each call, so before and after show the server's state at those
        // moments. An unknown id gives an empty model, which the row checks then catch.
        auto bill = [&](qint64 id) {
            const HttpResponse all = awaitTask(api->getAll(token, {}, "/api/bom/get_all"));
            for (BoMModel &bom : readList<BoMModel>(all)) {
                if (bom.id == id)
                    return bom;
            }
            return BoMModel {};
        };
        const BoMModel before = bill(1);
        QVERIFY(before.rows.size() >= 2);
        OrderedJson rows = OrderedJson::array();
        // The body names only the row to remove and the row to add. With two rows before, one
        // goes, one comes and the unnamed one stays, which makes two again; a server that replaced
        // all rows would end with one. That is why at least two rows are required above.
        BoMRowModel removed = before.rows[0];
        removed.isRemoved = true;
        rows.push_back(removed.toJson());
        rows.push_back(BoMRowModel {std::nullopt, std::nullopt, "RM-EGG", 3, "PC", false}.toJson());
        OrderedJson header = OrderedJson::object();
        header["item_code"] = before.itemCode.toStdString();
        header["quantity"] = 60.0;
        header["uom"] = "PC";
        header["base_uom"] = "KG";
        header["base_weight"] = 10.0;
        header["dw_pc_unbake"] = nullptr;
        header["dw_pc_baked"] = nullptr;
        header["premix_code"] = "";
        header["tdw"] = nullptr;
        OrderedJson body = OrderedJson::object();
        body["header"] = header;
        body["rows"] = rows;
        QCOMPARE(awaitTask(api->update(token, body, "/api/bom/update/1")).messageText(),
            QStringLiteral("Bill of materials 1 updated."));
        const BoMModel after = bill(1);
        QCOMPARE(after.quantity, 60.0);
        QCOMPARE(after.rows.size(), before.rows.size()); // one removed, one added
        QCOMPARE(after.rows.last().itemCode, QStringLiteral("RM-EGG"));

        QCOMPARE(apiFailureMessage(api->update(token, body, "/api/bom/update/9999")),
            QStringLiteral("Bill of materials 9999 does not exist."));
        // Assigning the JSON copies it whole, so the change to the header stays out of body, which
        // the next case copies again.
        OrderedJson unknown = body;
        unknown["header"]["item_code"] = "NOPE";
        QCOMPARE(apiFailureMessage(api->create(token, unknown, "/api/bom/new")),
            QStringLiteral("Unknown item \"NOPE\"."));
        OrderedJson negative = body;
        negative["header"]["quantity"] = -1;
        QCOMPARE(apiFailureMessage(api->create(token, negative, "/api/bom/new")),
            QStringLiteral("Bill of materials: \"quantity\" must not be negative."));
    }
};

// The class with Q_OBJECT sits in a source file, so moc's output has to be included after it;
// without that the program does not link.
VELMORA_TEST_GUILESS_MAIN(TestDemoServer)
#include "test_demo_server.moc"
