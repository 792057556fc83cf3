/*
 * Feeds hand-made goods issues to the functions that back the For SAP selection and compares what
 * comes back. Small builders make rows and headers, and two flatteners turn results into a string
 * or a list of ids, so that one comparison covers content and order together. The cases follow the
 * selection's life: adding and removing headers, the tick state of a page, the sums per line, the
 * clipboard text, and the lines that deserve a warning. No window or server is involved.
 */
#include "features/goods_issue/data/for_sap_selection.h"
#include "test_main.h"

#include <QtTest>

using namespace ForSapSelection;

namespace {

// Item, quantity, warehouse and unit are optional because an absent value and an empty one are
// different inputs here: std::nullopt stays absent, while "" is a code that happens to be empty.
// The unit falls back to KG, so a case names it only where the unit matters.
GoodsIssueRowModel row(std::optional<QString> item, std::optional<double> quantity,
    std::optional<QString> whse, std::optional<QString> uom = QString("KG"))
{
    GoodsIssueRowModel r;
    r.itemCode = Utf8Code::fromText(item);
    r.quantity = quantity;
    r.whsecode = Utf8Code::fromText(whse);
    r.uom = Utf8Code::fromText(uom);
    return r;
}

GoodsIssueHeaderModel issue(std::optional<qint64> id, QList<GoodsIssueRowModel> rows = {})
{
    GoodsIssueHeaderModel header;
    header.id = id;
    header.setIssueRow(std::move(rows));
    return header;
}

// Both ends are included: issues(1, 20) gives twenty headers without rows, and issues(20, 38)
// gives nineteen.
QList<GoodsIssueHeaderModel> issues(qint64 from, qint64 to)
{
    QList<GoodsIssueHeaderModel> headers;
    for (qint64 id = from; id <= to; ++id)
        headers.append(issue(id));
    return headers;
}

// Quantities go through the plain number format, so 15 prints as "15" and 2.5 as "2.5". An absent
// code prints like an empty one; cases that mix the two tell their lines apart by quantity.
QString describe(const QList<SelectedItemModel> &lines)
{
    QStringList parts;
    for (const SelectedItemModel &l : lines)
        parts
            << QStringLiteral("%1/%2/%3/%4").arg(l.itemCode).arg(l.quantity).arg(l.whsecode, l.uom);
    return parts.join(QLatin1String(", "));
}

// A header without an id shows up as -1 instead of being read through an empty optional.
QList<qint64> ids(const QList<GoodsIssueHeaderModel> &headers)
{
    QList<qint64> result;
    for (const auto &h : headers)
        result.append(h.id.value_or(-1));
    return result;
}

} // namespace

class TestForSapSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sumsPerItemWarehouseAndUnit_data()
    {
        QTest::addColumn<QList<GoodsIssueHeaderModel>>("selected");
        QTest::addColumn<QString>("lines");
        QTest::newRow("two issues")
            << QList {issue(1, {row("FLOUR", 10, "W1"), row("SUGAR", 2.5, "W1")}),
                   issue(2, {row("FLOUR", 5, "W1")})}
            << "FLOUR/15/W1/KG, SUGAR/2.5/W1/KG";
        QTest::newRow("same item two warehouses") << QList {issue(1, {row("FLOUR", 3, "W1")}),
            issue(2, {row("FLOUR", 3, "W2")})} << "FLOUR/3/W1/KG, FLOUR/3/W2/KG";
        QTest::newRow("same item same warehouse") << QList {issue(1, {row("FLOUR", 3, "W1")}),
            issue(2, {row("FLOUR", 3, "W1")})} << "FLOUR/6/W1/KG";
        QTest::newRow("different units stay apart") << QList {issue(1,
            {row("FLOUR", 10, "W1", "KG"), row("FLOUR", 500, "W1", "G"),
                row("FLOUR", 1, "W1", "KG")})} << "FLOUR/11/W1/KG, FLOUR/500/W1/G";
        QTest::newRow("absent quantity adds nothing")
            << QList {issue(1, {row("SALT", 1, "W1"), row("SALT", std::nullopt, "W1")})}
            << "SALT/1/W1/KG";
        // Two absent item codes are not taken for the same item, so quantities 1 and 2 stay on
        // separate lines although their other codes agree.
        QTest::newRow("absent codes never match") << QList {issue(1,
            {row(std::nullopt, 1, "W1"), row(std::nullopt, 2, "W1"),
                row("EGG", 1, std::nullopt, std::nullopt)})}
                                                  << "/1/W1/KG, /2/W1/KG, EGG/1//";
        // The empty code does match itself: 1 and 4 make 5 on the line where it first appeared,
        // and the absent code between them keeps its own 2.
        QTest::newRow("empty code adds to the first line with it")
            << QList {issue(1, {row("", 1, "W1"), row(std::nullopt, 2, "W1"), row("", 4, "W1")})}
            << "/5/W1/KG, /2/W1/KG";
        QTest::newRow("nothing selected") << QList<GoodsIssueHeaderModel> {} << "";
    }

    void sumsPerItemWarehouseAndUnit()
    {
        QFETCH(QList<GoodsIssueHeaderModel>, selected);
        QFETCH(QString, lines);
        QCOMPARE(describe(sumSelectedRows(selected)), lines);
    }

    void clipboardText()
    {
        const auto lines
            = sumSelectedRows({issue(1, {row("FLOUR", 10, "W1"), row("SUGAR", 2.5, "W1")}),
                issue(2, {row("FLOUR", 5, "W1")})});
        QCOMPARE(ForSapSelection::clipboardText(lines),
            QStringLiteral("FLOUR\t15.0\tW1\nSUGAR\t2.5\tW1"));
        // The sum is written with all the digits needed to read back the same double, so 0.1 + 0.2
        // is not rounded to 0.3. Whole sums still get a decimal, as in 15.0 above.
        QCOMPARE(ForSapSelection::clipboardText(
                     sumSelectedRows({issue(1, {row("X", 0.1, "W"), row("X", 0.2, "W")})})),
            QStringLiteral("X\t0.30000000000000004\tW"));
        QCOMPARE(ForSapSelection::clipboardText({}), QString());
    }

    void selectAllState_data()
    {
        QTest::addColumn<QList<GoodsIssueHeaderModel>>("page");
        QTest::addColumn<QList<GoodsIssueHeaderModel>>("selected");
        QTest::addColumn<SelectAllState>("state");
        const auto page = issues(1, 20);
        QTest::newRow("nothing selected")
            << page << QList<GoodsIssueHeaderModel> {} << SelectAllState::unticked;
        QTest::newRow("empty page")
            << QList<GoodsIssueHeaderModel> {} << issues(1, 3) << SelectAllState::unticked;
        QTest::newRow("five of twenty") << page << issues(1, 5) << SelectAllState::mixed;
        QTest::newRow("all twenty") << page << issues(1, 20) << SelectAllState::ticked;
        QTest::newRow("twenty elsewhere") << page << issues(21, 40) << SelectAllState::unticked;
        // Twenty are selected and the page holds twenty, yet only ten ids coincide. Comparing list
        // sizes would give ticked; the state has to come from the ids on the page.
        QTest::newRow("ten here ten elsewhere")
            << page << issues(1, 10) + issues(21, 30) << SelectAllState::mixed;
        QTest::newRow("one here nineteen elsewhere")
            << page << issues(20, 38) << SelectAllState::mixed;
        QTest::newRow("page plus another page") << page << issues(1, 40) << SelectAllState::ticked;
        QTest::newRow("all but one") << page << issues(2, 20) << SelectAllState::mixed;
    }

    void selectAllState()
    {
        QFETCH(QList<GoodsIssueHeaderModel>, page);
        QFETCH(QList<GoodsIssueHeaderModel>, selected);
        QFETCH(SelectAllState, state);
        QCOMPARE(areListsEqual(page, selected), state);
    }

    // Headers already selected keep their place and the missing ones follow in page order: {9, 2}
    // plus page 1 to 4 gives 9, 2, 1, 3, 4.
    void selectAllAddsOnlyMissingAndRemovesByEquality()
    {
        const auto page = issues(1, 4);
        QList<GoodsIssueHeaderModel> selected
            = {issue(9).withSelected(true), page[1].withSelected(true)};
        selected = addPage(selected, withSelection(page, true));
        QCOMPARE(ids(selected), (QList<qint64> {9, 2, 1, 3, 4}));
        QVERIFY(std::all_of(
            selected.cbegin(), selected.cend(), [](const auto &h) { return h.isSelected; }));

        // Removing goes by id: a ticked copy whose data changed still leaves.
        QList<GoodsIssueHeaderModel> changedOnServer = page;
        changedOnServer[2] = issue(3, {row("RYE", 1, "W9")});
        QCOMPARE(ids(removePage(selected, page)), (QList<qint64> {9}));
        QCOMPARE(ids(removePage(selected, changedOnServer)), (QList<qint64> {9}));
        QCOMPARE(ids(removePage(selected, issues(7, 8))), ids(selected));
        // Duplicates within the added page collapse as well, not just those already in the
        // selection.
        QCOMPARE(ids(addPage({}, {issue(5), issue(5)})), (QList<qint64> {5}));
    }

    void rowCheckAndUncheck()
    {
        auto selected = checkRow({}, issue(3));
        selected = checkRow(selected, issue(4));
        selected = checkRow(selected, issue(3)); // never listed twice
        QCOMPARE(ids(selected), (QList<qint64> {3, 4}));
        QCOMPARE(ids(uncheckRow(selected, issue(3))), (QList<qint64> {4}));
        QCOMPARE(ids(uncheckRow(selected, issue(8))), (QList<qint64> {3, 4}));
        QCOMPARE(selectedIds(selected), (QList<qint64> {3, 4}));
        // One header without an id makes the whole result absent, so a caller cannot end up with a
        // shortened list of ids.
        QVERIFY(!selectedIds({issue(1), issue(std::nullopt)}));
    }

    void linesThatNeedAWarning()
    {
        // FLOUR has KG, BAG and G in W1 and is named once. YEAST has two units too, but one in W1
        // and the other in W2, so it is left out.
        const auto lines = sumSelectedRows({issue(1,
            {row("FLOUR", 10, "W1", "KG"), row("FLOUR", 3, "W1", "BAG"), row("FLOUR", 1, "W2", "G"),
                row("SALT", 1, "W1", "KG"), row("FLOUR", 2, "W1", "G"), row("YEAST", 1, "W1", "G"),
                row("YEAST", 1, "W2", "KG")})});
        // Another unit in the same warehouse is the risk; another warehouse is not.
        QCOMPARE(itemsInSeveralUnits(lines), QStringList {QStringLiteral("FLOUR")});
        QVERIFY(linesTooLargeToShow(lines).isEmpty());

        const double huge = std::numeric_limits<double>::max();
        // Twice the largest double overflows to infinity. The finite SALT line beside it must not
        // be reported.
        const auto overflowing = sumSelectedRows(
            {issue(1, {row("FLOUR", huge, "W1"), row("FLOUR", huge, "W1"), row("SALT", 1, "W1")})});
        QCOMPARE(linesTooLargeToShow(overflowing).size(), 1);
        QCOMPARE(linesTooLargeToShow(overflowing).first().itemCode, QStringLiteral("FLOUR"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestForSapSelection)
#include "test_for_sap_selection.moc"
