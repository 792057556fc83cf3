/*
 * Runs the goods issue table models with a QAbstractItemModelTester on each, so a wrong index or
 * signal fails a test just as a wrong value does. issuePage plays the owner of the selection: a
 * tick goes through the proxy to the source model and its hook, which changes the set that
 * isSelected reads and has the model read it again. The other test checks cell texts, header
 * alignment and sort order. The sample issues are computed from their ids, so each expected cell
 * can be worked out by hand.
 */
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "features/goods_issue/presentation/posted_issues_model.h"
#include "test_main.h"
#include "ui/grid/grid_roles.h"
#include "ui/grid/multi_column_sort_proxy.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QtTest>

// Every goods-issue grid model and the sorting proxy over it, checked by
// Qt's model tester while the screens' operations run on them: an empty
// page, a full one, ticks, Select All, sorting.
namespace {

using Tester = QAbstractItemModelTester;

// As the id grows the date rises by a day and the reference falls, and odd ids alone have remarks.
// Id 2 gives GI-98, 3 January 1970 and no remarks.
GoodsIssueHeaderModel issue(qint64 id, std::optional<qint64> sapNumber = std::nullopt)
{
    GoodsIssueHeaderModel header;
    header.id = id;
    header.reference = QStringLiteral("GI-%1").arg(100 - id);
    header.remarks = id % 2 ? std::optional<QString>(QStringLiteral("night shift")) : std::nullopt;
    header.transdate = DateTime::fromMicrosecondsSinceEpoch(id * 86'400'000'000LL, true);
    header.sapNumber = sapNumber;
    GoodsIssueRowModel row;
    row.itemCode = "FLOUR";
    row.quantity = double(id);
    header.setIssueRow({row});
    return header;
}

// SAP numbers run against the ids: page(3) gives 4002, 4001 and 4000 to ids 1, 2 and 3, so sorting
// by them reverses the page.
QList<GoodsIssueHeaderModel> page(int count)
{
    QList<GoodsIssueHeaderModel> headers;
    for (int id = 1; id <= count; ++id)
        headers << issue(id, 4000 + (count - id));
    return headers;
}

} // namespace

class TestGoodsIssueGridModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void issuePage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty page") << 0;
        QTest::newRow("one issue") << 1;
        QTest::newRow("full page") << 25;
    }

    void issuePage()
    {
        QFETCH(int, rows);
        QList<qint64> checked, unchecked;
        QSet<qint64> selected;
        GoodsIssueDataSource::Hooks hooks;
        hooks.isSelected = [&](qint64 id) { return selected.contains(id); };
        // The owner's selection follows each tick, and the model reads it again.
        GoodsIssueDataSource *model = nullptr;
        // The hook captures model by reference because the source needs its hooks before it
        // exists. The pointer is set right after construction, and no tick may come earlier.
        hooks.onRowTicked = [&](qint64 id, bool ticked) {
            (ticked ? checked : unchecked) << id;
            // The casts to void give both branches one type, as insert and remove return different
            // ones.
            ticked ? void(selected.insert(id)) : void(selected.remove(id));
            model->selectionChanged();
        };
        const QList<GoodsIssueHeaderModel> issues = page(rows);
        // Id 1 starts out ticked, so the page is first shown with a selection already in place.
        if (rows > 0)
            selected.insert(*issues.first().id);
        GoodsIssueDataSource source(issues, hooks);
        model = &source;
        MultiColumnSortProxy proxy;
        proxy.setSourceModel(&source);
        // The testers are attached before the sorts so that they see the changes these make, and
        // declared after the models so that they are destroyed before them.
        Tester sourceTester(&source, Tester::FailureReportingMode::QtTest);
        Tester proxyTester(&proxy, Tester::FailureReportingMode::QtTest);

        // Remarks are sorted last and decide which row comes first. Of ids 1 to 25 the twelve even
        // ones have none; a page of one holds id 1, which has remarks, so the check below needs
        // more rows.
        proxy.sort(GoodsIssueDataSource::transdateColumn, Qt::DescendingOrder);
        proxy.sort(GoodsIssueDataSource::remarksColumn);
        QCOMPARE(proxy.rowCount(), rows);
        if (rows > 1) // issues without remarks sort first
            QCOMPARE(
                proxy.index(0, GoodsIssueDataSource::remarksColumn).data().toString(), QString());
        if (rows > 0) {
            // The last row as sorted, not as in the source, hence mapToSource to learn which issue
            // it shows.
            const QModelIndex box = proxy.index(rows - 1, GoodsIssueDataSource::selectedColumn);
            const qint64 id = source.pageHeaders().at(proxy.mapToSource(box).row()).id.value();
            QVERIFY(proxy.setData(box, Qt::Checked, Qt::CheckStateRole));
            QCOMPARE(box.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            QVERIFY(proxy.setData(box, Qt::Unchecked, Qt::CheckStateRole));
            // Comparing whole lists also shows that one tick calls the hook once: a second call
            // would leave two entries.
            QCOMPARE(checked, QList<qint64> {id});
            QCOMPARE(unchecked, QList<qint64> {id});
            // Every row shows the same details icon, made once for the grid.
            const auto icon = [&](int row) {
                return proxy.index(row, GoodsIssueDataSource::detailsColumn)
                    .data(Qt::DecorationRole)
                    .value<QIcon>();
            };
            QVERIFY(!icon(0).isNull());
            // Equal cache keys mean the same icon, not merely one that looks alike.
            QCOMPARE(icon(rows - 1).cacheKey(), icon(0).cacheKey());
        }

        // Select All on the page: every row reads ticked once the owner says so.
        for (const GoodsIssueHeaderModel &header : source.pageHeaders())
            selected.insert(*header.id);
        // The set was filled without going through a tick, so the model has to be told to read it
        // again.
        source.selectionChanged();
        for (int row = 0; row < rows; ++row)
            QCOMPARE(source.index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void rowValuesAndPostedIssues()
    {
        QList<SelectedItemModel> lines {
            {QStringLiteral("FLOUR"), 12.5, QStringLiteral("MAIN"), QStringLiteral("KG")},
            {QStringLiteral("SUGAR"), 3, QStringLiteral("MAIN"), QStringLiteral("KG")}};
        RowValuesModel sums(
            SelectedTableSettings::tableColumns(), RowValuesModel::fromLines(lines));
        RowValuesModel none(IssueRowTableSettings::tableColumns(), {});
        RowValuesModel issueRows(IssueRowTableSettings::tableColumns(),
            RowValuesModel::fromIssueRows({GoodsIssueRowModel {}})); // every value missing
        PostedIssuesModel posted(page(3));
        PostedIssuesModel nothingPosted({});
        MultiColumnSortProxy postedSorted;
        postedSorted.setSourceModel(&posted);
        // Testers are QObjects and cannot be moved, so the vector holds pointers. It is declared
        // after the models and is destroyed before them.
        std::vector<std::unique_ptr<Tester>> testers;
        for (QAbstractItemModel *model : std::initializer_list<QAbstractItemModel *> {
                 &sums, &none, &issueRows, &posted, &nothingPosted, &postedSorted})
            testers.push_back(
                std::make_unique<Tester>(model, Tester::FailureReportingMode::QtTest));

        QCOMPARE(sums.index(0, 1).data().toString(), QStringLiteral("12.50"));
        // Every header sits on the left, over amounts too.
        for (int column = 0; column < sums.columnCount(); ++column)
            QCOMPARE(sums.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                int(Qt::AlignLeft | Qt::AlignVCenter));
        // Ascending from 4002, 4001, 4000 puts id 3 first.
        postedSorted.sort(PostedIssuesModel::sapNumberColumn);
        QCOMPARE(postedSorted.index(0, PostedIssuesModel::sapNumberColumn).data().toString(),
            QStringLiteral("4000"));
        // Id 3 has the latest date as well, and its reference is 100 - 3, hence GI-97.
        postedSorted.sort(PostedIssuesModel::dateColumn, Qt::DescendingOrder);
        QCOMPARE(postedSorted.index(0, PostedIssuesModel::referenceColumn).data().toString(),
            QStringLiteral("GI-97"));
    }
};

VELMORA_TEST_MAIN(TestGoodsIssueGridModels)
#include "test_goods_issue_grid_models.moc"
