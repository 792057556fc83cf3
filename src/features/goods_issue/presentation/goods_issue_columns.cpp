/*
 * Holds the column lists of three goods issue tables: titles, translated on first use, and the
 * field key behind each column. Each list is a function-local static handed out by reference, so a
 * change made by a caller lasts until the program ends.
 */
#include "features/goods_issue/presentation/goods_issue_columns.h"

#include <QCoreApplication>
#include <cmath>

QList<ColumnModel> &GoodsIssueTableSettings::tableColumns()
{
    // The order matters: ForSapTab applies this list together with
    // GoodsIssueDataSource::remarksColumn, so positions here must agree with that source's column
    // numbers.
    static QList<ColumnModel> columns {
        {QCoreApplication::translate("GoodsIssueTableSettings", "Selected"), NAN,
            QStringLiteral("id")},
        {QCoreApplication::translate("GoodsIssueTableSettings", "Reference"), NAN,
            QStringLiteral("reference")},
        {QCoreApplication::translate("GoodsIssueTableSettings", "Transaction date"), NAN,
            QStringLiteral("transdate")},
        {QCoreApplication::translate("GoodsIssueTableSettings", "Remarks"), NAN,
            QStringLiteral("remarks")},
        {QCoreApplication::translate("GoodsIssueTableSettings", "Details"), NAN,
            QStringLiteral("id")},
    };
    return columns;
}

namespace {
// Returned by value, so the two tables below start out alike but change independently.
QList<ColumnModel> rowColumns()
{
    return {
        {QCoreApplication::translate("GridColumns", "Item Code"), NAN, QStringLiteral("item_code")},
        {QCoreApplication::translate("GridColumns", "Quantity"), NAN, QStringLiteral("quantity")},
        {QCoreApplication::translate("GridColumns", "Warehosue"), NAN, QStringLiteral("whsecode")},
        {QCoreApplication::translate("GridColumns", "UoM"), NAN, QStringLiteral("uom")},
    };
}
} // namespace

QList<ColumnModel> &SelectedTableSettings::tableColumns()
{
    static QList<ColumnModel> columns = rowColumns();
    return columns;
}

QList<ColumnModel> &IssueRowTableSettings::tableColumns()
{
    static QList<ColumnModel> columns = rowColumns();
    return columns;
}
