/*
 * Pages the bill list, the editor's rows and a sorted view of the list back and forth while a
 * model tester watches each of them. The testers are attached before the sorting and paging, so a
 * wrong signal or index on the way fails the test along with the row counts compared directly.
 */
#include "features/bom/presentation/bom_list_data_source.h"
#include "features/bom/presentation/bom_row_data_source.h"
#include "test_main.h"
#include "ui/grid/multi_column_sort_proxy.h"

#include <QAbstractItemModelTester>
#include <QtTest>

// The bill-of-materials grid models under Qt's model tester while they page
// through lists of every length, sorted or not.
namespace {

using Tester = QAbstractItemModelTester;

QList<BoMModelPtr> bills(int count)
{
    QList<BoMModelPtr> list;
    for (int i = 0; i < count; ++i) {
        BoMModel bill;
        bill.id = i + 1;
        bill.itemCode = QStringLiteral("BREAD-%1").arg(i, 2, 10, QLatin1Char('0'));
        bill.quantity = 10 - i % 10;
        bill.uom = QStringLiteral("PC");
        // Bills 0, 3, 6 and so on have no base weight, which puts empty values among the numbers.
        bill.baseWeight = i % 3 ? std::optional<double>(0.5 * i) : std::nullopt;
        list << std::make_shared<const BoMModel>(bill);
    }
    return list;
}

// With 3 as removedEvery, rows 0, 3, 6 and so on are removed; 0 removes none.
QList<BoMRowModel> rows(int count, int removedEvery)
{
    QList<BoMRowModel> list;
    for (int i = 0; i < count; ++i)
        list << BoMRowModel {i + 1, 7, QStringLiteral("ITEM-%1").arg(i), 1.0 + i,
            QStringLiteral("KG"), removedEvery > 0 && i % removedEvery == 0};
    return list;
}

} // namespace

class TestBomModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesOfBillsAndRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("less than a page") << 4;
        QTest::newRow("two pages and a bit") << 23;
    }

    void pagesOfBillsAndRows()
    {
        QFETCH(int, count);
        BomListDataSource list(bills(count), 10);
        BomRowDataSource components(rows(count, 3), 10);
        MultiColumnSortProxy sortedList;
        sortedList.setSourceModel(&list);
        Tester listTester(&list, Tester::FailureReportingMode::QtTest);
        Tester rowsTester(&components, Tester::FailureReportingMode::QtTest);
        Tester sortedTester(&sortedList, Tester::FailureReportingMode::QtTest);
        sortedList.sort(1, Qt::DescendingOrder);
        sortedList.sort(3);

        // The division rounds up because row 0 is removed too: of 4 rows 2 stay, of 23 rows 15.
        const int visibleRows = count - (count + 2) / 3; // every third row is removed
        QCOMPARE(components.visibleCount(), visibleRows);
        // Page 5 lies past the end for each count, and page 0 comes last so that the first bill
        // can be checked below.
        for (int pageIndex : {1, 2, 5, 0}) {
            QVERIFY(list.handlePageChange(0, pageIndex));
            QVERIFY(components.handlePageChange(0, pageIndex));
            const int start = pageIndex * 10;
            if (start < count) // a page past the end keeps the rows on screen
                QCOMPARE(list.rowCount(), qMin(10, count - start));
            // Unlike the list, the rows go empty past their end: 15 visible rows give 5 on page 1
            // and none on page 2.
            QCOMPARE(components.rowCount(), qBound(0, visibleRows - start, 10));
        }
        if (count > 0)
            QCOMPARE(list.paginatedDatas().first()->itemCode, QStringLiteral("BREAD-00"));
    }
};

VELMORA_TEST_MAIN(TestBomModels)
#include "test_bom_models.moc"
