/*
 * Runs the real application window against a local server with canned answers and works the For
 * SAP tab as a user would, with clicks, keys and dialogs. Before each test, init() resets the
 * fields that steer the server, installs the request handler, stores a signed-in user, launches
 * the app and waits for the first load. A test then changes some of those fields, acts, waits for
 * the calls to settle, and compares the queries sent, the update bodies received, the grid, the
 * sums and the selection. The handler reads the fields at each request, so a change takes effect
 * from the next call on.
 */
#include "app/my_app.h"
#include "app_fixture.h"
#include "await.h"
#include "data/auth/auth_repo.h"
#include "features/goods_issue/presentation/done_tab.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "features/goods_issue/presentation/sap_number_dialog.h"
#include "json_fixture.h"
#include "modal_dialogs.h"
#include "test_main.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_pager.h"
#include "ui/grid/grid_roles.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/router/outlet.h"
#include "ui/router/routes.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/main_window.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The stored sign-in that init() launches with, also sent back as the user in sign-in answers. Its
// branch is the MAIN that the queries and the filter bar of the tests show.
const QByteArray user = R"({"id": 7, "username": "ana", "isActive": true,
    "date_updated": "2024-03-07T14:05:09.123Z", "branch": "MAIN", "token": "x"})";

OrderedJson issueRow(const char *item, double quantity, const char *warehouse, const char *unit)
{
    return {{"item_code", item}, {"quantity", quantity}, {"whsecode", warehouse}, {"uom", unit}};
}

// Issues 1 and 2 share FLOUR in W1, so ticking both gives two lines: FLOUR 10 + 5 = 15 and SUGAR
// 2.5. From issue 3 on, each has the same single YEAST row, so ticking more of them adds to one
// third line.
OrderedJson rowsOf(qint64 id)
{
    if (id == 1)
        return OrderedJson::array(
            {issueRow("FLOUR", 10, "W1", "KG"), issueRow("SUGAR", 2.5, "W1", "KG")});
    if (id == 2)
        return OrderedJson::array({issueRow("FLOUR", 5, "W1", "KG")});
    return OrderedJson::array({issueRow("YEAST", 1, "W2", "G")});
}

