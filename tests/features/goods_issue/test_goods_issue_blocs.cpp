/*
 * Drives the goods issue blocs through a GoodsIssueRepo against the fixture's scripted server, and
 * compares the states they publish and some of the requests they send. A test queues or holds its
 * answers first, then adds an event and waits until the status leaves its busy value. Page loads
 * are tried with a refusal, a malformed answer and two overlapping requests; SAP number
 * submissions are followed from the sent body to the final message.
 */
#include "await.h"
#include "features/goods_issue/bloc/goods_issue_blocs.h"
#include "features/goods_issue/data/goods_issue_repo.h"
#include "json_fixture.h"
#include "repo_fixture.h"
#include "state_recorder.h"
#include "test_main.h"

#include <QtTest>

namespace {

// Each issue carries an id and nothing else, and total need not match the number of ids: page({1,
// 2}, 45) is a page of two issues out of 45.
QByteArray page(std::initializer_list<int> ids, int total)
{
    OrderedJson issues = OrderedJson::array();
    for (int id : ids)
        issues.push_back({{"id", id}});
    return jsonText(pageAnswer(std::move(issues), total));
}

// The ids are dereferenced unchecked, so this suits states whose issues all have one, as those
// built by page() do.
QList<qint64> ids(const FetchingGoodsIssueState &state)
{
    QList<qint64> result;
    for (const auto &header : state.result.data)
        result.append(*header.id);
    return result;
}

// Nothing but the page number is set on the default query, so two loads can be told apart by their
// page parameter.
LoadAllGoodsIssue load(int pageNumber)
{
    return {GoodsIssueQuery {}.withPage(pageNumber)};
}

} // namespace

class TestGoodsIssueBlocs : public QObject
{
    Q_OBJECT

    std::unique_ptr<RepoFixture> f;
    // Declared after the fixture whose api it is built from, so the repo goes first when the test
    // object is destroyed.
    std::unique_ptr<GoodsIssueRepo> repo;

