/*
 * Holds the tables' column lists and puts them on their headers. Each list is a function's static,
 * built with its translated captions on the first call and handed out by reference, so its widths
 * last as long as the program runs. applyColumns sizes the header's sections from a list and
 * writes later drags back into the same list. A width of NAN means that the column is sized to its
 * content.
 */
#include "shared/grid_columns.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <cmath>

QList<ColumnModel> &GoodsIssueTableSettings::tableColumns()
{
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
// Builds a new list on each call, so the two tables that start from it keep separate widths: a
// drag in one leaves the other's columns alone.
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

QList<ColumnName> &BomListTableSettings::columnName()
{
    static QList<ColumnName> columns {
        {QCoreApplication::translate("BomListTableSettings", "Item Code")},
        {QCoreApplication::translate("BomListTableSettings", "Quantity")},
        {QCoreApplication::translate("BomListTableSettings", "UoM")},
        {QCoreApplication::translate("BomListTableSettings", "Base Weight")},
        {QCoreApplication::translate("BomListTableSettings", "Base UoM")},
        {QCoreApplication::translate("BomListTableSettings", "Total Dough Weight")},
        {QCoreApplication::translate("BomListTableSettings", "Unbake Dough Weight / pc")},
        {QCoreApplication::translate("BomListTableSettings", "Baked Dough Weight / pc")},
    };
    return columns;
}

QList<ColumnName> &BomRowTableSettings::columnName()
{
    static QList<ColumnName> columns {
        {QCoreApplication::translate("BomRowTableSettings", "Item Code")},
        {QCoreApplication::translate("BomRowTableSettings", "Quantity")},
        {QCoreApplication::translate("BomRowTableSettings", "UoM")}};
    return columns;
}

namespace {

// May run again on the same header, for example after its rows change. With a header hint of 95
// and a widest cell of 80, a NAN column gets 95; once the user drags it to 140, later calls set
// 140 whatever the rows hold.
template <typename Column> void applyColumnList(QHeaderView *header, QList<Column> &columns)
{
    // Widths the program sets are not the user's choice: only drags are kept.
    header->setProperty("autoSizing", true);
    // The mark sits on the header itself, so the font, the resize mode and the connection are set
    // up once, however often the columns are applied.
    if (!header->property("columnsApplied").toBool()) {
        header->setProperty("columnsApplied", true);
        QFont bold = header->font();
        bold.setWeight(QFont::Bold);
        header->setFont(bold);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setResizeContentsPrecision(50); // visible rows only: large pages stay fast
        // The lambda holds a reference, so the list must outlive the header, as the statics above
        // do. The header stays tied to the list of its first call.
        QObject::connect(header, &QHeaderView::sectionResized, header,
            [&columns, header](int index, int, int newSize) {
                // Without the autoSizing test, the measured widths set below would be stored in
                // place of NAN, and the column would stop following its content.
                if (index < columns.size() && !header->property("autoSizing").toBool())
                    columns[index].width = newSize;
            });
    }
    auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
    // The list and the model may differ in length: only the columns that both have are sized.
    for (int i = 0; i < columns.size() && i < header->count(); ++i) {
        if (std::isnan(double(columns[i].width)))
            header->resizeSection(
                i, qMax(header->sectionSizeHint(i), view ? view->sizeHintForColumn(i) : 0));
        else
            header->resizeSection(i, int(columns[i].width));
    }
    // Cleared only after the loop, since resizeSection() emits sectionResized at once; from here
    // on a resize counts as the user's.
    header->setProperty("autoSizing", false);
}

} // namespace

void applyColumns(QHeaderView *header, QList<ColumnModel> &columns)
{
    applyColumnList(header, columns);
}

void applyColumns(QHeaderView *header, QList<ColumnName> &columns)
{
    applyColumnList(header, columns);
}