// Goods issues 1 to `total` but the posted ones, paged as the query asks; a
// server with `cap` sends at most that many per page, whatever is asked.
CannedReply page(
    const RecordedRequest &request, int total = 45, const QSet<int> &posted = {}, int cap = 0)
{
    // The answer follows the query that really arrived, so a wrong size or page in a request shows
    // up as wrong rows in the grid. A query without a page means page 1, and one without a size
    // means 20.
    const QUrlQuery query(QString::fromUtf8(request.rawQuery));
    int size = query.hasQueryItem("size") ? query.queryItemValue("size").toInt() : 20;
    if (cap > 0)
        size = qMin(size, cap);
    const int number = query.hasQueryItem("page") ? query.queryItemValue("page").toInt() : 1;
    // Posted issues are taken out before the list is cut into pages, so posting an early issue
    // moves the later ones forward. A client that walks the pages meanwhile would skip some.
    QList<int> listed;
    for (int id = 1; id <= total; ++id)
        if (!posted.contains(id))
            listed << id;
    OrderedJson issues = OrderedJson::array();
    // The page number counts from 1. With 45 listed and 20 a page, page 3 covers positions 40 to
    // 44 and stops at the end of the list; a page past the end comes back empty.
    for (int at = (number - 1) * size; at < qMin(int(listed.size()), number * size); ++at) {
        const int id = listed[at];
        issues.push_back({{"id", id}, {"reference", "GI-" + std::to_string(id)},
            {"transdate", "2024-03-07T14:05:00"}, {"remarks", ""}, {"issue_row", rowsOf(id)}});
    }
    // The total reported is the number still listed, not `total`, so a client can notice from it
    // that issues were posted between two pages.
    return CannedReply::json(
        jsonText(pageAnswer(std::move(issues), int(listed.size()), 3, number)));
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with its _data slot. The fields above the
// helpers are switches for the server handler; init() has to reset each of them, because one
// object serves all the tests.
class TestForSapTab : public QObject, private AppFixture
{
    Q_OBJECT
    QList<QByteArray> updates;
    int total = 45; // goods issues the server holds
    std::optional<int> totalAfterUpdate; // what an update leaves
    bool failLoads = false;
    // Stays in force for each load until it is reset. It can hold any reply, so some tests also
    // use it to serve a good list of their own.
    std::optional<CannedReply> loadFault; // what the next goods-issue loads meet
    std::optional<CannedReply> updateFault; // what the next SAP number updates meet
    std::optional<QByteArray> liveToken; // when set, other tokens are refused with 401
    bool holdSignIns = false; // sign-in answers wait for the test
    QSet<int> posted; // issues another clerk posted: no longer listed
    int pageCap = 0; // when set, the server sends at most this many per page
    std::function<void(const RecordedRequest &)> afterLoad; // another clerk at work

    // Looked up afresh each time because the page is destroyed when the user navigates away; the
    // result is null then. Do not keep the pointer across navigation.
    ForSapTab *tab() const { return app->window().findChild<ForSapTab *>(); }
    // The model as the view shows it, sorting included, so row numbers in the helpers below are
    // rows on screen and not positions in the server's list.
    QAbstractItemModel *grid() const
    {
        return find<QTableView>(QStringLiteral("goodsIssueGrid"))->model();
    }
    // The ids come in the order of the selection, which the tests compare as well. Each selected
    // header needs an id, since it is dereferenced without a check.
    QList<qint64> selectedIds() const
    {
        QList<qint64> ids;
        for (const auto &h : tab()->selectedHeaders())
            ids << *h.id;
        return ids;
    }
    // Ticks through the model's check state role in column 0. The mouse and keyboard routes to the
    // same tick have tests of their own.
    void tick(int row, bool on = true)
    {
        grid()->setData(
            grid()->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    bool ticked(int row) const
    {
        return grid()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // The newest request of any kind, branch searches and updates included. Let the calls settle
    // first, or this may still be the previous query.
    QByteArray lastQuery() const { return f->server->requests().last().rawQuery; }
    // True as soon as neither a load nor an update is running. It looks at states and not at
    // requests, so it also holds before a new call has begun. Where that matters, tests first wait
    // for the request to arrive or poll the final status afterwards.
    bool settle()
    {
        return spinUntil([this] {
            return tab() && tab()->fetchBloc().state().status != FetchingStatus::loading
                && tab()->updateBloc().state().status != FormStatus::submissionInProgress;
        });
    }

    // Update SAP as a user does it: the button, the number typed, OK.
    bool updateSapWith(const QString &number)
    {
        // Returns once OK is clicked, without waiting for the server, so a test can look at the
        // screen while the update runs. False means that the number dialog did not open.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
        QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        if (!dialog)
            return false;
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")), number);
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        return true;
    }

private Q_SLOTS:
    // The tests close and relaunch the main window within one process. With Qt's default, closing
    // the last window would ask the application to quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        setUpBackend(std::chrono::seconds(4)); // short, for the server that never answers
        updates.clear();
        total = 45;
        totalAfterUpdate.reset();
        failLoads = false;
        loadFault.reset();
        updateFault.reset();
        liveToken.reset();
        holdSignIns = false;
        posted.clear();
        pageCap = 0;
        afterLoad = nullptr;
        // The order of the checks matters. Sign-in comes before the token check, since a user
        // whose token is refused must still be able to get a new one. The token check comes before
        // the update branch, so a refused update is never added to `updates`.
        f->server->setHandler([this](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/auth/login") && holdSignIns)
                return CannedReply::held();
            if (request.path == QLatin1String("/api/auth/login")) {
                // The second query pair carries the typed password, and "right" is the one
                // accepted.
                if (request.query.value(1).second != QLatin1String("right"))
                    return CannedReply::json(
                        R"({"message": "Wrong user name or password."})", 401, "Unauthorized");
                // The token is built from the number of requests so far, so a later sign-in in the
                // same test gets a different one. From here on, requests with another token are
                // refused.
                liveToken = "t" + QByteArray::number(f->server->requests().size());
                return CannedReply::json(
                    "{\"data\": " + user + ", \"token\": \"" + *liveToken + "\"}");
            }
            if (liveToken && request.header("authorization") != "Bearer " + *liveToken)
                return CannedReply::json(
                    R"({"message": "Your session has expired."})", 401, "Unauthorized");
            if (request.path.endsWith(QLatin1String("/update/sap_num/"))) {
                // Noted before the fault is looked at: an update that gets a slow answer, an error
                // or none at all still counts as received.
                updates << request.body;
                if (updateFault)
                    return *updateFault;
                // The lower total applies from the next load, so the reload after an update sees
                // the list already shrunk.
                if (totalAfterUpdate)
                    total = *totalAfterUpdate;
                return CannedReply::json(R"({"message": "2 goods issues updated"})");
            }
            if (request.path.startsWith(QLatin1String("/api/branch")))
                return CannedReply::json(
                    R"({"data": [{"id": 1, "code": "MAIN"}, {"id": 2, "code": "NORTH"}]})");
            if (request.path.startsWith(QLatin1String("/api/bom")))
                return CannedReply::json(R"({"data": []})");
            if (failLoads)
                return CannedReply::text("", 500, "Internal Server Error");
            if (loadFault)
                return *loadFault;
            // The answer is built before the hook runs. What the hook posts is therefore missing
            // from the next page only, and not from the one being sent.
            CannedReply answer = page(request, total, posted, pageCap);
            if (afterLoad)
                afterLoad(request);
            return answer;
        });
        // The handler and the stored user have to be in place before the launch, because the tab
        // loads its first page straight away. Waiting here gives each test a filled grid and no
        // running call.
        storeSignedInUser(user);
        QVERIFY(launchApp());
        QVERIFY(settle());
    }

    void cleanup() { tearDownApp(); }

    void mainRoad()
    {
        QCOMPARE(f->server->requests().first().path,
            QStringLiteral("/api/production/issue_for_prod/get_for_sap/"));
        // The very first load leaves out the dates and the page. Later queries name the dates even
        // when they are empty, as the comparisons further down show.
        QCOMPARE(f->server->requests().first().rawQuery,
            QByteArray("is_for_sap=True&branch=MAIN&size=20"));
        QCOMPARE(grid()->rowCount(), 20);
        QVERIFY(!find<QPushButton>(QStringLiteral("updateSapButton"))->isEnabled());

        tick(0);
        tick(1);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
        QVERIFY(settle());
        QCOMPARE(lastQuery(),
            QByteArray("is_for_sap=True&from_date=&to_date=&branch=MAIN&size=20&page=2"));
        // Row 3 of the second page is issue 24: twenty on page 1, then 21, 22, 23, 24. The ticks
        // made on page 1 are still in the selection ahead of it.
        tick(3);
        QCOMPARE(selectedIds(), (QList<qint64> {1, 2, 24}));
        tick(3, false);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton1")), Qt::LeftButton);
        QVERIFY(settle());
        // The grid was refilled from the server, so these ticks come from the kept selection and
        // not from the old rows.
        QVERIFY(ticked(0) && ticked(1) && !ticked(2));

        QTest::mouseClick(find<QPushButton>(QStringLiteral("copyButton")), Qt::LeftButton);
        // FLOUR is 10 from issue 1 plus 5 from issue 2. The clipboard carries 15.0 while the table
        // below shows 15.00, since the table formats to two decimals.
        QCOMPARE(
            QApplication::clipboard()->text(), QStringLiteral("FLOUR\t15.0\tW1\nSUGAR\t2.5\tW1"));
        QAbstractItemModel *sums = find<QTableView>(QStringLiteral("selectedItemTable"))->model();
        QCOMPARE(sums->rowCount(), 2);
        QCOMPARE(sums->index(0, 1).data().toString(), QStringLiteral("15.00"));

        QVERIFY(updateSapWith(QStringLiteral("4711")));
        QTRY_COMPARE(updates.size(), 1);
        // Issue 24 was unticked on page 2, so its id must be missing. The number goes out as a
        // JSON number, not as a string.
        QCOMPARE(updates.first(), QByteArray(R"({"ids":[1,2],"sap_number":4711})"));
        QVERIFY(settle());
        // A successful update shows a notice, empties the selection and reloads the page the user
        // was on.
        QTRY_VERIFY(app->window().findChild<QLabel *>(QStringLiteral("copyNotice")));
        QVERIFY(tab()->selectedHeaders().isEmpty());
        QCOMPARE(lastQuery(),
            QByteArray("is_for_sap=True&from_date=&to_date=&branch=MAIN&size=20&page=1"));
    }

    // Covers the shortcuts one by one: Space toggles the current row, Ctrl+A takes the page,
    // Ctrl+C in the sums table copies the lines, F5 reloads, and Ctrl+U opens the SAP number
    // dialog.
    void keyboardRoad()
    {
        auto *view = find<QTableView>(QStringLiteral("goodsIssueGrid"));
        view->setFocus();
        view->setCurrentIndex(grid()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(selectedIds(), QList<qint64> {2});
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(tab()->selectedHeaders().isEmpty());
        // Selects the twenty issues of the page on screen, not all 45 that match.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(tab()->selectedHeaders().size(), 20);

        auto *sums = find<QTableView>(QStringLiteral("selectedItemTable"));
        sums->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(sums, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->text().startsWith(QLatin1String("FLOUR\t15.0\tW1\n")));

        // F5 is pressed in the sums table, not in the grid. Counting the requests first proves
        // that the key sent a new one, since the query alone could be left from an earlier load.
        const int requests = f->server->requests().size();
        QTest::keyClick(sums, Qt::Key_F5);
        QVERIFY(f->server->waitForRequests(requests + 1));
        QCOMPARE(lastQuery(),
            QByteArray("is_for_sap=True&from_date=&to_date=&branch=MAIN&size=20&page=1"));
        // The reload must be over before Ctrl+U, as the veil of a running call would be in the
        // way.
        QVERIFY(settle());

        QTest::keyClick(view, Qt::Key_U, Qt::ControlModifier);
        QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // After a failed page change the grid still shows page 1 and the tick made before it is still
    // selected.
    void failuresKeepPageAndSelection()
    {
        tick(0);
        failLoads = true;
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
        QVERIFY(waitForModal(QStringLiteral("errorMessageDialog")));
        QCOMPARE(
            grid()->index(0, 1).data().toString(), QStringLiteral("GI-1")); // the last page stays
        QCOMPARE(selectedIds(), QList<qint64> {1});
    }

    // Esc on the veil: the call is called off with no error, and the rows,
    // the page and the selection are what they were before it.
    void escapeCallsOffTheRunningCall()
    {
        auto *pager = find<GridPager>(QStringLiteral("pager"));
        // Starts from page 2 so that falling back to the first page would be noticed. Keeping the
        // screen and resetting it would look the same on page 1.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
        QVERIFY(settle());
        tick(0);
        const QList<qint64> selection = selectedIds();
        const QStringList sums = sumsShown();
        // Waits for the veil, gives it a moment, presses Esc on it and waits for it to go. The
        // last wait of 2000 ms is shorter than the four-second server time-out set in init(), so a
        // veil that goes in time went because of the key.
        auto escapeWhileVeiled = [this] {
            if (!spinUntil([this] { return app->overlay().isShown(); }))
                return false;
            QTest::qWait(150);
            QTest::keyClick(&app->overlay(), Qt::Key_Escape);
            return spinUntil([this] { return !app->overlay().isShown(); }, 2000);
        };
        // The pager counts from 0, so 1 stands for page 2, whose first issue is GI-21. A check
        // that fails in here marks the test as failed but leaves just the lambda; the test
        // function goes on.
        auto screenAsBefore = [&] {
            QVERIFY(!QApplication::activeModalWidget()); // no error dialog
            QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-21"));
            QCOMPARE(pager->currentPage(), 1);
            QCOMPARE(selectedIds(), selection);
            QVERIFY(ticked(0));
            QCOMPARE(sumsShown(), sums);
        };

        // The fault stays set for both calls that follow, the page change and the filter change,
        // until it is reset below.
        loadFault = CannedReply::silent();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("nextPageButton")), Qt::LeftButton);
        QVERIFY(escapeWhileVeiled());
        screenAsBefore();

        // Show Result called off: the filters never came into force.
        tab()->work().add(FiltersApplied {{QString(), QString(), QStringLiteral("NORTH")}});
        QVERIFY(escapeWhileVeiled());
        screenAsBefore();

        // The next call goes through as usual.
        loadFault.reset();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("nextPageButton")), Qt::LeftButton);
        QVERIFY(settle());
        // One page on from page 2, not two: the page change that was called off did not move the
        // pager. GI-41 opens page 3, index 2.
        QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-41"));
        QCOMPARE(pager->currentPage(), 2);
    }

    // A filter change that the server refuses, or that the user calls off,
    // comes into force never: the bar, the grid and the selection stay as
    // they were, and the next page key pages the list on screen.
    void failedFilterChangeKeepsTheListInForce_data()
    {
        // Both ways for a filter change to fail run through the same body. They differ in the
        // server's reply and in whether an error dialog is expected.
        QTest::addColumn<bool>("calledOff");
        QTest::newRow("refused") << false;
        QTest::newRow("called off") << true;
    }

    void failedFilterChangeKeepsTheListInForce()
    {
        QFETCH(bool, calledOff);
        tick(0);
        tick(1);
        auto *summary = find<QLabel>(QStringLiteral("filterSummary"));
        const QString barBefore = summary->text();
        QVERIFY(barBefore.contains(QLatin1String("Branch: 'MAIN'")));

        // Another branch (none), as a user chooses it in the panel.
        loadFault = calledOff ? CannedReply::silent()
                              : CannedReply::text("", 500, "Internal Server Error");
        // Clearing the branch in the panel is just a choice; nothing is sent before Show Result is
        // pressed.
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        find<QAction>(QStringLiteral("clearBranch"))->trigger();
        const int before = f->server->requests().size();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("showResultButton")), Qt::LeftButton);
        QVERIFY(f->server->waitForRequests(before + 1));
        // The new filter did reach the server with an empty branch, so what follows shows a change
        // that was tried and then dropped, not one that was never sent.
        QCOMPARE(lastQuery(), QByteArray("is_for_sap=True&from_date=&to_date=&branch=&size=20"));
        if (calledOff) {
            QVERIFY(spinUntil([this] { return app->overlay().isShown(); }));
            QTest::keyClick(&app->overlay(), Qt::Key_Escape);
            QVERIFY(settle());
            QVERIFY(!QApplication::activeModalWidget()); // called off: nothing to read
        } else {
            QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
            QVERIFY(error);
            // The second sentence tells the user that the rows on screen belong to the old
            // filters, which a bare server error would leave open.
            QCOMPARE(error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
                QStringLiteral("Error Code 500: Internal Server Error\nThe list shown is still "
                               "the one before the change."));
            pressOk(error);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        QCOMPARE(summary->text(), barBefore);
        QCOMPARE(selectedIds(), (QList<qint64> {1, 2}));
        QVERIFY(ticked(0) && ticked(1));
        // The issues still selected belong to the filter in force, so updating them must stay
        // possible.
        QVERIFY(find<QPushButton>(QStringLiteral("updateSapButton"))->isEnabled());

        // The page key pages the branch on screen, and the selection still matches it.
        loadFault.reset();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
        QVERIFY(settle());
        // The query names MAIN again. An empty branch here would mean that the refused filter had
        // leaked into paging and mixed two lists.
        QCOMPARE(lastQuery(),
            QByteArray("is_for_sap=True&from_date=&to_date=&branch=MAIN&size=20&page=2"));
        QCOMPARE(summary->text(), barBefore);
        QCOMPARE(selectedIds(), (QList<qint64> {1, 2}));
    }

    // The selection is the user's work: a trip to the bills of materials
    // keeps it, and signing out with it asks first.
    void selectionOutlivesThePage()
    {
        // Rows 0 and 2 are issues 1 and 3. Leaving row 1 unticked between them shows that ticks
        // return by issue and not as a block.
        tick(0);
        tick(2);
        find<QToolButton>(QStringLiteral("bomItem"))->click();
        // The tab is really gone at this point, so the selection that comes back must have been
        // kept outside the widget.
        QTRY_VERIFY(!tab());
        find<QToolButton>(QStringLiteral("goodsIssueItem"))->click();
        QTRY_VERIFY(tab());
        QVERIFY(settle());
        QCOMPARE(selectedIds(), (QList<qint64> {1, 3}));
        QVERIFY(ticked(0) && !ticked(1) && ticked(2));
        // The three lines are FLOUR and SUGAR from issue 1 and YEAST from issue 3.
        QCOMPARE(find<QLabel>(QStringLiteral("selectionSummary"))->text(),
            QStringLiteral("2 goods issues selected · 3 lines"));

        // Signing out would discard the selection, so it asks first. No leaves page and selection
        // alone; the second round answers Yes and lands on the login page.
        find<QToolButton>(QStringLiteral("signOutItem"))->click();
        QDialog *question = waitForModal(QStringLiteral("signOutUnsavedDialog"));
        QVERIFY(question);
        QTest::mouseClick(
            question->findChild<QPushButton *>(QStringLiteral("noButton")), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(tab());
        QCOMPARE(selectedIds(), (QList<qint64> {1, 3}));

        find<QToolButton>(QStringLiteral("signOutItem"))->click();
        question = waitForModal(QStringLiteral("signOutUnsavedDialog"));
        QVERIFY(question);
        QTest::mouseClick(
            question->findChild<QPushButton *>(QStringLiteral("yesButton")), Qt::LeftButton);
        QTRY_VERIFY(app->window().findChild<QWidget *>(QStringLiteral("loginPage")));
        QVERIFY(!tab());
    }

    // Update SAP cannot be called off once sent: the server may already have
    // recorded the number. Without an answer, the list is reloaded and the
    // message says the number may have been recorded.
    void updateSapWaitsForTheServer()
    {
        tick(0);
        tick(1);
        updateFault = CannedReply::held(); // recorded, the answer slow to come
        totalAfterUpdate = 43;
        QVERIFY(updateSapWith(QStringLiteral("4711")));
        QVERIFY(spinUntil([this] { return app->overlay().isShown(); }));
        // The first request is the load at launch, the second is the update. Esc is pressed only
        // after the update has arrived, when it can no longer be taken back.
        QVERIFY(f->server->waitForRequests(2));
        QCOMPARE(app->overlay().accessibleDescription(),
            QStringLiteral("Saving. Wait for the server's answer."));
        // The key must have no effect here, in contrast to loads, which Esc does call off. The
        // short wait gives a wrongly accepted Esc time to show.
        QTest::keyClick(&app->overlay(), Qt::Key_Escape);
        QTest::qWait(200);
        QVERIFY(app->overlay().isShown());
        QCOMPARE(tab()->updateBloc().state().status, FormStatus::submissionInProgress);
        // The held answer now arrives and ends the call as a normal success: the selection
        // empties, and one body was received, so the waiting caused no repeat.
        f->server->answerHeld(0, CannedReply::json(R"({"message": "2 goods issues updated"})"));
        QVERIFY(settle());
        QCOMPARE(tab()->updateBloc().state().status, FormStatus::submissionSuccess);
        QVERIFY(selectedIds().isEmpty());
        QCOMPARE(updates.size(), 1);

        // Never answered: maybe recorded, so the list shows what the server holds.
        tick(0);
        updateFault = CannedReply::silent();
        // Loads are counted beforehand so that exactly one reload after the failure can be shown.
        // Updates use another path and do not disturb the count.
        const int loads = int(std::count_if(f->server->requests().cbegin(),
            f->server->requests().cend(), [](const RecordedRequest &r) {
                return r.path.endsWith(QLatin1String("/get_for_sap/"));
            }));
        QVERIFY(updateSapWith(QStringLiteral("4712")));
        // The limit has to be longer than the client's own time-out of four seconds, because the
        // dialog opens only after that has run out.
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"), false, 15000);
        QVERIFY(error);
        const QString shown = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
        QVERIFY2(shown.contains(QLatin1String("The server may have recorded the SAP number.")),
            qPrintable(shown));
        // The ids are dropped although the call failed: if the number was recorded, sending them
        // again would repeat the update.
        QVERIFY(selectedIds().isEmpty());
        QTRY_COMPARE(int(std::count_if(f->server->requests().cbegin(), f->server->requests().cend(),
                         [](const RecordedRequest &r) {
                             return r.path.endsWith(QLatin1String("/get_for_sap/"));
                         })),
            loads + 1);
    }

    // A sign-in that expires mid-work is renewed over the screen: the calls
    // that met the 401 are repeated once with the new token, one dialog
    // serves them all, and nothing selected is lost.
    void expiredSignInKeepsTheWork()
    {
        tick(0);
        tick(2);
        const QList<qint64> selection = selectedIds();
        // Any value the client does not hold will do. From now on each load and update is refused
        // with 401 until a sign-in sets a new token.
        liveToken = "revoked-elsewhere";
        // Types the password into the open dialog and presses its button. It does not wait for the
        // outcome, and returns false if the dialog never came.
        auto signInAgain = [this](const QString &password) {
            QDialog *dialog = waitForModal(QStringLiteral("signInAgainDialog"));
            if (!dialog)
                return false;
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("signInAgainPasswordBox"));
            box->setText(password);
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QStringLiteral("signInAgainSignInButton")),
                Qt::LeftButton);
            return true;
        };
        // Counts the list loads that carried a given token, which tells the repeated calls from
        // the refused ones.
        auto loadsWith = [this](const QByteArray &token) {
            int count = 0;
            for (const RecordedRequest &r : f->server->requests())
                count += r.path.endsWith(QLatin1String("/get_for_sap/"))
                    && r.header("authorization") == "Bearer " + token;
            return count;
        };

        // Two loads meet the 401 at once: one dialog.
        QVERIFY(reloadWithF5());
        tab()->fetchBloc().add(LoadAllGoodsIssue {
            GoodsIssueQuery::filtered({}, {}, QStringLiteral("MAIN"), 20).withPage(1)});
        // A wrong password is also answered with 401. It must be shown inside the dialog and must
        // not open a second sign-in on top of the first.
        QVERIFY(signInAgain(QStringLiteral("wrong")));
        QDialog *dialog = waitForModal(QStringLiteral("signInAgainDialog"));
        QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("signInAgainError"))->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("signInAgainError"))->text(),
            QStringLiteral("Wrong user name or password."));
        QCOMPARE(
            app->window().findChildren<QDialog *>(QStringLiteral("signInAgainDialog")).size(), 1);
        QVERIFY(signInAgain(QStringLiteral("right")));
        QVERIFY(settle());
        QVERIFY2(tab()->fetchBloc().state().status == FetchingStatus::success,
            qPrintable(tab()->fetchBloc().state().statusMessage));
        QVERIFY(!QApplication::activeModalWidget());
        // Each of the two waiting loads went out once with the new token: not dropped, not merged
        // into one, and not repeated again.
        QCOMPARE(loadsWith(*liveToken), 2); // each repeated once
        // The new token is also written to the store, so later calls and the next start use it.
        QCOMPARE(f->store->tokenText(), QString::fromUtf8(*liveToken));
        QCOMPARE(grid()->rowCount(), 20);
        QCOMPARE(selectedIds(), selection);

        // An Update SAP that meets it is sent again with the same body.
        const QByteArray firstToken = *liveToken;
        liveToken = "revoked-again";
        QVERIFY(updateSapWith(QStringLiteral("4711")));
        QVERIFY(signInAgain(QStringLiteral("right")));
        // The handler refuses before it records, so of the two update requests only the repeated
        // one is in `updates`. The raw request list below holds both.
        QTRY_COMPARE(updates.size(), 1); // the refused one is not recorded
        QList<RecordedRequest> sent;
        for (const RecordedRequest &r : f->server->requests())
            if (r.path.endsWith(QLatin1String("/update/sap_num/")))
                sent << r;
        QCOMPARE(sent.size(), 2);
        // Equal bodies mean that the repeat carries the same ids and the same number, without
        // asking the user for them again.
        QCOMPARE(sent[0].body, sent[1].body);
        QCOMPARE(sent[1].header("authorization"), "Bearer " + *liveToken);
        QVERIFY(*liveToken != firstToken);
        QVERIFY(settle());
    }

    // The ways out of the sign-in-again dialog. Esc and the close control are
    // "not now": the waiting call ends with an error and the work stays.
    // "Sign out" asks first while something is selected.
    void signInAgainAnswers_data()
    {
        // The answer names the way out of the dialog and is split by the if chain in the test. The
        // last column tells whether the app ends on the login page or stays where it was.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("withSelection");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("Esc") << "esc" << true << false;
        QTest::newRow("close control") << "close" << true << false;
        QTest::newRow("sign out, nothing selected") << "sign out" << false << true;
        QTest::newRow("sign out with a selection, stay") << "sign out, stay" << true << false;
        QTest::newRow("sign out with a selection, confirmed") << "sign out, yes" << true << true;
        QTest::newRow("Esc while its sign-in runs") << "esc while signing in" << true << false;
    }

    void signInAgainAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, withSelection);
        QFETCH(bool, signsOut);
        if (withSelection)
            tick(2);
        // Selection and stored token are noted before the refusal; staying signed in must leave
        // both untouched.
        const QList<qint64> selection = selectedIds();
        const QString tokenBefore = f->store->tokenText();
        liveToken = "revoked";
        QVERIFY(reloadWithF5());
        QDialog *dialog = waitForModal(QStringLiteral("signInAgainDialog"));
        QVERIFY(dialog);
        auto *signOut
            = dialog->findChild<QPushButton *>(QStringLiteral("signInAgainSignOutButton"));
        if (answer == QLatin1String("esc")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (answer == QLatin1String("close")) {
            dialog->close();
        } else if (answer == QLatin1String("sign out")) {
            QTest::mouseClick(signOut, Qt::LeftButton);
        } else if (answer.startsWith(QLatin1String("sign out, "))) {
            QTest::mouseClick(signOut, Qt::LeftButton);
            QDialog *question = waitForModal(QStringLiteral("signOutUnsavedDialog"));
            QVERIFY(question);
            if (answer.endsWith(QLatin1String("yes"))) {
                QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("yesButton")),
                    Qt::LeftButton);
            } else {
                // Dismissing the question returns to the sign-in dialog, which is still open
                // beneath it. A second Esc then answers that one with "not now".
                QTest::keyClick(question, Qt::Key_Escape); // stays, as "Stay" does
                QTRY_VERIFY(!question->isVisible());
                QVERIFY(dialog->isVisible());
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        } else {
            // The answer to its own sign-in comes after Esc: it is not stored.
            holdSignIns = true;
            dialog->findChild<QLineEdit *>(QStringLiteral("signInAgainPasswordBox"))
                ->setText(QStringLiteral("right"));
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QStringLiteral("signInAgainSignInButton")),
                Qt::LeftButton);
            // Esc may only be pressed once the sign-in request is waiting at the server. Earlier,
            // there would be no answer left to arrive late.
            QTRY_COMPARE(f->server->heldCount(), 1);
            QTest::keyClick(dialog, Qt::Key_Escape);
        }

        if (signsOut) {
            // Signing out replaces the whole stack with the login page. The call that was waiting
            // ends quietly: no veil stays and no error dialog opens over the login page.
            QTRY_COMPARE(app->router().topLevelStack(), QStringList {Routes::login});
            QVERIFY(!app->overlay().isShown());
            QVERIFY(!waitForModal(QStringLiteral("errorMessageDialog"), false, 300));
            return;
        }
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        const QString shown = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
        // Staying gives the waiting call an ordinary error, so the user learns why the list was
        // not reloaded.
        QVERIFY2(shown.startsWith(QLatin1String("Not signed in")), qPrintable(shown));
        pressOk(error);
        // Applies to the row that pressed Esc during its sign-in. The late answer is a valid one
        // with the token "late", and the comparison with tokenBefore shows that it was thrown
        // away.
        if (f->server->heldCount() > 0) {
            f->server->answerHeld(
                0, CannedReply::json("{\"data\": " + user + ", \"token\": \"late\"}"));
            QTest::qWait(200);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(app->router().topLevelStack(), QStringList {Routes::mainWrapper});
        QCOMPARE(selectedIds(), selection);
        QCOMPARE(f->store->tokenText(), tokenBefore);

        // The next call that meets the refusal asks again.
        QVERIFY(reloadWithF5());
        QDialog *again = waitForModal(QStringLiteral("signInAgainDialog"));
        QVERIFY(again);
        QTest::keyClick(again, Qt::Key_Escape);
        QDialog *last = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(last);
        pressOk(last);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // F5 in the grid, as a user back in the window after a dialog would press it.
    bool reloadWithF5()
    {
        // Focus and key handling depend on the window being active, which it may not be after a
        // dialog has closed. The helper returns when the key is sent and not when the load is
        // done; false means the window did not become active.
        app->window().activateWindow();
        if (!QTest::qWaitForWindowActive(&app->window()))
            return false;
        auto *view = find<QTableView>(QStringLiteral("goodsIssueGrid"));
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F5);
        return true;
    }

    // Every cell of the sums table, row by row.
    QStringList sumsShown() const
    {
        QStringList cells;
        QAbstractItemModel *sums = find<QTableView>(QStringLiteral("selectedItemTable"))->model();
        for (int row = 0; row < sums->rowCount(); ++row)
            for (int column = 0; column < sums->columnCount(); ++column)
                cells << sums->index(row, column).data().toString();
        return cells;
    }

    void networkFaultsLoseNothing_data()
    {
        // "refused" is produced by closing the server's port, the other faults by the reply
        // column. The message is a part of the text to expect; an empty one accepts whatever is
        // shown, as long as something is.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<CannedReply>("reply");
        QTest::addColumn<QString>("message");
        // A default reply fills the column for the refused connection, where no request reaches
        // the handler.
        const CannedReply none;
        QTest::newRow("connection refused") << "refused" << none << "refused";
        QTest::newRow("reset mid-body") << "" << CannedReply::resetMidBody() << "";
        QTest::newRow("truncated JSON")
            << "" << CannedReply::json("{\"data\": [{\"id\": 1, \"refer") << "malformed";
        QTest::newRow("not JSON under a JSON type")
            << "" << CannedReply::json("<html>Gateway</html>") << "malformed";
        QTest::newRow("500 plain") << "" << CannedReply::text("oops", 500, "Internal Server Error")
                                   << "Error Code 500: Internal Server Error";
        QTest::newRow("503 with a message")
            << "" << CannedReply::json(R"({"message": "Down for baking"})", 503, "Unavailable")
            << "Down for baking";
        // A 401 asks for the password again instead: expiredSignInKeepsTheWork.
        QTest::newRow("never answers") << "" << CannedReply::silent() << "Connection timed out";
        // The document is sound JSON but gives sap_number as a string. The error has to name the
        // field, so that the fault can be found in the server's data.
        QTest::newRow("wrong shape")
            << "" << CannedReply::json(R"({"data": [{"id": 1, "reference": "GI-1", "transdate":
                   "2024-03-07T14:05:00", "sap_number": "4711", "issue_row": []}],
                   "pagination": {"total": 1, "pages": 1, "current_page": 1}})")
            << "sap_number";
    }

    void networkFaultsLoseNothing()
    {
        QFETCH(QString, fault);
        QFETCH(CannedReply, reply);
        QFETCH(QString, message);
        tick(0);
        tick(2);
        const QList<qint64> selection = selectedIds();
        const QStringList sums = sumsShown();
        // Guards the later comparison: two empty tables would be equal and prove nothing.
        QVERIFY(!sums.isEmpty());

        if (fault == QLatin1String("refused"))
            f->server->stopListening();
        else
            loadFault = reply;
        QVERIFY(reloadWithF5());
        // The silent server is the slowest case, as the dialog comes only after the four-second
        // time-out; 15000 ms leaves room for that.
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"), false, 15000);
        QVERIFY(error);
        const QString shown = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
        QVERIFY2(
            !shown.isEmpty() && shown.contains(message, Qt::CaseInsensitive), qPrintable(shown));
        // The veil must be gone when the error shows, or the window would stay blocked after the
        // dialog is closed.
        QVERIFY(!app->overlay().isShown());
        QTest::keyClick(error, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(selectedIds(), selection);
        QCOMPARE(sumsShown(), sums);
        // The rows of the last good load are still on screen; a failed reload does not empty the
        // grid.
        QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-1"));

        // The next good answer works and the selection is still there.
        loadFault.reset();
        if (fault == QLatin1String("refused"))
            QVERIFY(f->server->resumeListening());
        QVERIFY(reloadWithF5());
        QVERIFY(settle());
        // Polls for success because settle() can already hold before the reload has begun, while
        // the state is still that of the failed call.
        QTRY_COMPARE(tab()->fetchBloc().state().status, FetchingStatus::success);
        QCOMPARE(grid()->rowCount(), 20);
        QCOMPARE(selectedIds(), selection);
        QCOMPARE(sumsShown(), sums);
    }

    void pageSizeGoesBackToTheFirstPage()
    {
        // Moves to the third page first, so that the return to the first one is a real change.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("nextPageButton")), Qt::LeftButton);
        QVERIFY(settle());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("nextPageButton")), Qt::LeftButton);
        QVERIFY(settle());
        auto *sizes = find<QComboBox>(QStringLiteral("rowsPerPageBox"));
        f->server->clearRequests();
        // Setting the index in code does not emit activated(), which QComboBox reserves for a
        // user's choice, so the test emits it itself. Index 1 is 50 rows a page.
        sizes->setCurrentIndex(1);
        Q_EMIT sizes->activated(1);
        QVERIFY(settle());
        // One load of the first page in the new size.
        QCOMPARE(f->server->requests().size(), 1);
        // No page is named, which means the first one. The exact count above also rules out a load
        // of the old page in the new size.
        QCOMPARE(f->server->requests()[0].rawQuery,
            QByteArray("is_for_sap=True&from_date=&to_date=&branch=MAIN&size=50"));
        QCOMPARE(find<GridPager>(QStringLiteral("pager"))->currentPage(), 0);
        QCOMPARE(grid()->rowCount(), 45);
    }

    void pageCount_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("pages");
        // An empty list still has one page, so the pager has something to highlight. A negative
        // total is treated in the same way.
        QTest::newRow("none") << qint64(0) << 1;
        // 40 divides evenly into two pages of 20, and 41 needs a third for its last row.
        QTest::newRow("40") << qint64(40) << 2;
        QTest::newRow("41") << qint64(41) << 3;
        QTest::newRow("45") << qint64(45) << 3;
        QTest::newRow("negative") << qint64(-5) << 1;
        // The count is held at the largest int. At this total, rounding up by adding 19 before the
        // division would overflow qint64, so the method has to round in another way.
        QTest::newRow("largest total")
            << std::numeric_limits<qint64>::max() << std::numeric_limits<int>::max();
        // This total needs one page more than int can hold, the smallest case in which the limit
        // applies.
        QTest::newRow("just past int pages")
            << qint64(std::numeric_limits<int>::max()) * 20 + 1 << std::numeric_limits<int>::max();
    }

    void pageCount()
    {
        QFETCH(qint64, total);
        QFETCH(int, pages);
        QCOMPARE(GridPager::pageCount(total, 20), pages);
    }

    void selectAll()
    {
        // The box has three states that follow from the page on screen: none of its issues
        // selected, some, or all. A click on the mixed state completes the page, and a click on
        // the full state clears it.
        auto *box = find<QCheckBox>(QStringLiteral("selectAllCheckBox"));
        QCOMPARE(box->checkState(), Qt::Unchecked);
        box->click();
        QCOMPARE(tab()->selectedHeaders().size(), 20);
        QCOMPARE(box->checkState(), Qt::Checked);
        QVERIFY(ticked(19));
        box->click();
        QVERIFY(tab()->selectedHeaders().isEmpty());
        QVERIFY(!ticked(0));

        tick(0);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        box->click(); // mixed: the rest of the page joins
        QCOMPARE(tab()->selectedHeaders().size(), 20);
        QCOMPARE(box->checkState(), Qt::Checked);
        box->click();
        QVERIFY(tab()->selectedHeaders().isEmpty());

        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
        QVERIFY(settle());
        box->click();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton1")), Qt::LeftButton);
        QVERIFY(settle());
        QCOMPARE(box->checkState(), Qt::Unchecked); // twenty selected elsewhere
        tick(0);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        box->click();
        // Twenty from page 2 and twenty from page 1. The one ticked by hand is not added twice.
        QCOMPARE(tab()->selectedHeaders().size(), 40);
        QCOMPARE(box->checkState(), Qt::Checked);
        box->click(); // clears this page only
        QCOMPARE(tab()->selectedHeaders().size(), 20);
        // What remains is page 2, beginning with issue 21, so clearing went by the ids on screen
        // and not by position in the selection.
        QCOMPARE(tab()->selectedHeaders().first().id, 21);
    }

    // Declared among the private slots so that Qt Test finds and runs them; their bodies stand
    // below the class. A _data slot must keep the name of its test for the two to be paired.
    void pagingShowsEveryIssue_data();
    void pagingShowsEveryIssue();
    void keyboardAlone();
    void selectionSaysWhatItIs();
    void sumsThatNeedTheUsersEye();
    void sortArrowsTellTheTruth();
    void hugeTextsAreShownShortened();
    void datePickerTakesTheHighlightedDay();
    void fitsTheScreensOfficesHave_data();
    void fitsTheScreensOfficesHave();

    void sapNumberInput()
    {
        QStringList submitted;
        // Built directly with a callback that collects what is submitted, so no issue has to be
        // selected and no request is sent. show() returns at once, which lets the test type into
        // the dialog.
        SAPNumberDialog dialog(&app->window(), QStringLiteral("Are you sure you want to proceed?"),
            QString(), [&](const QString &text) { submitted << text; });
        dialog.show();
        auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("sapNumberBox"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("sapNumberError"));
        QCOMPARE(error->text(), QStringLiteral("SAP Number is required"));
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(box, QStringLiteral("abc"));
        QCOMPARE(box->text(), QString());
        // Unwanted characters are dropped one by one while the rest of the entry stays, so "12a3"
        // leaves 123.
        QTest::keyClicks(box, QStringLiteral("12a3"));
        QCOMPARE(box->text(), QStringLiteral("123"));
        QVERIFY(ok->isEnabled() && error->text().isEmpty());
        box->clear();
        // Pasted text goes through the same sieve as typed text: of "SAP 47-11" the digits 4711
        // remain.
        QApplication::clipboard()->setText(QStringLiteral("SAP 47-11"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("4711"));
        QTest::keyClick(box, Qt::Key_End);
        // Four steps back remove the four digits of 4711, and the empty box disables OK again.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        // SAP document numbers start at 1.
        QTest::keyClicks(box, QStringLiteral("000"));
        QVERIFY(!ok->isEnabled());
        QCOMPARE(error->text(), QStringLiteral("SAP document numbers start at 1."));
        // Return must not get round the disabled button: zeros alone are not a number that starts
        // at 1.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(submitted.isEmpty());
        box->clear();
        QTest::keyClicks(box, QStringLiteral("04711"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // A leading zero does not make the entry invalid. The callback gets the text as typed, so
        // turning it into a number is left to the receiver.
        QCOMPARE(submitted, QStringList {"04711"});
    }

    void filters()
    {
        // The badge counts the filters that are set. Here that is the branch alone; with a start
        // date it becomes 2, and after Clear it is 0.
        QCOMPARE(find<QLabel>(QStringLiteral("filterBadge"))->text(), QStringLiteral("1"));
        QCOMPARE(find<QLabel>(QStringLiteral("filterSummary"))->text(),
            QStringLiteral("Start Date: '', End Date: '', Branch: 'MAIN'"));
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        auto *start = find<QLineEdit>(QStringLiteral("startDateBox"));
        QVERIFY(start->isVisible());
        QVERIFY(!start->actions().first()->isEnabled()); // nothing to clear yet
        QTest::keyClick(start, Qt::Key_Space);
        QDialog *picker = waitForModal(QStringLiteral("datePicker"));
        QVERIFY(picker);
        auto *calendar = picker->findChild<QCalendarWidget *>();
        // Selecting a date in code does not emit clicked(), so the signal is sent by hand, as a
        // mouse click on the day would do.
        calendar->setSelectedDate(QDate(2024, 3, 7));
        Q_EMIT calendar->clicked(QDate(2024, 3, 7));
        QTest::mouseClick(
            picker->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_COMPARE(start->text(), QStringLiteral("03/07/2024"));
        // The badge already counts the date chosen in the open panel, although nothing has been
        // loaded with it.
        QCOMPARE(find<QLabel>(QStringLiteral("filterBadge"))->text(), QStringLiteral("2"));

        // Closed with Esc, the choice is dropped: the bar, the next page and
        // F5 keep to the filters of the list on screen.
        QTest::keyClick(start, Qt::Key_Escape);
        QTRY_VERIFY(!start->isVisible());
        QCOMPARE(find<QLabel>(QStringLiteral("filterBadge"))->text(), QStringLiteral("1"));
        QCOMPARE(find<QLabel>(QStringLiteral("filterSummary"))->text(),
            QStringLiteral("Start Date: '', End Date: '', Branch: 'MAIN'"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
        QVERIFY(settle());
        QCOMPARE(lastQuery(),
            QByteArray("is_for_sap=True&from_date=&to_date=&branch=MAIN&size=20&page=2"));
        QVERIFY(reloadWithF5());
        QVERIFY(settle());
        QVERIFY(lastQuery().startsWith("is_for_sap=True&from_date=&to_date=&branch=MAIN"));
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        QCOMPARE(start->text(), QString()); // opens on the filters in force
        QTest::keyClick(start, Qt::Key_Space);
        picker = waitForModal(QStringLiteral("datePicker"));
        QVERIFY(picker);
        // OK is pressed without touching the calendar, and the date dropped with the panel comes
        // back: the picker keeps its last date separately from the filters.
        QTest::mouseClick(
            picker->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_COMPARE(start->text(), QStringLiteral("03/07/2024"));

        QTest::mouseClick(find<QPushButton>(QStringLiteral("clearButton")), Qt::LeftButton);
        QVERIFY(settle());
        QCOMPARE(find<QLabel>(QStringLiteral("filterBadge"))->text(), QStringLiteral("0"));
        QCOMPARE(find<QLabel>(QStringLiteral("filterSummary"))->text(),
            QStringLiteral("Start Date: '', End Date: '', Branch: ''"));
        // Clear sends a query without dates or branch at all, unlike Show Result, which sends the
        // empty names along.
        QCOMPARE(f->server->requests().last().rawQuery, QByteArray("is_for_sap=True&size=20"));

        // The picker remembers the date chosen before "Clear".
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        QTest::keyClick(start, Qt::Key_Space);
        picker = waitForModal(QStringLiteral("datePicker"));
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QCalendarWidget *>()->selectedDate(), QDate(2024, 3, 7));
    }

    void branchDialogAsksPerKeystroke()
    {
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        // Forgets the earlier loads so that the counts below cover the branch dialog's calls
        // alone.
        f->server->clearRequests();
        QTest::keyClick(find<QLineEdit>(QStringLiteral("branchBox")), Qt::Key_Space);
        QVERIFY(waitForModal(QStringLiteral("branchSelectionDialog")));
        // Opening the dialog asks once without a search text. Two keystrokes make three calls, and
        // emptying the box makes the fourth.
        QVERIFY(f->server->waitForRequests(1));
        auto *search = QApplication::activeModalWidget()->findChild<QLineEdit *>(
            QStringLiteral("branchSearchBox"));
        QTest::keyClicks(search, QStringLiteral("NO"));
        QVERIFY(f->server->waitForRequests(3));
        search->clear();
        QVERIFY(f->server->waitForRequests(4));
        QStringList queries;
        for (const auto &r : f->server->requests())
            queries << QString::fromUtf8(r.rawQuery);
        // One call per keystroke; calls on several connections may arrive in any order.
        queries.sort();
        // The two empty queries are the one from opening and the one from clearing the box. No
        // call was skipped or joined with another.
        QCOMPARE(queries, (QStringList {"", "", "q=N", "q=NO"}));
        auto *list = QApplication::activeModalWidget()->findChild<QListWidget *>(
            QStringLiteral("branchList"));
        QTRY_COMPARE(list->count(), 2);
        // Item 1 is NORTH, the second branch of the canned answer. Activating it stands for a
        // double click or Enter on the entry.
        Q_EMIT list->itemActivated(list->item(1));
        QTRY_COMPARE(find<QLineEdit>(QStringLiteral("branchBox"))->text(), QStringLiteral("NORTH"));
    }

    void searchTextReachesTheServerExactly()
    {
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        QTest::keyClick(find<QLineEdit>(QStringLiteral("branchBox")), Qt::Key_Space);
        QVERIFY(waitForModal(QStringLiteral("branchSelectionDialog")));
        auto *search = QApplication::activeModalWidget()->findChild<QLineEdit *>(
            QStringLiteral("branchSearchBox"));
        // The text mixes characters with a meaning of their own in a query (& = + # %) with a
        // space and letters outside ASCII. If one were left unencoded, the value would be cut,
        // split or changed on its way.
        const QString typed = QStringLiteral("A&B=C+D#E%F G ñ 北");
        // The calls go on several connections and may arrive in any order.
        const auto searchFor = [this](const QString &text) -> std::optional<RecordedRequest> {
            for (const RecordedRequest &request : f->server->requests()) {
                if (!request.query.isEmpty() && request.query.first().second == text)
                    return request;
            }
            return std::nullopt;
        };
        search->setText(typed);
        QTRY_VERIFY(searchFor(typed));
        const RecordedRequest request = *searchFor(typed);
        // A single pair shows that the & and = in the text did not split it into several
        // parameters.
        QCOMPARE(request.query.size(), 1);
        QCOMPARE(request.query.first().first, QStringLiteral("q"));
        // '+' is sent encoded, so no server can read it as a space.
        QVERIFY2(request.rawQuery.contains("%2B") && !request.rawQuery.contains('+'),
            request.rawQuery.constData());

        // A megabyte pasted by mistake is cut to what a branch code could be.
        QApplication::clipboard()->setText(QString(1 << 20, u'x'));
        search->selectAll();
        search->paste();
        // The cut to 100 characters happens in the box itself, so the text the user sees is the
        // text that is searched for.
        QCOMPARE(search->text(), QString(100, u'x'));
        QTRY_VERIFY(searchFor(search->text()));
    }

    void sapNumbersTooLargeAreRefusedReadably_data()
    {
        QTest::addColumn<QString>("entered");
        // The largest qint64 has 19 digits, so 30 of them cannot fit. The dialog itself accepts
        // them, since they are all digits; the refusal comes after OK.
        QTest::newRow("30 digits") << QString(30, u'7');
        QTest::newRow("10,000 pasted digits") << QString(10000, u'9');
    }

    void sapNumbersTooLargeAreRefusedReadably()
    {
        QFETCH(QString, entered);
        tick(0);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
        QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        QVERIFY(dialog);
        QApplication::clipboard()->setText(entered);
        dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox"))->paste();
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        const QString text = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
        // The length limit makes sure that the message does not repeat the 10,000 digits back to
        // the user.
        QVERIFY2(text.contains(QLatin1String("too large")) && text.size() < 80, qPrintable(text));
        // The refusal happens in the client: nothing was sent, and the issue is still selected for
        // another try.
        QVERIFY(updates.isEmpty());
        QCOMPARE(selectedIds(), QList<qint64> {1});
    }

    void sortingKeepsRowsWithTheirIssues()
    {
        auto *view = find<QTableView>(QStringLiteral("goodsIssueGrid"));
        view->sortByColumn(1, Qt::DescendingOrder); // "GI-9" sorts before "GI-20" as text
        QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-9"));
        // Row 0 is now issue 9. A tick that used the row number on the unsorted page would have
        // selected issue 1.
        tick(0);
        QCOMPARE(selectedIds(), QList<qint64> {9});

        // The details button of a sorted row opens that issue's rows.
        view->setCurrentIndex(grid()->index(0, 4));
        QTest::keyClick(view, Qt::Key_Return);
        QDialog *details = waitForModal(QStringLiteral("goodsIssueDetailsDialog"));
        QVERIFY(details);
        // The title turns the 14:05 sent by the server into a 12-hour time, 02:05 PM.
        QCOMPARE(details->windowTitle(), QStringLiteral("Goods issue GI-9 of 03/07/2024 02:05 PM"));
        QAbstractItemModel *rows
            = details->findChild<QTableView *>(QStringLiteral("issueRowTable"))->model();
        QCOMPARE(rows->rowCount(), 1);
        // Issue 9 has the YEAST row, whereas issue 1, first on the unsorted page, would show FLOUR
        // and SUGAR.
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("YEAST"));
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("1.00"));
        QTest::mouseClick(
            details->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    void multiColumnSort()
    {
        QStandardItemModel model(4, 2);
        const QList<std::pair<QString, int>> rows {{"B", 2}, {"A", 2}, {"B", 1}, {"A", 1}};
        for (int r = 0; r < rows.size(); ++r) {
            // The proxy compares the sort value role, so the test model fills that role alone and
            // leaves the display text empty.
            model.setData(model.index(r, 0), rows[r].first, GridRoles::sortValue);
            model.setData(model.index(r, 1), rows[r].second, GridRoles::sortValue);
        }
        MultiColumnSortProxy proxy;
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::AscendingOrder);
        // The column sorted last leads, and the earlier one decides ties. Numbers descending gives
        // the 2s and then the 1s; within each, the letters stay ascending from the first sort: A2,
        // B2, A1, B1.
        proxy.sort(1, Qt::DescendingOrder); // by number, then by letter
        QStringList order;
        for (int r = 0; r < 4; ++r)
            order << proxy.index(r, 0).data(GridRoles::sortValue).toString()
                    + proxy.index(r, 1).data(GridRoles::sortValue).toString();
        QCOMPARE(order, (QStringList {"A2", "B2", "A1", "B1"}));
    }

    void refusedSapNumbersSendNothing()
    {
        tick(0);
        tick(1);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
        QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        // Twenty nines exceed the 19 digits of the largest qint64, so the number is refused before
        // a request is made.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")),
            QStringLiteral("99999999999999999999"));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        QVERIFY(error->findChild<QLabel *>(QStringLiteral("dialogContent"))
                    ->text()
                    .contains(QLatin1String("too large")));
        QVERIFY(updates.isEmpty());
        // The error has to be closed first, since an open modal dialog would block the next click
        // on the button.
        error->close();

        // A refused update keeps the selection and its sums.
        f->server->setHandler([](const RecordedRequest &) {
            return CannedReply::json(
                R"({"message": "SAP number already used"})", 400, "Bad Request");
        });
        QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
        dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        QTest::keyClicks(
            dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")), QStringLiteral("4711"));
        QTest::mouseClick(
            dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        QCOMPARE(error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
            QStringLiteral("SAP number already used"));
        QCOMPARE(selectedIds(), (QList<qint64> {1, 2}));
        // Two lines, FLOUR and SUGAR, are still listed, so the refused update left the sums as
        // they were.
        QCOMPARE(find<QTableView>(QStringLiteral("selectedItemTable"))->model()->rowCount(), 2);
    }

    void branchDialogShowsOnlyTheNewestAnswer()
    {
        // Every request is held, so the test decides in which order the answers arrive.
        f->server->setHandler([](const RecordedRequest &) { return CannedReply::held(); });
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        QTest::keyClick(find<QLineEdit>(QStringLiteral("branchBox")), Qt::Key_Space);
        QVERIFY(waitForModal(QStringLiteral("branchSelectionDialog")));
        QWidget *dialog = QApplication::activeModalWidget();
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("branchList"));
        QTest::keyClicks(
            dialog->findChild<QLineEdit *>(QStringLiteral("branchSearchBox")), QStringLiteral("N"));
        // Two calls are waiting: the one from opening the dialog and the one for "N".
        QTRY_VERIFY(f->server->heldCount() >= 2);
        // The newest search ("N") answers first, then an older one arrives late;
        // the calls may have reached the server in either order.
        int newest = 0;
        // The position in the queue does not say which call is the newer, so the search text is
        // looked for. The wait above makes sure that there is such a call.
        while (!f->server->heldRequest(newest).rawQuery.contains("N"))
            ++newest;
        f->server->answerHeld(
            newest, CannedReply::json(R"({"data": [{"id": 2, "code": "NORTH"}]})"));
        QTRY_COMPARE(list->count(), 1);
        // The answered call has left the queue, so index 0 is now the older one. Its two branches
        // must not replace the single NORTH of the newer search.
        f->server->answerHeld(0,
            CannedReply::json(
                R"({"data": [{"id": 1, "code": "MAIN"}, {"id": 2, "code": "NORTH"}]})"));
        QTest::qWait(100);
        QCOMPARE(list->count(), 1);
        // The older call is accounted for as well: its late answer leaves no veil behind.
        QVERIFY(!app->overlay().isShown());

        // A malformed answer to the newest search shows the reader's words and keeps the list.
        QTest::keyClicks(
            dialog->findChild<QLineEdit *>(QStringLiteral("branchSearchBox")), QStringLiteral("O"));
        QTRY_VERIFY(f->server->heldCount() >= 1);
        // The branch in this answer has an id but no code. The error names the missing field, and
        // NORTH stays in the list.
        f->server->answerHeld(
            f->server->heldCount() - 1, CannedReply::json(R"({"data": [{"id": 3}]})"));
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        QVERIFY(error->findChild<QLabel *>(QStringLiteral("dialogContent"))
                    ->text()
                    .contains(QLatin1String("\"code\" is missing")));
        QCOMPARE(list->count(), 1);
        error->close();
    }

    void valueCellsCopyAndWidthsStay()
    {
        auto *view = find<FrozenColumnsTableView>(QStringLiteral("goodsIssueGrid"));
        const QModelIndex reference = view->model()->index(0, 1);
        QCOMPARE(reference.data(GridRoles::copyText).toString(), QStringLiteral("GI-1"));
        QCOMPARE(
            view->model()->index(0, 2).data().toString(), QStringLiteral("03/07/2024 02:05 PM"));
        // Return on a value cell copies its text, whereas on the details column it opens the
        // dialog.
        view->setCurrentIndex(view->model()->index(0, 2));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("03/07/2024 02:05 PM"));

        view->horizontalHeader()->resizeSection(2, 333);
        tick(1);
        // A look at the other tab keeps this one: grid, widths and selection.
        auto *tabs = find<QTabBar>(QStringLiteral("goodsIssueTabs"));
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        QVERIFY(settle());
        // The same pointer shows that the grid was kept and not rebuilt when the user came back to
        // the tab. The width and the tick would not prove that on their own.
        QCOMPARE(find<QTableView>(QStringLiteral("goodsIssueGrid")), view);
        QCOMPARE(view->horizontalHeader()->sectionSize(2), 333);
        QCOMPARE(selectedIds(), QList<qint64> {2});
    }

    // Column widths, rows per page and the window's size come back at the
    // next start; a kept value that no longer fits is ignored.
    void layoutIsKeptAcrossRuns_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("as left") << "";
        QTest::newRow("column gone, width not a number") << "columns";
        QTest::newRow("screen gone") << "screen";
        QTest::newRow("reset") << "reset";
    }

    void layoutIsKeptAcrossRuns()
    {
        QFETCH(QString, damage);
        // QSettings picks its store by the organisation name. A name of its own keeps this test
        // away from a user's real settings, and clearing it gives a known start.
        QCoreApplication::setOrganizationName(QStringLiteral("velmora-layout-test"));
        QSettings().clear();
        // The column widths also live in memory for the whole process, so a relaunch alone would
        // find them there. NaN marks them as unset, and after the second launch they can then come
        // only from the stored settings.
        auto forgetWidths = [] {
            for (ColumnModel &column : GoodsIssueTableSettings::tableColumns())
                column.width = std::numeric_limits<double>::quiet_NaN();
        };
        forgetWidths();
        tearDownApp();
        QVERIFY(launchApp(QStringLiteral("/"), true));
        QVERIFY(settle());
        find<QTableView>(QStringLiteral("goodsIssueGrid"))
            ->horizontalHeader()
            ->resizeSection(2, 250);
        auto *sizes = find<QComboBox>(QStringLiteral("rowsPerPageBox"));
        sizes->setCurrentIndex(1);
        Q_EMIT sizes->activated(1);
        QVERIFY(settle());
        find<QTableView>(QStringLiteral("goodsIssueGrid"))->sortByColumn(1, Qt::DescendingOrder);
        auto *paneToggle = find<QToolButton>(QStringLiteral("paneToggle"));
        // The button names what a click would do, so "Close navigation" means that the pane is
        // open now. The starting state is noted and not assumed.
        const bool paneWasOpen = paneToggle->text() == QLatin1String("Close navigation");
        paneToggle->click();
        app->window().showNormal();
        app->window().resize(780, 580); // within the offscreen screen, 800 x 600
        // Leaves the window where a second screen might have been. The next start has to bring it
        // back to a visible place.
        if (damage == QLatin1String("screen"))
            app->window().move(40000, 40000);
        if (damage == QLatin1String("reset"))
            app->context().layout->reset();
        // Ends the first run, so what the second launch finds is what this one has stored. The
        // damage below is done between the two.
        tearDownApp();
        forgetWidths();
        // Overwrites each stored width with a word, adds a width for one more key, sets 7 rows a
        // page and gives a sort order with unknown columns. None of these may stop the start or
        // change the defaults.
        if (damage == QLatin1String("columns")) {
            QSettings settings;
            for (const QString &key : settings.allKeys())
                if (key.contains(QLatin1String("columns/goodsIssues/")))
                    settings.setValue(key, QStringLiteral("wide"));
            settings.setValue(QStringLiteral("layout/columns/goodsIssues/6e6f6e65"), 300);
            settings.setValue(QStringLiteral("layout/forSap/rowsPerPage"), 7);
            settings.setValue(
                QStringLiteral("layout/sort/goodsIssues"), QStringLiteral("99:a,x:d"));
        }

        QVERIFY(launchApp(QStringLiteral("/"), true));
        QVERIFY(settle());
        // Size, width and sort are expected back when nothing was damaged and when just the
        // window's place was. The other two rows must show the defaults.
        const bool kept = damage.isEmpty() || damage == QLatin1String("screen");
        QCOMPARE(lastQuery().contains("size=50"), kept);
        const int width = find<QTableView>(QStringLiteral("goodsIssueGrid"))
                              ->horizontalHeader()
                              ->sectionSize(2);
        QVERIFY2(kept ? width == 250 : width != 250, qPrintable(QString::number(width)));
        if (damage.isEmpty())
            QCOMPARE(app->window().size(), QSize(780, 580));
        auto *header = find<QTableView>(QStringLiteral("goodsIssueGrid"))->horizontalHeader();
        QCOMPARE(header->sortIndicatorSection() == 1
                && header->sortIndicatorOrder() == Qt::DescendingOrder,
            kept);
        // The pane has its own setting, which the column damage does not touch. It therefore stays
        // toggled in each case but the reset.
        QCOMPARE(find<QToolButton>(QStringLiteral("paneToggle"))->text()
                == QLatin1String("Close navigation"),
            damage != QLatin1String("reset") ? !paneWasOpen : paneWasOpen);
        // It is enough that some part of the frame lies on the screen; the exact place is left
        // open.
        if (damage == QLatin1String("screen"))
            QVERIFY(app->window().screen()->availableGeometry().intersects(
                app->window().frameGeometry()));
        // Clears the store and the widths in memory, so later tests start with default columns.
        QSettings().clear();
        forgetWidths();
    }

    // After Select All on a page, every issue that matches can follow, in
    // the server's order and once each; Cancel leaves the selection as it was.
    void selectAllThatMatch()
    {
        auto *offer = find<QPushButton>(QStringLiteral("selectAllMatchingButton"));
        // The offer makes sense only when the whole page is selected and more issues match, so it
        // is hidden before the tick and again once all 45 are in.
        QVERIFY(!offer->isVisible());
        find<QCheckBox>(QStringLiteral("selectAllCheckBox"))->click();
        QVERIFY(offer->isVisible());
        QCOMPARE(offer->text(), QStringLiteral("Select all 45 goods issues that match"));

        loadFault = CannedReply::silent();
        offer->click();
        QProgressDialog *progress = nullptr;
        // The assignment stands inside the macro because the condition is tried again and again
        // until the dialog exists.
        QTRY_VERIFY((progress = app->window().findChild<QProgressDialog *>(
                         QStringLiteral("selectAllMatchingProgress"))));
        // The load at launch and the first page of the gathering. Cancel is pressed while that
        // second call is still waiting for its answer.
        QVERIFY(f->server->waitForRequests(2));
        QVERIFY(!app->overlay().isShown()); // the progress is not hidden under the veil
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton); // its Cancel
        QTRY_VERIFY(!app->window().findChild<QProgressDialog *>(
            QStringLiteral("selectAllMatchingProgress")));
        // What was gathered is dropped whole. The twenty of the page were selected before the walk
        // began.
        QCOMPARE(selectedIds().size(), 20);
        QVERIFY(!QApplication::activeModalWidget());

        loadFault.reset();
        QTRY_VERIFY(offer->isVisible());
        offer->click();
        QTRY_COMPARE(selectedIds().size(), 45);
        QList<qint64> expected;
        for (qint64 id = 1; id <= 45; ++id)
            expected << id;
        QCOMPARE(selectedIds(), expected);
        // The walk asks for 1000 a page, so the 45 fit into its first answer and no second page is
        // needed.
        QVERIFY(lastQuery().endsWith("size=1000&page=1"));
        QVERIFY(!offer->isVisible());
        QVERIFY(find<QLabel>(QStringLiteral("selectionSummary"))
                    ->text()
                    .startsWith(QLatin1String("45 goods issues selected")));
        find<QPushButton>(QStringLiteral("clearSelectionButton"))->click();
        QVERIFY(selectedIds().isEmpty());

        // Above the bound it is refused plainly.
        total = 20001;
        QVERIFY(reloadWithF5());
        QVERIFY(settle());
        find<QCheckBox>(QStringLiteral("selectAllCheckBox"))->click();
        offer->click();
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        QVERIFY(error->findChild<QLabel *>(QStringLiteral("dialogContent"))
                    ->text()
                    .startsWith(QLatin1String("20001 goods issues match the filters")));
        QCOMPARE(selectedIds().size(), 20);
    }

    // Select all that match follows the server's page size and notices a
    // list that changes under it: it starts again once, then says so.
    void selectAllThatMatchGathersExactly_data()
    {
        QTest::addColumn<int>("postedPerWalk"); // posted by another clerk during each walk
        QTest::addColumn<int>("walks"); // how many walks post
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("message");
        // 250 issues at 100 a page take three answers of 100, 100 and 50, although 1000 were asked
        // for. Trusting the size asked for would end the walk after the first.
        QTest::newRow("server caps pages at 100") << 0 << 0 << 250 << QString();
        // Issues 10, 11 and 12 vanish after page 1 was read. The total falls from 250 to 247, the
        // walk starts again, and the second one finds the 247 that are left. The three were ticked
        // by hand before and leave the selection too.
        QTest::newRow("issues posted during the first walk") << 3 << 1 << 247 << QString();
        // The second walk reads 100 issues, then 20, 21 and 22 vanish and the total drops to 244.
        // It stops with two pages, 200 issues. Issues 10 to 12, ticked on the page beforehand, are
        // not among them and stay selected, which makes 203.
        QTest::newRow("issues posted during every walk")
            << 3 << 2 << 203 << "The list changed while selecting: 203 of 244 selected. Try again.";
    }

    void selectAllThatMatchGathersExactly()
    {
        QFETCH(int, postedPerWalk);
        QFETCH(int, walks);
        QFETCH(int, selected);
        QFETCH(QString, message);
        total = 250;
        pageCap = 100;
        // The new total and cap reach the client only with a load, and the offer depends on that
        // total.
        QVERIFY(reloadWithF5());
        QVERIFY(settle());
        find<QCheckBox>(QStringLiteral("selectAllCheckBox"))->click();
        // Another clerk posts issues of the first page while the walk reads its second.
        int walksPosted = 0;
        afterLoad = [&](const RecordedRequest &request) {
            const QUrlQuery query(QString::fromUtf8(request.rawQuery));
            // Page 1 at size 1000 marks the start of a walk; the F5 load asks for 20 and does not
            // count. The counter is raised in the last condition, so the first walk posts 10, 11,
            // 12 and the second 20, 21, 22.
            if (query.queryItemValue("page") == QLatin1String("1")
                && query.queryItemValue("size") == QLatin1String("1000") && walksPosted++ < walks)
                for (int i = 0; i < postedPerWalk; ++i)
                    posted.insert(walksPosted * 10 + i);
        };
        find<QPushButton>(QStringLiteral("selectAllMatchingButton"))->click();
        QTRY_VERIFY(!app->window().findChild<QProgressDialog *>(
            QStringLiteral("selectAllMatchingProgress")));
        if (message.isEmpty()) {
            QVERIFY(!waitForModal(QStringLiteral("errorMessageDialog"), false, 200));
        } else {
            QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
            QVERIFY(error);
            QCOMPARE(error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(), message);
            pressOk(error);
        }
        QCOMPARE(selectedIds().size(), selected);
        QVERIFY(find<QLabel>(QStringLiteral("selectionSummary"))
                    ->text()
                    .startsWith(QStringLiteral("%1 goods issues selected").arg(selected)));
        // After a walk that succeeded, no posted issue may be left in the selection. The row with
        // the message is exempt, since it keeps what it had.
        if (message.isEmpty())
            for (qint64 id : selectedIds())
                QVERIFY2(!posted.contains(int(id)), qPrintable(QString::number(id)));
    }

    // "Done" lists what carries a SAP number, asked with is_for_sap=False;
    // an issue without one is never shown there, whatever the server sends.
    void doneTabListsOnlyPosted()
    {
        const CannedReply posted = CannedReply::json(R"({"data": [
            {"id": 9, "reference": "GI-9", "transdate": "2024-03-08T10:00:00", "sap_number": 4711,
             "remarks": "", "issue_row": []},
            {"id": 8, "reference": "GI-8", "transdate": "2024-03-07T10:00:00", "sap_number": null,
             "remarks": "", "issue_row": []}],
            "pagination": {"total": 2, "pages": 1, "current_page": 1}})");
        // Serves as the good answer for the other tab. Its total says 2, but the second issue has
        // a null SAP number and must be filtered out by the client.
        loadFault = posted;
        find<QTabBar>(QStringLiteral("goodsIssueTabs"))->setCurrentIndex(1);
        QTRY_VERIFY(find<QTableView>(QStringLiteral("postedIssuesGrid")));
        auto *done = find<QTableView>(QStringLiteral("postedIssuesGrid"));
        QTRY_COMPARE(done->model()->rowCount(), 1);
        QCOMPARE(done->model()->index(0, 0).data().toString(), QStringLiteral("GI-9"));
        QCOMPARE(done->model()->index(0, 2).data().toString(), QStringLiteral("4711"));
        // The same service is asked with the flag turned round; this is the sole difference that
        // the start of the query shows.
        QVERIFY(lastQuery().startsWith("is_for_sap=False&"));
        QVERIFY(!QApplication::activeModalWidget());

        // Sorted by value through the tab's own proxy: numbers as numbers,
        // dates by instant across years and AM/PM.
        loadFault = CannedReply::json(R"({"data": [
            {"id": 1, "reference": "GI-A", "transdate": "2024-03-08T13:00:00", "sap_number": 10052,
             "remarks": "", "issue_row": []},
            {"id": 2, "reference": "GI-B", "transdate": "2023-12-31T09:00:00", "sap_number": 9988,
             "remarks": "", "issue_row": []},
            {"id": 3, "reference": "GI-C", "transdate": "2024-03-08T01:00:00", "sap_number": 700,
             "remarks": "", "issue_row": []}],
            "pagination": {"total": 3, "pages": 1, "current_page": 1}})");
        app->window().findChild<DoneTab *>()->reload();
        QTRY_COMPARE(done->model()->rowCount(), 3);
        // The view has to use the tab's own proxy, or the sorts below would check some other
        // model's order.
        QCOMPARE(done->model(), &app->window().findChild<DoneTab *>()->proxy());
        // The first four characters are enough to tell the references apart, as in "GI-A".
        const auto column = [done](int index) {
            QStringList shown;
            for (int row = 0; row < done->model()->rowCount(); ++row)
                shown << done->model()->index(row, index).data().toString().left(4);
            return shown;
        };
        done->sortByColumn(2, Qt::AscendingOrder);
        // By value 700, 9988, 10052. Compared as text, 10052 would come first.
        QCOMPARE(column(0), (QStringList {"GI-C", "GI-B", "GI-A"}));
        done->sortByColumn(1, Qt::AscendingOrder);
        // By instant, the last day of 2023 comes first and 01:00 before 13:00. Compared as the
        // text on screen, the month 12 would put the 2023 issue last.
        QCOMPARE(column(0), (QStringList {"GI-B", "GI-C", "GI-A"}));
        done->sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(column(0), (QStringList {"GI-A", "GI-C", "GI-B"}));
    }
};

