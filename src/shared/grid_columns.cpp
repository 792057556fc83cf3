#include "shared/grid_columns.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <cmath>

QList<ColumnModel> &GoodsIssueTableSettings::tableColumns()
{
    static QList<ColumnModel> columns {
        {QStringLiteral("Selected"), NAN, QStringLiteral("id")},
        {QStringLiteral("Reference"), NAN, QStringLiteral("reference")},
        {QStringLiteral("Transaction date"), NAN, QStringLiteral("transdate")},
        {QStringLiteral("Remarks"), NAN, QStringLiteral("remarks")},
        {QStringLiteral("Details"), NAN, QStringLiteral("id")},
    };
    return columns;
}

namespace {
QList<ColumnModel> rowColumns()
{
    return {
        {QStringLiteral("Item Code"), NAN, QStringLiteral("item_code")},
        {QStringLiteral("Quantity"), NAN, QStringLiteral("quantity")},
        {QStringLiteral("Warehosue"), NAN, QStringLiteral("whsecode")},
        {QStringLiteral("UoM"), NAN, QStringLiteral("uom")},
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
        {QStringLiteral("Item Code")},
        {QStringLiteral("Quantity")},
        {QStringLiteral("UoM")},
        {QStringLiteral("Base Weight")},
        {QStringLiteral("Base UoM")},
        {QStringLiteral("Total Dough Weight")},
        {QStringLiteral("Unbake Dough Weight / pc")},
        {QStringLiteral("Baked Dough Weight / pc")},
    };
    return columns;
}

QList<ColumnName> &BomRowTableSettings::columnName()
{
    static QList<ColumnName> columns {
        {QStringLiteral("Item Code")}, {QStringLiteral("Quantity")}, {QStringLiteral("UoM")}};
    return columns;
}

namespace {

template <typename Column> void applyColumnList(QHeaderView *header, QList<Column> &columns)
{
    // Widths the program sets are not the user's choice: only drags are kept.
    header->setProperty("autoSizing", true);
    if (!header->property("columnsApplied").toBool()) {
        header->setProperty("columnsApplied", true);
        QFont bold = header->font();
        bold.setWeight(QFont::Bold);
        header->setFont(bold);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setResizeContentsPrecision(50); // visible rows only: large pages stay fast
        QObject::connect(header, &QHeaderView::sectionResized, header,
            [&columns, header](int index, int, int newSize) {
                if (index < columns.size() && !header->property("autoSizing").toBool())
                    columns[index].width = newSize;
            });
    }
    auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
    for (int i = 0; i < columns.size() && i < header->count(); ++i) {
        if (std::isnan(double(columns[i].width)))
            header->resizeSection(
                i, qMax(header->sectionSizeHint(i), view ? view->sizeHintForColumn(i) : 0));
        else
            header->resizeSection(i, int(columns[i].width));
    }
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
