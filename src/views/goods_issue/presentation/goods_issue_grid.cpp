/*
 * Supplies the cells of the goods issue tables and the pager that can stand below a grid.
 * GoodsIssueDataSource holds one page of issue headers with a check box per row, RowValuesModel
 * holds item lines and picks each cell by its column's key, and both take their header cells from
 * boldHeader. The header model does not load pages itself: handlePageChange passes a one-based
 * page number to a hook, and replacePageHeaders puts other headers in place. GridPager keeps the
 * total, the page size and the current page, asks its own hook before it moves, and redraws its
 * buttons through render.
 */
#include "views/goods_issue/presentation/goods_issue_grid.h"
#include "shared/grid_views.h"
#include "utils/formatters.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// Sorting gets the microseconds since the epoch, so dates are ordered by time and not by their
// formatted text. A missing date goes to GridCells::text as an empty optional for whatever role is
// asked, sorting included.
QVariant dateCell(const std::optional<DateTime> &date, int role)
{
    if (!date)
        return GridCells::text(std::nullopt, role, true);
    if (role == GridRoles::sortValue)
        return date->microsecondsSinceEpoch();
    return GridCells::text(dateFormatter(*date), role, true);
}

// Answers the label and the alignment. A section outside the list or another role gives an invalid
// QVariant, which leaves the view to its default.
QVariant boldHeader(const QList<ColumnModel> &columns, int section, int role)
{
    if (section < 0 || section >= columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns[section].label;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace

GoodsIssueDataSource::GoodsIssueDataSource(const QList<GoodsIssueHeaderModel> &page,
    const QList<GoodsIssueHeaderModel> &selected, Hooks hooks, QObject *parent)
    : QAbstractTableModel(parent)
    , hooks_(std::move(hooks))
{
    // The selection is matched by id, so it holds for rows that come from another load. A header
    // without an id starts unselected: with ids 4, 5 and none on the page and 5 selected, just the
    // second row is checked.
    QSet<qint64> selectedIds;
    for (const GoodsIssueHeaderModel &header : selected)
        if (header.id)
            selectedIds.insert(*header.id);
    headers_.reserve(page.size());
    for (const GoodsIssueHeaderModel &header : page)
        headers_.append(header.withSelected(header.id && selectedIds.contains(*header.id)));
}

// Announces changed cells, not added or removed rows, so the new list must have as many headers as
// the one it replaces.
void GoodsIssueDataSource::replacePageHeaders(QList<GoodsIssueHeaderModel> headers)
{
    headers_ = std::move(headers);
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The pager counts from 0 and the hook from 1, so moving to index 2 requests page 3. Returning
// true lets the pager move at once, before any new headers have arrived.
bool GoodsIssueDataSource::handlePageChange(int oldIndex, int newIndex)
{
    if (newIndex != oldIndex && hooks_.onPageRequested)
        hooks_.onPageRequested(newIndex + 1);
    return true;
}

// A valid parent asks for the children of a cell. A flat table has none, so the answer must be 0;
// columnCount follows the same rule.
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
    switch (index.column()) {
    case selectedColumn:
        if (role == Qt::CheckStateRole)
            return header.isSelected ? Qt::Checked : Qt::Unchecked;
        if (role == GridRoles::sortValue)
            return header.isSelected;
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
            return QIcon(QStringLiteral(":/assets/icons/eye.svg"));
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return tr("Details");
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

// Accepts a change of the check box and nothing else; other columns and roles return false and
// leave the row alone.
bool GoodsIssueDataSource::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != selectedColumn || role != Qt::CheckStateRole)
        return false;
    // The new state may arrive as a Qt::CheckState or as a plain integer, so both readings are
    // tried. Partially checked counts as not selected.
    const bool selected
        = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == int(Qt::Checked);
    // The hook gets this local copy and not the list element, so its argument stays valid even if
    // the hook replaces headers_.
    GoodsIssueHeaderModel copy = headers_[index.row()].withSelected(selected);
    headers_[index.row()] = copy;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    const auto &hook = selected ? hooks_.onRowChecked : hooks_.onRowUnchecked;
    if (hook)
        hook(copy);
    return true;
}

Qt::ItemFlags GoodsIssueDataSource::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Without this flag the view shows the box but does not let the user toggle it, and setData is
    // not reached by a click.
    if (index.column() == selectedColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant GoodsIssueDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    return orientation == Qt::Horizontal
        ? boldHeader(GoodsIssueTableSettings::tableColumns(), section, role)
        : QVariant();
}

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

// Fills Row in the same field order as fromLines, so one data method can show both kinds of line.
QList<RowValuesModel::Row> RowValuesModel::fromIssueRows(const QList<GoodsIssueRowModel> &issueRows)
{
    QList<Row> rows;
    rows.reserve(issueRows.size());
    for (const GoodsIssueRowModel &row : issueRows)
        rows.append({row.itemCode, row.quantity, row.whsecode, row.uom});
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
    // The cell is chosen by key and not by position, so columns can change places freely. A key
    // other than the three tested below shows the unit.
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

// Rounds up: 21 rows at 10 per page give (21 + 9) / 10 = 3 pages. No rows, or a page size of 0,
// still counts as one page, which also avoids a division by zero.
int GridPager::pageCount(qint64 total, int rowsPerPage)
{
    if (total <= 0 || rowsPerPage <= 0)
        return 1;
    return int((total + rowsPerPage - 1) / rowsPerPage);
}

GridPager::GridPager(QList<int> rowsPerPageChoices, QWidget *parent)
    : QWidget(parent)
    , pageButtons_(new QHBoxLayout)
    , first_(new QPushButton(QStringLiteral("«"), this))
    , previous_(new QPushButton(QStringLiteral("‹"), this))
    , next_(new QPushButton(QStringLiteral("›"), this))
    , last_(new QPushButton(QStringLiteral("»"), this))
    , rowsPerPageBox_(new QComboBox(this))
{
    setObjectName(QStringLiteral("pager"));
    setFixedHeight(60);
    const QList<std::pair<QPushButton *, QString>> named {{first_, tr("First page")},
        {previous_, tr("Previous page")}, {next_, tr("Next page")}, {last_, tr("Last page")}};
    for (const auto &[button, name] : named) {
        button->setAccessibleName(name);
        button->setToolTip(name);
        // The object name comes from the visible name: "First page" becomes "firstpageButton".
        button->setObjectName(
            name.at(0).toLower() + QString(name).remove(u' ').mid(1) + QStringLiteral("Button"));
        button->setFixedSize(40, 40);
        button->setCursor(Qt::PointingHandCursor);
    }
    // The number is stored as item data beside its text, because setRowsPerPage and the activated
    // handler look it up there.
    for (int choice : rowsPerPageChoices)
        rowsPerPageBox_->addItem(QString::number(choice), choice);
    rowsPerPageBox_->setObjectName(QStringLiteral("rowsPerPageBox"));
    rowsPerPageBox_->setAccessibleName(tr("Rows per page"));
    rowsPerPageBox_->setAccessibleDescription(tr("How many rows each page shows"));

    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(first_);
    layout->addWidget(previous_);
    layout->addLayout(pageButtons_);
    layout->addWidget(next_);
    layout->addWidget(last_);
    layout->addSpacing(16);
    layout->addWidget(new QLabel(tr("Rows per page"), this));
    layout->addWidget(rowsPerPageBox_);

    connect(first_, &QPushButton::clicked, this, [this] { goToPage(0); });
    // current_ may lie past the last page after the total shrank. With current_ 7 and 3 pages,
    // page index 2 is shown, so going back must lead to 1 and not to 6.
    connect(previous_, &QPushButton::clicked, this,
        [this] { goToPage(qMin(current_, pages() - 1) - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { goToPage(current_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { goToPage(pages() - 1); });
    // QComboBox::activated fires for a user's choice and not for setCurrentIndex, so
    // setRowsPerPage does not come back here. The size is only announced; the listener has to call
    // setRowsPerPage with it.
    connect(rowsPerPageBox_, &QComboBox::activated, this, [this](int index) {
        const int chosen = rowsPerPageBox_->itemData(index).toInt();
        if (chosen == rowsPerPage_)
            return;
        Q_EMIT rowsPerPageChosen(chosen);
        goToFirstPage();
    });
    render();
}

void GridPager::setTotal(qint64 total)
{
    total_ = total;
    render();
}

// A size that is not among the choices still counts for the paging; the box then keeps its old
// entry.
void GridPager::setRowsPerPage(int rowsPerPage)
{
    rowsPerPage_ = rowsPerPage;
    const int index = rowsPerPageBox_->findData(rowsPerPage);
    if (index >= 0)
        rowsPerPageBox_->setCurrentIndex(index);
    render();
}

// Bounds the index first, so "next" on the last page ends as no move. The hook is asked with the
// old and new index before current_ changes, and its false answer leaves the pager where it was.
void GridPager::goToPage(int index)
{
    index = qBound(0, index, pages() - 1);
    if (index == current_)
        return;
    if (hook_ && !hook_(current_, index))
        return;
    current_ = index;
    render();
}

void GridPager::render()
{
    // The page index is kept as it is (a smaller total may come and go);
    // only what is shown is bounded.
    const int shown = qBound(0, current_, pages() - 1);
    // Later, not now: the clicked page button may be the one being replaced.
    while (QLayoutItem *item = pageButtons_->takeAt(0)) {
        // Deletion waits for the event loop, so the old button is hidden now and does not show
        // beside its replacement.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands the layout item to the caller. Deleting it does not delete the button it
        // held.
        delete item;
    }
    const int count = pages();
    // Shows at most five pages with the current one in the middle where possible. Of 10 pages,
    // index 6 starts at 4 (buttons 5 to 9) and index 9 is held at 5 (buttons 6 to 10); with 3
    // pages the start is 0.
    const int firstShown = qBound(0, shown - 2, qMax(0, count - 5));
    for (int page = firstShown; page < qMin(count, firstShown + 5); ++page) {
        auto *button = new QPushButton(QString::number(page + 1), this);
        button->setObjectName(QStringLiteral("pageButton%1").arg(page + 1));
        button->setAccessibleName(tr("Page %1").arg(page + 1));
        button->setAccessibleDescription(tr("Shows page %1").arg(page + 1));
        button->setFixedSize(50, 50);
        button->setCheckable(true);
        button->setChecked(page == shown);
        button->setCursor(Qt::PointingHandCursor);
        // A click toggles a checkable button by itself. When goToPage returns early, for the same
        // page or a refused one, the second render puts the check mark back on the page shown.
        connect(button, &QPushButton::clicked, this, [this, page] {
            goToPage(page);
            render();
        });
        pageButtons_->addWidget(button);
    }
    first_->setEnabled(shown > 0);
    previous_->setEnabled(shown > 0);
    next_->setEnabled(shown < count - 1);
    last_->setEnabled(shown < count - 1);
}