void TestForSapTab::pagingShowsEveryIssue_data()
{
    QTest::addColumn<QString>("reload");
    QTest::addColumn<int>("page"); // highlighted afterwards
    QTest::addColumn<QString>("first"); // first reference on screen
    QTest::addColumn<int>("rows");
    // 120 issues at 50 a page make three pages, the last holding 101 to 120. This row reloads
    // nothing and sets the picture that F5 and an update must keep.
    QTest::newRow("page button") << "none" << 3 << "GI-101" << 20;
    QTest::newRow("F5") << "f5" << 3 << "GI-101" << 20;
    // Show Result and Clear put a filter in force, so they begin at page 1, still with 50 rows.
    QTest::newRow("Show Result") << "show" << 1 << "GI-1" << 50;
    QTest::newRow("Clear") << "clear" << 1 << "GI-1" << 50;
    QTest::newRow("Update SAP") << "update" << 3 << "GI-101" << 20;
    // The update takes all twenty issues of page 3 off the list. With 100 left there are two
    // pages, so the tab has to move to page 2, which starts at GI-51.
    QTest::newRow("Update SAP empties the page") << "update-emptied" << 2 << "GI-51" << 50;
}

// With 50 rows a page, every kind of reload asks for 50 and shows the page
// the pager highlights, so no issue is ever out of reach.
void TestForSapTab::pagingShowsEveryIssue()
{
    QFETCH(QString, reload);
    QFETCH(int, page);
    QFETCH(QString, first);
    QFETCH(int, rows);
    total = 120;
    auto *sizes = find<QComboBox>(QStringLiteral("rowsPerPageBox"));
    sizes->setCurrentIndex(1);
    Q_EMIT sizes->activated(1);
    QVERIFY(settle());
    QCOMPARE(grid()->rowCount(), 50);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("lastPageButton")), Qt::LeftButton);
    QVERIFY(settle());
    QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-101"));
    auto *view = find<QTableView>(QStringLiteral("goodsIssueGrid"));
    // Scrolls away from the top on purpose, so that the scroll position of 0 at the end shows a
    // real return.
    view->scrollToBottom();
    const int before = f->server->requests().size();

    if (reload == QLatin1String("f5")) {
        QVERIFY(reloadWithF5());
    } else if (reload == QLatin1String("show") || reload == QLatin1String("clear")) {
        find<QToolButton>(QStringLiteral("filterButton"))->click();
        QTest::mouseClick(
            find<QPushButton>(reload == QLatin1String("show") ? QStringLiteral("showResultButton")
                                                              : QStringLiteral("clearButton")),
            Qt::LeftButton);
    } else if (reload.startsWith(QLatin1String("update"))) {
        if (reload == QLatin1String("update-emptied"))
            totalAfterUpdate = 100; // every issue of page 3 was posted
        QVERIFY(find<QCheckBox>(QStringLiteral("selectAllCheckBox"))->isEnabled());
        find<QCheckBox>(QStringLiteral("selectAllCheckBox"))->click();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
        QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        QVERIFY(dialog);
        QTest::keyClicks(
            dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")), QStringLiteral("7"));
        // Return in the number box confirms the dialog just as a click on OK does.
        QTest::keyClick(
            dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")), Qt::Key_Return);
        QTRY_COMPARE(updates.size(), 1);
    }
    // The row without a reload sends nothing, so waiting for a request there would fail.
    if (reload != QLatin1String("none"))
        QVERIFY(f->server->waitForRequests(before + 1));
    QVERIFY(settle());
    QTRY_COMPARE(tab()->fetchBloc().state().status, FetchingStatus::success);

    // Looks at each list load since the reload and not just at the last, so an extra one in the
    // old size would be caught as well. Updates are skipped, as their path differs.
    for (int i = before; i < f->server->requests().size(); ++i)
        if (f->server->requests()[i].path.endsWith(QLatin1String("/get_for_sap/")))
            QVERIFY2(f->server->requests()[i].rawQuery.contains("size=50"),
                f->server->requests()[i].rawQuery.constData());
    QCOMPARE(grid()->rowCount(), rows);
    QCOMPARE(grid()->index(0, 1).data().toString(), first);
    // The buttons are named from 1 and the pager counts from 0. Both are checked, so that the
    // highlight and the inner state cannot drift apart.
    auto *highlighted = find<QPushButton>(QStringLiteral("pageButton%1").arg(page));
    QVERIFY(highlighted && highlighted->isChecked());
    QCOMPARE(find<GridPager>(QStringLiteral("pager"))->currentPage(), page - 1);
    if (reload != QLatin1String("none"))
        QCOMPARE(view->verticalScrollBar()->value(), 0); // a new page starts at its top
}

void TestForSapTab::keyboardAlone()
{
    // The focus checks below mean something only in an active window; without it, focusWidget()
    // may be null.
    app->window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app->window()));
    auto *view = find<QTableView>(QStringLiteral("goodsIssueGrid"));
    view->setFocus();
    // Space ticks the row whichever cell is current.
    view->setCurrentIndex(grid()->index(1, 2));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(selectedIds(), QList<qint64> {2});

    // Ctrl with Page Down and Page Up turns the server's pages, not just the view. The first
    // reference shows that new rows were loaded.
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY(settle());
    QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-21"));
    QVERIFY(find<QPushButton>(QStringLiteral("pageButton2"))->isChecked());
    QTest::keyClick(view, Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY(settle());
    QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-1"));

    // A click on the pager leaves the keyboard in the grid.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton2")), Qt::LeftButton);
    QVERIFY(settle());
    QCOMPARE(QApplication::focusWidget(), view);

    // Tab leaves the grid for the next control.
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != view);
    // Landing on a child of the grid would still count as being inside it, so descendants are
    // ruled out too.
    QVERIFY(!view->isAncestorOf(QApplication::focusWidget()));
    auto *sums = find<QTableView>(QStringLiteral("selectedItemTable"));
    sums->setFocus();
    QTest::keyClick(sums, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != sums);
}

