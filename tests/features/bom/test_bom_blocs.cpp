/*
 * Drives the blocs behind the bill-of-materials screens without any window: the choices for the
 * editor, the list with its search, and the editor itself. Replies are queued on the fixture's
 * server before an event is added, and the test then waits for the status to leave its loading or
 * submitting value. Checks cover the published states as well as the requests the server received,
 * so a test can also show that no call was made. A fresh fixture and repo per test keep queues and
 * request counts apart.
 */
#include "await.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/bloc/bom_choices_bloc.h"
#include "features/bom/bloc/create_update_bom_bloc.h"
#include "features/bom/bloc/fetch_boms_bloc.h"
#include "features/bom/data/bom_repo.h"
#include "repo_fixture.h"
#include "state_recorder.h"
#include "test_main.h"

#include <QtTest>

using namespace BoMEvents;

namespace {

// Chosen for the search for "ab": the first code has it in the middle in capitals, the second at
// the start in small letters, and "A-B" not at all because of the hyphen.
const QByteArray threeBoms = R"({"data": [
    {"id": 1, "item_code": "FG-AB01", "quantity": 1, "uom": "PC"},
    {"id": 2, "item_code": "ab-200", "quantity": 1, "uom": "PC"},
    {"id": 3, "item_code": "A-B", "quantity": 1, "uom": "PC"}]})";

QStringList itemCodes(const FetchBoMsState &state)
{
    QStringList codes;
    for (const auto &bom : state.datas)
        codes << bom->itemCode;
    return codes;
}

BoMRowModel component(const QString &code, double quantity, const QString &uom = "KG")
{
    // Both ids are empty, as on a row the server has not stored yet; in existingBill the same
    // places hold 7 and 12.
    return BoMRowModel {std::nullopt, std::nullopt, code, quantity, uom, false};
}

// Removed rows are written out too, as "A:2KG-removed", because the bloc keeps them in its list
// and marks them.
QString describeRows(const CreateUpdateBoMState &state)
{
    QStringList parts;
    for (const BoMRowModel &row : state.fRows.rows())
        parts << QStringLiteral("%1:%2%3%4")
                     .arg(row.itemCode)
                     .arg(row.quantity)
                     .arg(row.uom, row.isRemoved ? "-removed" : "");
    return parts.join(u' ');
}

// Without an argument the bill has id 12, which its row repeats; std::nullopt gives a bill that
// cannot be addressed on the server. The fields left unset here are the ones expected as null in
// the PUT body.
std::shared_ptr<const BoMModel> existingBill(std::optional<qint64> id = 12)
{
    auto bill = std::make_shared<BoMModel>();
    bill->id = id;
    bill->itemCode = "FG-AB01";
    bill->quantity = 10;
    bill->uom = "PC";
    bill->premixCode = "PMX-9";
    bill->baseWeight = 2.5;
    bill->baseUom = "KG";
    bill->rows = {BoMRowModel {7, 12, "FLOUR", 1.5, "KG", false}};
    return bill;
}

} // namespace

class TestBomBlocs : public QObject
{
    Q_OBJECT

    std::unique_ptr<RepoFixture> f;
    std::unique_ptr<BomRepo> repo;

private Q_SLOTS:
    void init()
    {
        // The fixture has to come first, because the repo is built on its api.
        f = std::make_unique<RepoFixture>();
        repo = std::make_unique<BomRepo>(*f->api);
    }