    // Returns at once when the bloc is not busy, so it means something only after an event has set
    // the busy status. The first load below checks that add does so before it returns.
    template <typename Bloc> bool settle(Bloc &bloc, auto busyStatus)
    {
        return spinUntil([&] { return bloc.state().status != busyStatus; });
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so queued answers and request indexes
    // start from nothing every time.
    void init()
    {
        f = std::make_unique<RepoFixture>();
        repo = std::make_unique<GoodsIssueRepo>(*f->api);
    }

    // Page and message each outlive a load that brings no new one: ids 1 and 2 stay through the
    // refused load, and "Token expired" stays through the success after it. The status, not the
    // message, therefore tells whether the last load failed.
    void loadsKeepLastPageAndMessage()
    {
        FetchingGoodsIssueBloc bloc(*repo);
        QCOMPARE(bloc.state(), FetchingGoodsIssueState {});
        StateRecorder recorder(bloc);

        f->server->enqueue(CannedReply::json(page({1, 2}, 45)));
        bloc.add(load(1));
        QCOMPARE(bloc.state().status, FetchingStatus::loading);
        QVERIFY(settle(bloc, FetchingStatus::loading));
        QCOMPARE(ids(bloc.state()), (QList<qint64> {1, 2}));
        QCOMPARE(bloc.state().result.pagination->total, 45);

        f->server->enqueue(
            CannedReply::json(R"({"message": "Token expired"})", 401, "Unauthorized"));
        bloc.add(load(2));
        QVERIFY(settle(bloc, FetchingStatus::loading));
        QCOMPARE(bloc.state().status, FetchingStatus::error);
        QCOMPARE(bloc.state().statusMessage, QStringLiteral("Token expired"));
        QCOMPARE(ids(bloc.state()), (QList<qint64> {1, 2})); // the grid keeps its page

        f->server->enqueue(CannedReply::json(page({3}, 45)));
        bloc.add(load(2));
        QVERIFY(settle(bloc, FetchingStatus::loading));
        QCOMPARE(bloc.state().status, FetchingStatus::success);
        QCOMPARE(bloc.state().statusMessage, QStringLiteral("Token expired"));
        QCOMPARE(ids(bloc.state()), (QList<qint64> {3}));

        // Each of the three loads must publish exactly two states, its loading and its outcome;
        // one state too many or too few fails here.
        QList<FetchingStatus> statuses;
        for (const auto &s : recorder.states)
            statuses << s.status;
        using F = FetchingStatus;
        QCOMPARE(statuses,
            (QList<F> {F::loading, F::success, F::loading, F::error, F::loading, F::success}));
        // Index 1 is the refused load, the second request sent. The comparison is on raw text, so
        // the order of the parameters counts too.
        QCOMPARE(
            f->server->requests().at(1).rawQuery, QByteArray("is_for_sap=True&size=20&page=2"));
    }

    // The request itself succeeds here; it is the text in place of an integer that turns the load
    // into an error.
    void malformedPageEndsInErrorWithTheReadersText()
    {
        FetchingGoodsIssueBloc bloc(*repo);
        f->server->enqueue(CannedReply::json(R"({"data": [{"id": 1, "sap_number": "5001"}]})"));
        bloc.add(load(1));
        QVERIFY(settle(bloc, FetchingStatus::loading));
        QCOMPARE(bloc.state().status, FetchingStatus::error);
        QVERIFY2(bloc.state().statusMessage.contains(
                     QLatin1String("\"sap_number\" should be an integer")),
            qPrintable(bloc.state().statusMessage));
    }

    // Whatever order the answers come back in, the list shows the newest request's page.
    void newestLoadWins_data()
    {
        QTest::addColumn<bool>("newerAnswersFirst");
        QTest::addColumn<bool>("olderFails");
        QTest::newRow("older answer arrives last") << true << false;
        QTest::newRow("older answer arrives first") << false << false;
        QTest::newRow("older failure arrives last") << true << true;
    }

    void newestLoadWins()
    {
        QFETCH(bool, newerAnswersFirst);
        QFETCH(bool, olderFails);
        // Held requests reach the server but get no answer until answerHeld, which lets the test
        // choose the order.
        f->server->setHandler([](const RecordedRequest &) { return CannedReply::held(); });
        FetchingGoodsIssueBloc bloc(*repo);
        StateRecorder recorder(bloc);
        bloc.add(load(2));
        bloc.add(load(3));
        QVERIFY(f->server->waitForRequests(2));
        QCOMPARE(recorder.states.size(), 1); // one loading state for both

        const CannedReply older = olderFails ? CannedReply::text("", 500, "Internal Server Error")
                                             : CannedReply::json(page({20}, 60));
        const CannedReply newer = CannedReply::json(page({30}, 60));
        // The two calls go on two connections: either may reach the server first.
        const int newerIndex = f->server->requests().at(0).rawQuery.contains("page=3") ? 0 : 1;
        // With two requests the other index is one minus this one: 0 gives 1 and 1 gives 0.
        const int olderIndex = 1 - newerIndex;
        if (newerAnswersFirst) {
            f->server->answerHeld(newerIndex, newer);
            QVERIFY(settle(bloc, FetchingStatus::loading));
            // The request answered above is no longer held, so the one left is at index 0
            // whichever place it had before.
            f->server->answerHeld(0, older);
        } else {
            f->server->answerHeld(olderIndex, older);
            // Time for the older page to land if it were going to; the bloc must still be loading
            // for the newer one.
            QTest::qWait(100);
            QCOMPARE(bloc.state().status, FetchingStatus::loading);
            f->server->answerHeld(0, newer);
        }
        QVERIFY(settle(bloc, FetchingStatus::loading));
        QTest::qWait(100); // give a late answer the chance to wrongly land
        // One loading and one success: the superseded answer, page or failure, adds no state of
        // its own.
        QCOMPARE(recorder.states.size(), 2);
        QCOMPARE(bloc.state().status, FetchingStatus::success);
        QCOMPARE(ids(bloc.state()), (QList<qint64> {30}));
    }

    void holderEndedInFlightPublishesNothing()
    {
        f->server->setHandler([](const RecordedRequest &) { return CannedReply::held(); });
        auto loads = std::make_unique<FetchingGoodsIssueBloc>(*repo);
        auto updates = std::make_unique<GoodsIssueUpdateSapBloc>(*repo);
        loads->add(load(1));
        updates->add(ButtonSubmitted {{1}, 5});
        // Both requests must be at the server before the blocs go, or there would be nothing in
        // flight to outlive them.
        QVERIFY(f->server->waitForRequests(2));
        loads.reset();
        updates.reset();
        f->server->answerHeld(0, CannedReply::json(page({1}, 1)));
        // Index 0 again, since the first held request has been answered. Which request gets which
        // body does not matter, as neither bloc is left to read it.
        f->server->answerHeld(0, CannedReply::json(R"({"message": "ok"})"));
        QTest::qWait(100); // answers arrive for holders that are gone: no crash
        QVERIFY(true);
    }

    void sapNumberSubmission_data()
    {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<CannedReply>("reply");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<FormStatus>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << QList<qint64> {4, 2}
                                 << CannedReply::json(R"({"message": "2 issues updated"})")
                                 << QByteArray(R"({"ids":[4,2],"sap_number":5001})")
                                 << FormStatus::submissionSuccess << "2 issues updated";
        QTest::newRow("empty ids sent as they are")
            << QList<qint64> {} << CannedReply::json(R"({"message": "nothing to do"})")
            << QByteArray(R"({"ids":[],"sap_number":5001})") << FormStatus::submissionSuccess
            << "nothing to do";
        // A successful HTTP answer is not enough: without its message the submission counts as
        // failed, and the reader's own words are shown.
        QTest::newRow("answer without message")
            << QList<qint64> {1} << CannedReply::json(R"({"ok": true})")
            << QByteArray(R"({"ids":[1],"sap_number":5001})") << FormStatus::submissionFailure
            << "The server's answer is malformed: \"message\" is missing.";
        QTest::newRow("server refuses")
            << QList<qint64> {1}
            << CannedReply::json(R"({"message": "Issue 1 is already posted"})", 400, "Bad Request")
            << QByteArray(R"({"ids":[1],"sap_number":5001})") << FormStatus::submissionFailure
            << "Issue 1 is already posted";
    }

    void sapNumberSubmission()
    {
        QFETCH(QList<qint64>, ids);
        QFETCH(CannedReply, reply);
        QFETCH(QByteArray, sentBody);
        QFETCH(FormStatus, status);
        QFETCH(QString, message);
        f->server->enqueue(reply);
        GoodsIssueUpdateSapBloc bloc(*repo);
        StateRecorder recorder(bloc);
        bloc.add(ButtonSubmitted {ids, 5001});
        QVERIFY(settle(bloc, FormStatus::submissionInProgress));
        // Whole states are compared, so the state in progress must carry an empty message and
        // nothing may be published between it and the outcome.
        QCOMPARE(recorder.states,
            (QList<GoodsIssueUpdateSapState> {
                {FormStatus::submissionInProgress, ""}, {status, message}}));
        // Compared byte for byte: the ids go out in the order given, 4 before 2, not sorted.
        QCOMPARE(f->server->requests().first().body, sentBody);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestGoodsIssueBlocs)
#include "test_goods_issue_blocs.moc"