void TestForSapTab::selectionSaysWhatItIs()
{
    auto *summary = find<QLabel>(QStringLiteral("selectionSummary"));
    QCOMPARE(summary->text(), QStringLiteral("No goods issues selected"));
    tick(0);
    // The count of issues and the count of lines differ: issue 1 alone gives FLOUR and SUGAR.
    // Issue 2 adds to FLOUR, and issue 3 brings YEAST, hence three lines for three issues.
    QCOMPARE(summary->text(), QStringLiteral("1 goods issue selected · 2 lines"));
    tick(1);
    tick(2);
    QCOMPARE(summary->text(), QStringLiteral("3 goods issues selected · 3 lines"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
    QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
    QVERIFY(dialog);
    // The dialog repeats the number of issues, the last chance to notice that too many are
    // selected. Leaving with Esc changes nothing.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("sapNumberDetail"))->text(),
        QStringLiteral("The SAP number will be recorded on 3 goods issues."));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(selectedIds(), (QList<qint64> {1, 2, 3}));

    QTest::mouseClick(find<QPushButton>(QStringLiteral("clearSelectionButton")), Qt::LeftButton);
    QVERIFY(tab()->selectedHeaders().isEmpty());
    QVERIFY(!ticked(0) && !ticked(1));
    QCOMPARE(summary->text(), QStringLiteral("No goods issues selected"));
    QVERIFY(!find<QPushButton>(QStringLiteral("clearSelectionButton"))->isEnabled());
}

void TestForSapTab::sumsThatNeedTheUsersEye()
{
    // Each FLOUR quantity is a valid double on its own, but 1.7e308 twice is beyond the largest
    // one, about 1.8e308. SALT comes in two units in the same warehouse, for the second half of
    // the test.
    loadFault = CannedReply::json(R"({"data": [
        {"id": 1, "reference": "A", "issue_row": [
            {"item_code": "FLOUR", "quantity": 1.7e308, "whsecode": "W1", "uom": "KG"}]},
        {"id": 2, "reference": "B", "issue_row": [
            {"item_code": "FLOUR", "quantity": 1.7e308, "whsecode": "W1", "uom": "KG"},
            {"item_code": "SALT", "quantity": 1, "whsecode": "W1", "uom": "KG"},
            {"item_code": "SALT", "quantity": 2, "whsecode": "W1", "uom": "BAG"}]}],
        "pagination": {"total": 2, "pages": 1, "current_page": 1}})");
    QVERIFY(reloadWithF5());
    QVERIFY(settle());
    QTRY_COMPARE(grid()->rowCount(), 2);
    tick(0);
    tick(1);
    // The sum overflows: shown plainly, never copied, nothing aborts.
    QAbstractItemModel *sums = find<QTableView>(QStringLiteral("selectedItemTable"))->model();
    QCOMPARE(sums->index(0, 1).data().toString(), QStringLiteral("Too large"));
    // A known text in the clipboard shows that the refused copy left it alone. One bad line stops
    // the whole copy, as a partial list could pass for a complete one.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("copyButton")), Qt::LeftButton);
    QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
    QVERIFY(error);
    QVERIFY(error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text().contains("FLOUR"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QTest::keyClick(error, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // One item in two units: both lines are copied, and the notice names it.
    tick(0, false);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("copyButton")), Qt::LeftButton);
    // With issue 1 unticked, FLOUR is 1.7e308 again and can be copied. SALT keeps a line for each
    // unit, and the text itself has no unit column, which is why the notice has to name the item.
    QCOMPARE(QApplication::clipboard()->text(),
        QStringLiteral("FLOUR\t1.7e+308\tW1\nSALT\t1.0\tW1\nSALT\t2.0\tW1"));
    // Several notices can be present at once, so all of them are searched. The accessible name is
    // compared, as a screen reader would say it.
    const auto notices = app->window().findChildren<QLabel *>(QStringLiteral("copyNotice"));
    QVERIFY(std::any_of(notices.cbegin(), notices.cend(), [](QLabel *notice) {
        return notice->accessibleName().contains(
            QLatin1String("SALT appears in more than one unit"));
    }));
}