    // Goods and units for the editor, components for a row: each list by its
    // item groups, kept when a later load fails or is called off.
    void choicesLoadByGroupAndKeepTheirLists()
    {
        const QByteArray products = R"({"data": [
            {"item_code": "BREAD", "uom": "PC", "item_group": "Breads"},
            {"item_code": "FLOUR", "uom": "KG", "item_group": "Raw Materials"},
            {"item_code": "CAKE", "uom": "PC", "item_group": "Cakes"},
            {"item_code": "MOP", "uom": "PC", "item_group": "Cleaning"},
            {"item_code": "BOX", "uom": "PC", "item_group": "Packaging Materials"}]})";
        ProductRepo productRepo(*f->api);
        UoMRepo unitRepo(*f->api);
        BomChoicesBloc choices(productRepo, unitRepo);
        // Ends on error, success and init alike, so a caller still has to check which of them it
        // got.
        auto settled = [&] {
            return spinUntil([&] { return choices.state().status != FetchingStatus::loading; });
        };

        // The units fail: the goods can still be chosen.
        f->server->enqueue(CannedReply::json(products));
        // Replies are handed out in the order of the requests, so this 503 meets the units because
        // the products are asked for first.
        f->server->enqueue(CannedReply::json(R"({"message": "Down"})", 503, "Unavailable"));
        choices.loadForBill();
        QVERIFY(settled());
        QCOMPARE(choices.state().status, FetchingStatus::error);
        QCOMPARE(
            BomChoicesState::codes(choices.state().finishedGoods), (QStringList {"BREAD", "CAKE"}));
        QVERIFY(choices.state().units.isEmpty());
        QVERIFY(choices.state().message.contains(QStringLiteral("Down")));

        // Components come from the products already known, without a call.
        const qsizetype calls = f->server->requests().size();
        // The goods of the half-failed load are enough, so the status is success on return and no
        // wait is needed. Raw and packaging materials pass, leaving FLOUR and BOX; MOP, a cleaning
        // article, is in neither list.
        choices.loadComponents(false);
        QCOMPARE(choices.state().status, FetchingStatus::success);
        QCOMPARE(
            BomChoicesState::codes(choices.state().components), (QStringList {"FLOUR", "BOX"}));
        QCOMPARE(f->server->requests().size(), calls);
        QCOMPARE(BomChoicesState::find(choices.state().components, "BOX")->uom, "PC");
        QVERIFY(!BomChoicesState::find(choices.state().components, "BREAD"));

        // A refresh asks again; called off, the lists stay.
        f->server->enqueue(CannedReply::silent());
        choices.loadComponents(true);
        QCOMPARE(choices.state().status, FetchingStatus::loading);
        // Cancelled once the server has seen the request, so that the call is truly under way and
        // not still waiting to start.
        QVERIFY(spinUntil([&] { return f->server->requests().size() > calls; }));
        f->client->cancelReads();
        QVERIFY(settled());
        // A load called off ends in init, not in error, so a screen has no failure to report.
        QCOMPARE(choices.state().status, FetchingStatus::init);
        QCOMPARE(choices.state().components.size(), 2);
        QCOMPARE(choices.state().finishedGoods.size(), 2);
    }

    void listLoadsAndSearches()
    {
        FetchBoMsBloc bloc(*repo);
        QCOMPARE(bloc.state(), FetchBoMsState {});
        // Attached after the starting state was compared and before the first event, so the
        // recorded list begins with what that event publishes.
        StateRecorder recorder(bloc);

        bloc.add(SearchByKeyword {"ab"}); // before any load: nothing to filter
        QCOMPARE(bloc.state().status, FetchingStatus::success);
        QVERIFY(bloc.state().datas.isEmpty());

        f->server->enqueue(CannedReply::json(threeBoms));
        bloc.add(LoadBoMs {});
        QVERIFY(spinUntil([&] { return bloc.state().status != FetchingStatus::loading; }));
        QCOMPARE(itemCodes(bloc.state()), (QStringList {"FG-AB01", "ab-200", "A-B"}));

        // Compared again after the searches: they filter the bills in memory and finish within
        // add(), which is why no wait follows them.
        const int requestsBefore = f->server->requests().size();
        bloc.add(SearchByKeyword {"aB"});
        QCOMPARE(itemCodes(bloc.state()), (QStringList {"FG-AB01", "ab-200"}));
        bloc.add(SearchByKeyword {""});
        QCOMPARE(itemCodes(bloc.state()).size(), 3);
        bloc.add(SearchByKeyword {" ab"}); // not trimmed
        QVERIFY(bloc.state().datas.isEmpty());
        QCOMPARE(f->server->requests().size(), requestsBefore);

        using F = FetchingStatus;
        QList<F> statuses;
        for (const auto &s : recorder.states)
            statuses << s.status;
        // Five events, one load and four searches, give ten states, since a search passes through
        // loading as well.
        QCOMPARE(statuses,
            (QList<F> {F::loading, F::success, F::loading, F::success, F::loading, F::success,
                F::loading, F::success, F::loading, F::success}));
    }

    void listFailuresKeepTheShownBills_data()
    {
        QTest::addColumn<CannedReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << CannedReply::json(R"({"message": "Session ended"})", 401,
            "Unauthorized") << "Session ended";
        // The bill lacks an id and a unit too, but the message names the quantity alone.
        QTest::newRow("malformed bills")
            << CannedReply::json(R"({"data": [{"item_code": "A"}]})")
            << "The bill of materials is malformed: \"quantity\" is missing.";
    }

    void listFailuresKeepTheShownBills()
    {
        QFETCH(CannedReply, reply);
        QFETCH(QString, message);
        FetchBoMsBloc bloc(*repo);
        f->server->enqueue(CannedReply::json(threeBoms));
        f->server->enqueue(reply);
        f->server->enqueue(CannedReply::json(threeBoms));
        // The replies are good, faulty, good, so the middle round is the one checked for the error
        // with its three bills still shown.
        for (int i = 0; i < 3; ++i) {
            bloc.add(LoadBoMs {});
            QVERIFY(spinUntil([&] { return bloc.state().status != FetchingStatus::loading; }));
            if (i == 1) {
                QCOMPARE(bloc.state().status, FetchingStatus::error);
                QCOMPARE(bloc.state().message, message);
                QCOMPARE(itemCodes(bloc.state()).size(), 3);
            }
        }
        QCOMPARE(bloc.state().status, FetchingStatus::success);
        QCOMPARE(bloc.state().message, message); // not cleared by a later success
    }

    void editorStartsFromTheBill()
    {
        CreateUpdateBoMBloc fresh(nullptr, *repo);
        QCOMPARE(fresh.state(), CreateUpdateBoMState {});

        const auto bill = existingBill();
        // Worked on as a copy, as the bill itself is shared and const.
        auto withoutBaseUom = *bill;
        withoutBaseUom.baseUom.reset();
        CreateUpdateBoMBloc editing(std::make_shared<const BoMModel>(withoutBaseUom), *repo);
        // Valid in spite of the missing base unit: an opened bill is not judged until something
        // changes. The missing text arrives as a dirty empty input, not as an untouched one.
        QCOMPARE(editing.state().status, FormStatus::valid);
        QCOMPARE(editing.state().fBaseUom, StringInput::dirty(""));
        QCOMPARE(editing.state().fPremixCode, StringInput::dirty("PMX-9"));
        QCOMPARE(describeRows(editing.state()), QStringLiteral("FLOUR:1.5KG"));
        // This value is not required itself; the status turns invalid because the change brings
        // the missing base unit to light.
        editing.add(TotalDWChanged {3.0}); // the first change works the status out
        QCOMPARE(editing.state().status, FormStatus::invalid);
        editing.add(BaseUomChanged {"KG"});
        QCOMPARE(editing.state().status, FormStatus::valid);
        editing.add(QuantityChanged {std::nullopt});
        QCOMPARE(editing.state().status, FormStatus::invalid);
        QCOMPARE(editing.state().fQuantity.status(), InputStatus::invalid);
    }

    void editorStatusFollowsTheSixRequiredInputs()
    {
        CreateUpdateBoMBloc bloc(nullptr, *repo);
        // None of these four counts towards the status, so it is still pure after them.
        bloc.add(UnbakeDWChanged {1.0});
        bloc.add(BakedDWChanged {0.9});
        bloc.add(TotalDWChanged {5.0});
        bloc.add(PremixCodeChanged {"P"});
        QCOMPARE(bloc.state().status, FormStatus::pure);
        QCOMPARE(bloc.state().fPremixCode, StringInput::pure()); // premix code is fixed
        bloc.add(ItemCodeChanged {"FG-1"});
        QCOMPARE(bloc.state().status, FormStatus::invalid);
        QCOMPARE(bloc.state().fQuantity.status(), InputStatus::pure);
        // Zero passes as a quantity, as the valid status further down shows, while a base weight
        // of -0.5 does not.
        bloc.add(QuantityChanged {0.0});
        bloc.add(UomChanged {"PC"});
        bloc.add(BaseWeightChanged {1.0});
        bloc.add(BaseUomChanged {"KG"});
        QCOMPARE(bloc.state().status, FormStatus::invalid); // no rows yet
        // The row is the last of the six: item code, quantity, unit, base weight and base unit are
        // already there.
        bloc.add(BomRowAdded {component("FLOUR", 1)});
        QCOMPARE(bloc.state().status, FormStatus::valid);
        bloc.add(BaseWeightChanged {-0.5});
        QCOMPARE(bloc.state().status, FormStatus::invalid);
    }

    void rowEdits_data()
    {
        // The rows below all end as invalid, because the header inputs are never filled in; what
        // differs is the list of rows.
        QTest::addColumn<QList<CreateUpdateBoMEvent>>("events");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<FormStatus>("status");
        // The quantities are added and the first row's unit stays, so 2 and 3 give "A:5KG".
        QTest::newRow("same code merges into the first row") << QList<CreateUpdateBoMEvent> {
            BomRowAdded {component("A", 2, "KG")},
            BomRowAdded {component("A", 3, "G")}} << "A:5KG" << FormStatus::invalid;
        QTest::newRow("case counts")
            << QList<CreateUpdateBoMEvent> {BomRowAdded {component("A", 2)},
                   BomRowAdded {component("a", 3)}}
            << "A:2KG a:3KG" << FormStatus::invalid;
        // The removed row keeps its place at index 0, and the second "A" is appended behind it.
        QTest::newRow("removed row is not merged into")
            << QList<CreateUpdateBoMEvent> {BomRowAdded {component("A", 2)}, BomRowRemoved {0},
                   BomRowAdded {component("A", 3)}}
            << "A:2KG-removed A:3KG" << FormStatus::invalid;
        // Merging belongs to adding: an update replaces the row at its index even if another row
        // has the same code.
        QTest::newRow("update keeps duplicates")
            << QList<CreateUpdateBoMEvent> {BomRowAdded {component("A", 2)},
                   BomRowAdded {component("B", 1)}, BomRowUpdated {1, component("A", 4)}}
            << "A:2KG A:4KG" << FormStatus::invalid;
    }

    void rowEdits()
    {
        QFETCH(QList<CreateUpdateBoMEvent>, events);
        QFETCH(QString, rows);
        QFETCH(FormStatus, status);
        CreateUpdateBoMBloc bloc(nullptr, *repo);
        for (const auto &event : events)
            bloc.add(event);
        QCOMPARE(describeRows(bloc.state()), rows);
        QCOMPARE(bloc.state().status, status);
    }

    void removingEveryRowStillSubmitsAndBillStaysUntouched()
    {
        const auto bill = existingBill();
        f->server->enqueue(CannedReply::json(R"({"message": "Updated"})"));
        CreateUpdateBoMBloc bloc(bill, *repo);
        bloc.add(BomRowRemoved {0});
        // The row stays in the list with a mark, so the bill does not count as one without rows.
        QCOMPARE(bloc.state().status, FormStatus::valid);
        QVERIFY(!bill->rows[0].isRemoved); // the list screen's record is not changed
        bloc.add(BoMEvents::ButtonSubmitted {});
        QVERIFY(spinUntil([&] { return bloc.state().status == FormStatus::submissionSuccess; }));
        QCOMPARE(bloc.state().message, QStringLiteral("Updated"));
        const RecordedRequest &sent = f->server->requests().first();
        QCOMPARE(sent.method + ' ' + sent.path.toUtf8(), QByteArray("PUT /api/bom/update/12"));
        // Compared byte for byte, so the order of the keys, the form "10.0" and the nulls of unset
        // fields are fixed as well. The removed row is sent along with its id, marked as removed.
        QCOMPARE(sent.body,
            QByteArray(
                R"({"header":{"item_code":"FG-AB01","quantity":10.0,"uom":"PC","base_uom":"KG",)"
                R"("base_weight":2.5,"dw_pc_unbake":null,"dw_pc_baked":null,"premix_code":"PMX-9",)"
                R"("tdw":null},"rows":[{"id":7,"bom_id":12,"item_code":"FLOUR","quantity":1.5,)"
                R"("uom":"KG","isRemoved":true}]})"));
    }

    void newBillIsCreatedAndFailuresRepeat()
    {
        // Two equal replies, one per attempt, to show that a repeated failure is published again
        // although its message is the same.
        f->server->enqueue(CannedReply::json(R"({"message": "Item exists"})", 400, "Bad Request"));
        f->server->enqueue(CannedReply::json(R"({"message": "Item exists"})", 400, "Bad Request"));
        CreateUpdateBoMBloc bloc(nullptr, *repo);
        StateRecorder recorder(bloc);
        // With the item code alone the status is invalid, yet the submission below goes out: the
        // bloc does not hold it back itself.
        bloc.add(ItemCodeChanged {"FG-2"});
        for (int attempt = 0; attempt < 2; ++attempt) {
            bloc.add(BoMEvents::ButtonSubmitted {});
            // In the second round this depends on add() having left submissionFailure already;
            // otherwise the condition would hold at once from the first attempt.
            QVERIFY(
                spinUntil([&] { return bloc.state().status == FormStatus::submissionFailure; }));
        }
        QList<FormStatus> statuses;
        for (const auto &s : recorder.states)
            statuses << s.status;
        using S = FormStatus;
        QCOMPARE(statuses,
            (QList<S> {S::invalid, S::submissionInProgress, S::submissionFailure,
                S::submissionInProgress, S::submissionFailure}));
        QCOMPARE(bloc.state().message, QStringLiteral("Item exists"));
        QCOMPARE(bloc.state().fItemCode, StringInput::dirty("FG-2")); // inputs survive
        const RecordedRequest &sent = f->server->requests().first();
        QCOMPARE(sent.method + ' ' + sent.path.toUtf8(), QByteArray("POST /api/bom/new"));
        // A new bill sends an empty text here, not null.
        QVERIFY(sent.body.contains(R"("premix_code":"")"));
        bloc.add(ItemCodeChanged {"FG-3"});
        QCOMPARE(bloc.state().status, FormStatus::invalid); // edits bring the status back
    }

    void billWithoutIdIsNotSent()
    {
        CreateUpdateBoMBloc bloc(existingBill(std::nullopt), *repo);
        bloc.add(BoMEvents::ButtonSubmitted {});
        QVERIFY(spinUntil([&] { return bloc.state().status == FormStatus::submissionFailure; }));
        QVERIFY(bloc.state().message.contains(QLatin1String("no id")));
        // The failure comes from the missing id alone, before anything is sent.
        QVERIFY(f->server->requests().isEmpty());
    }

    void editorEndedInFlightPublishesNothing()
    {
        f->server->enqueue(CannedReply::held());
        auto bloc = std::make_unique<CreateUpdateBoMBloc>(nullptr, *repo);
        bloc->add(BoMEvents::ButtonSubmitted {});
        // Makes sure that the request has arrived and its answer is outstanding when the bloc is
        // destroyed.
        QVERIFY(f->server->waitForRequests(1));
        bloc.reset();
        f->server->answerHeld(0, CannedReply::json(R"({"message": "Created"})"));
        // Gives the late answer time to come in. No state is left to compare, so the test passes
        // if nothing reaches into the destroyed bloc meanwhile.
        QTest::qWait(100);
        QVERIFY(true);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestBomBlocs)
#include "test_bom_blocs.moc"
