/*
 * Turns goods issues and their rows into table cells. GoodsIssueDataSource serves one page of
 * issue headers and stores no ticks: data() asks the isSelected hook, setData() passes a click on
 * to onRowTicked, and selectionChanged() makes the views read the ticks again. RowValuesModel
 * serves item rows built by fromLines() or fromIssueRows(). Both models take their headings from
 * boldHeader() and their column count from a shared column list.
 */
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "core/formatters.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "ui/grid/grid_cells.h"
#include "ui/grid/grid_roles.h"

#include <QIcon>

// The shown text and the sort key are separate. Sorting gets microseconds since the epoch as a
// number, so the order does not depend on how dateFormatter() writes a date. Without a date the
// sort key is an invalid QVariant, and the text is left to GridCells with an empty optional.
QVariant dateCell(const std::optional<DateTime> &date, int role)
{
    if (!date)
        return role == GridRoles::sortValue ? QVariant()
                                            : GridCells::text(std::nullopt, role, true);
    if (role == GridRoles::sortValue)
        return date->microsecondsSinceEpoch();
    return GridCells::text(dateFormatter(*date), role, true);
}

namespace {

QVariant boldHeader(const QList<ColumnModel> &columns, int section, int role)
{
    // Both models pass the section on unchecked, so the range is tested here.
    if (section < 0 || section >= columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns[section].label;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter); // every header, amounts' too
    if (role == Qt::FontRole)
        return GridCells::headerFont();
    return {};
}

} // namespace

GoodsIssueDataSource::GoodsIssueDataSource(
    QList<GoodsIssueHeaderModel> page, Hooks hooks, QObject *parent)
    : QAbstractTableModel(parent)
    , headers_(std::move(page))
    , hooks_(std::move(hooks))
{ }

// False for an issue without an id and when no hook is set, so such a row shows an empty box.
bool GoodsIssueDataSource::isSelected(const GoodsIssueHeaderModel &header) const
{
    return header.id && hooks_.isSelected && hooks_.isSelected(*header.id);
}

void GoodsIssueDataSource::selectionChanged()
{
    // data() derives both roles from isSelected(), so both are reported as changed, for the whole
    // tick column.
    if (!headers_.isEmpty()) // an empty page has no cell to name
        Q_EMIT dataChanged(index(0, selectedColumn), index(rowCount() - 1, selectedColumn),
            {Qt::CheckStateRole, GridRoles::sortValue});
}

// The pager counts from 0 and the hook from 1: a move from index 0 to index 2 asks for page 3. The
// result is true even if nothing was asked for.
bool GoodsIssueDataSource::handlePageChange(int oldIndex, int newIndex)
{
    if (newIndex != oldIndex && hooks_.onPageRequested)
        hooks_.onPageRequested(newIndex + 1);
    return true;
}

int GoodsIssueDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

int GoodsIssueDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(GoodsIssueTableSettings::tableColumns().size());
}

QVariant GoodsIssueDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= headers_.size())
        return {};
    const GoodsIssueHeaderModel &header = headers_[index.row()];
    // Cells are matched by position through the Column enum, so the list in
    // GoodsIssueTableSettings must keep the same order.
    switch (index.column()) {
    case selectedColumn:
        if (role == Qt::CheckStateRole)
            return isSelected(header) ? Qt::Checked : Qt::Unchecked;
        if (role == GridRoles::sortValue)
            return isSelected(header);
        if (role == Qt::AccessibleTextRole)
            return tr("Select %1").arg(header.reference.value_or(QString()));
        return {};
    case referenceColumn:
        return GridCells::text(header.reference, role, true);
    case transdateColumn:
        return dateCell(header.transdate, role);
    case remarksColumn:
        return GridCells::text(header.remarks, role, true);
    case detailsColumn:
        if (role == Qt::DecorationRole)
            return detailsIcon_.icon();
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return tr("Details");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        break;
    }
    return {};
}

// Changes nothing in the model and emits no dataChanged: it hands the id and the wanted state to
// the hook. Whoever changes the selection must then call selectionChanged(). False means that no
// tick was reported.
bool GoodsIssueDataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != selectedColumn || role != Qt::CheckStateRole)
        return false;
    // The state may arrive as the enum or as a plain number. The number 2 is Checked; 0 and the
    // partial state 1 both count as unticked.
    const bool selected
        = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == int(Qt::Checked);
    const GoodsIssueHeaderModel &header = headers_[index.row()];
    if (!header.id || !hooks_.onRowTicked)
        return false;
    hooks_.onRowTicked(*header.id, selected);
    return true;
}

Qt::ItemFlags GoodsIssueDataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // An issue without an id can take no SAP number, so it cannot be ticked.
    if (index.column() == selectedColumn && index.row() < headers_.size()
        && headers_[index.row()].id)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant GoodsIssueDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    return orientation == Qt::Horizontal
        ? boldHeader(GoodsIssueTableSettings::tableColumns(), section, role)
        : QVariant();
}

// The column list is held by reference and must outlive the model, while the rows become the
// model's own.
RowValuesModel::RowValuesModel(QList<ColumnModel> &columns, QList<Row> rows, QObject *parent)
    : QAbstractTableModel(parent)
    , columns_(columns)
    , rows_(std::move(rows))
{ }

QList<RowValuesModel::Row> RowValuesModel::fromLines(const QList<SelectedItemModel> &lines)
{
    QList<Row> rows;
    rows.reserve(lines.size());
    for (const SelectedItemModel &line : lines)
        rows.append({line.itemCode, line.quantity, line.whsecode, line.uom});
    return rows;
}

QList<RowValuesModel::Row> RowValuesModel::fromIssueRows(const QList<GoodsIssueRowModel> &issueRows)
{
    QList<Row> rows;
    rows.reserve(issueRows.size());
    for (const GoodsIssueRowModel &row : issueRows)
        rows.append({row.itemCode.text(), row.quantity, row.whsecode.text(), row.uom.text()});
    return rows;
}

int RowValuesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RowValuesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RowValuesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const Row &row = rows_[index.row()];
    // Cells are chosen by the column's key and not by its position, so the list can be reordered
    // without a change here. A key other than the three tested below shows the unit.
    const QString &key = columns_[index.column()].jsonKey;
    if (key == QLatin1String("quantity"))
        return GridCells::amount(row.quantity, role, true);
    if (key == QLatin1String("item_code"))
        return GridCells::text(row.itemCode, role, true);
    if (key == QLatin1String("whsecode"))
        return GridCells::text(row.whsecode, role, true);
    return GridCells::text(row.uom, role, true);
}

QVariant RowValuesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return orientation == Qt::Horizontal ? boldHeader(columns_, section, role) : QVariant();
}