void TestForSapTab::sortArrowsTellTheTruth()
{
    auto *view = find<FrozenColumnsTableView>(QStringLiteral("goodsIssueGrid"));
    QHeaderView *header = view->horizontalHeader();
    // No arrow is shown while the rows are in the server's order; -1 is the section for none.
    QCOMPARE(header->sortIndicatorSection(), -1);
    QCOMPARE(grid()->index(0, 1).data().toString(), QStringLiteral("GI-1")); // server order

    // One issue has no date field and another has a null one. Both count as undated and must sort
    // alike.
    loadFault = CannedReply::json(R"({"data": [
        {"id": 1, "reference": "early", "transdate": "2024-03-01T08:00:00"},
        {"id": 2, "reference": "undated"},
        {"id": 3, "reference": "late", "transdate": "2024-03-07T08:00:00"},
        {"id": 4, "reference": "also undated", "transdate": null}],
        "pagination": {"total": 4, "pages": 1, "current_page": 1}})");
    QVERIFY(reloadWithF5());
    QVERIFY(settle());
    QTRY_COMPARE(grid()->rowCount(), 4);
    auto references = [this] {
        QStringList shown;
        for (int row = 0; row < grid()->rowCount(); ++row)
            shown << grid()->index(row, 1).data().toString();
        return shown;
    };
    // A point inside the header of column 2, the date. Clicks go to the viewport because that is
    // the widget that receives the mouse in a header view.
    const QPoint dateHeader(header->sectionViewportPosition(2) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
    QCOMPARE(header->sortIndicatorSection(), 2);
    // Only the first two rows are compared, since the order of the two undated ones among
    // themselves is left open.
    QCOMPARE(references().mid(0, 2), (QStringList {"early", "late"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, dateHeader);
    QCOMPARE(references().mid(0, 2), (QStringList {"late", "early"})); // undated stay last

    // A click on a frozen column's header sorts; it selects nothing.
    QHeaderView *frozenHeader = view->frozenView()->horizontalHeader();
    QTest::mouseClick(frozenHeader->viewport(), Qt::LeftButton, {},
        QPoint(frozenHeader->sectionViewportPosition(1) + 5, frozenHeader->height() / 2));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QVERIFY(view->selectionModel()->selectedIndexes().size() <= 1);
}

void TestForSapTab::hugeTextsAreShownShortened()
{
    // 5 << 20 is 5,242,880 characters, far more than a cell can show. Laying out such a text in
    // full could freeze the window.
    const QByteArray remark(5 << 20, 'r');
    loadFault = CannedReply::json(jsonText(
        pageAnswer({{{"id", 1}, {"reference", "A"}, {"remarks", remark.toStdString()}}}, 1)));
    QVERIFY(reloadWithF5());
    QVERIFY(settle());
    QTRY_COMPARE(grid()->rowCount(), 1);
    const QModelIndex cell = grid()->index(0, 3);
    QVERIFY(cell.data().toString().size() <= 2001);
    QVERIFY(cell.data(Qt::ToolTipRole).toString().size() < 2100);
    QCOMPARE(cell.data(GridRoles::copyText).toString().size(), remark.size()); // copied whole
    // Forces a paint at once, so that drawing the cell is part of the test and not left to a later
    // event.
    find<QTableView>(QStringLiteral("goodsIssueGrid"))->viewport()->repaint();

    // The header and body are then replaced, so the reply becomes a JSON error whose message alone
    // is two megabytes. The dialog must shorten it to at most 4001 characters.
    loadFault = CannedReply::text(QByteArray(2 << 20, 'e'), 500, "Internal Server Error");
    loadFault->headers = {{"Content-Type", "application/json"}};
    loadFault->body = R"({"message": ")" + QByteArray(2 << 20, 'e') + R"("})";
    QVERIFY(reloadWithF5());
    QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
    QVERIFY(error);
    QVERIFY(error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text().size() <= 4001);
    QTest::keyClick(error, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestForSapTab::datePickerTakesTheHighlightedDay()
{
    find<QToolButton>(QStringLiteral("filterButton"))->click();
    auto *start = find<QLineEdit>(QStringLiteral("startDateBox"));
    QCOMPARE(start->placeholderText(), QStringLiteral("MM/DD/YYYY"));
    // OK with no day chosen leaves the date empty.
    QTest::keyClick(start, Qt::Key_Space);
    QDialog *picker = waitForModal(QStringLiteral("datePicker"));
    QVERIFY(picker);
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The calendar highlights today when it opens, but a highlight that nobody moved is not a
    // choice.
    QCOMPARE(start->text(), QString());

    QTest::keyClick(start, Qt::Key_Space);
    picker = waitForModal(QStringLiteral("datePicker"));
    QVERIFY(picker);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    // The day grid is an item view inside the calendar, and the keys have to go to it to move the
    // highlight.
    auto *days = calendar->findChild<QAbstractItemView *>();
    const QDate today = QDate::currentDate();
    QTest::keyClick(days, Qt::Key_Right); // the arrow keys move the highlight
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    // With no date set the picker opens on today, so one step to the right gives tomorrow. OK
    // takes that day though it was never clicked.
    QTRY_COMPARE(start->text(), today.addDays(1).toString(QStringLiteral("MM/dd/yyyy")));

    // Two years back is two steps of the year box, then Enter on a day.
    QTest::keyClick(start, Qt::Key_Space);
    picker = waitForModal(QStringLiteral("datePicker"));
    QVERIFY(picker);
    calendar = picker->findChild<QCalendarWidget *>();
    auto *year = picker->findChild<QSpinBox *>(QStringLiteral("yearBox"));
    year->stepDown();
    year->stepDown();
    // The picker now opens on the date chosen before, which is tomorrow. Counting from tomorrow's
    // year and not from today's keeps this right on 31 December.
    QCOMPARE(calendar->yearShown(), today.addDays(1).year() - 2);
    auto *month = picker->findChild<QComboBox *>(QStringLiteral("monthBox"));
    month->setCurrentIndex(2);
    // Index 2 is March, as the list starts at 0 while the calendar's months start at 1. As with
    // the page size box, activated() has to be sent by hand.
    Q_EMIT month->activated(2);
    QCOMPARE(calendar->monthShown(), 3);
    const QDate chosen(calendar->yearShown(), 3, 7);
    calendar->setSelectedDate(chosen);
    // Enter on a day accepts it and closes the picker without OK, hence the check that no dialog
    // is left open.
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
    QTRY_COMPARE(start->text(), chosen.toString(QStringLiteral("MM/dd/yyyy")));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestForSapTab::fitsTheScreensOfficesHave_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("gridsMayScrollSideways"); // rather than cut a column's title
    QTest::newRow("office laptop") << QSize(1366, 768) << false;
    // In the smallest window the grids may get a horizontal scroll bar; in the laptop size none
    // may be visible anywhere.
    QTest::newRow("minimum") << QSize(755, 545) << true;
}

void TestForSapTab::fitsTheScreensOfficesHave()
{
    QFETCH(QSize, size);
    QFETCH(bool, gridsMayScrollSideways);
    app->window().resize(size);
    QTRY_COMPARE(app->window().size(), size);
    // Gives the layouts a moment to follow the new size before positions are read.
    QTest::qWait(50);
    const QRect window = app->window().rect();
    for (const char *name : {"filterButton", "selectAllCheckBox", "signOutItem", "firstPageButton",
             "previousPageButton", "pageButton1", "nextPageButton", "lastPageButton",
             "rowsPerPageBox", "clearSelectionButton", "copyButton", "updateSapButton"}) {
        auto *widget = find<QWidget>(QString::fromLatin1(name));
        QVERIFY2(widget && widget->isVisible(), name);
        // Positions are mapped to the window's coordinates, since each widget knows its place only
        // within its parent. The whole rectangle must lie inside, so a control cut off at the edge
        // fails as well.
        const QRect shown(widget->mapTo(&app->window(), QPoint(0, 0)), widget->size());
        QVERIFY2(window.contains(shown), name);
    }
    // A scroll area puts its bar into a small container, so the view whose name is worth reporting
    // is the bar's grandparent.
    for (auto *bar : app->window().findChildren<QScrollBar *>())
        QVERIFY2(
            gridsMayScrollSideways || !(bar->orientation() == Qt::Horizontal && bar->isVisible()),
            qPrintable(bar->parentWidget()->parentWidget()->objectName()));
    // The grid takes about six tenths of the panels.
    auto *panels = find<QSplitter>(QStringLiteral("forSapSplitter"));
    // The share is that of the first pane in the sum of both. The bounds from 0.5 to 0.7 leave
    // room for rounding and for minimum sizes in the small window.
    const double share
        = double(panels->sizes().at(0)) / (panels->sizes().at(0) + panels->sizes().at(1));
    QVERIFY2(share > 0.5 && share < 0.7, qPrintable(QString::number(share)));
}

VELMORA_TEST_MAIN(TestForSapTab)
#include "test_for_sap_tab.moc"
