/*
 * Feeds the editor's grid with the component rows that are not marked as removed, one page at a
 * time. The constructor filters the rows and notes where each stood in the full list, because
 * edits address a row by that place and not by its place on screen. Paging then slices the
 * filtered list, and data() reads the current slice. The object works on copies, so a change to
 * the bill's rows takes a new one.
 */
#include "features/bom/presentation/bom_row_data_source.h"
#include "core/formatters.h"
#include "data/app_repo_provider.h"
#include "data/http/failure_text.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_repo.h"
#include "features/bom/presentation/bom_columns.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_pager.h"
#include "ui/router/app_router.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/loading_overlay.h"
#include "ui/widgets/custom_buttons.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/page_header.h"

#include "features/bom/presentation/bom_screen_parts.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace BomScreens;

BomRowDataSource::BomRowDataSource(const QList<BoMRowModel> &rows, int rowsPerPage, QObject *parent)
    : QAbstractTableModel(parent)
    , rowsPerPage_(rowsPerPage)
{
    // Of three rows with the second removed, the third becomes the second visible row but keeps
    // position 2, its index among all rows.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i].isRemoved)
            visible_.append({rows[i], i});
    page_ = visible_.mid(0, qMin<qsizetype>(rowsPerPage, visible_.size()));
}

// Page numbers count from zero: at 10 rows a page, index 1 starts at visible row 10.
bool BomRowDataSource::handlePageChange(int, int newIndex)
{
    const qsizetype start = qsizetype(newIndex) * rowsPerPage_;
    beginResetModel();
    // A page past the end becomes empty here, whereas BomListDataSource keeps its old rows in that
    // case. The test also keeps the length given to mid() from going negative, which would mean
    // the whole rest of the list.
    page_ = start >= visible_.size()
        ? QList<VisibleBomRow> {}
        : visible_.mid(start, qMin<qsizetype>(rowsPerPage_, visible_.size() - start));
    endResetModel();
    return true;
}

int BomRowDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(page_.size());
}

int BomRowDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(BomRowTableSettings::columnName().size());
}

QVariant BomRowDataSource::data(const QModelIndex &index, int role) const
{
    // Indexes kept from a longer page get an empty value instead of a read past the end.
    if (!index.isValid() || index.row() >= page_.size())
        return {};
    const BoMRowModel &row = page_[index.row()].row;
    switch (index.column()) {
    case 0:
        if (role == Qt::DecorationRole)
            return rowMenuIcon_.icon();
        if (role == Qt::ToolTipRole)
            return tr("Row menu");
        // Screen readers hear the item code together with the menu, since the icon alone tells
        // them nothing.
        if (role == Qt::AccessibleTextRole)
            return tr("%1, row menu").arg(row.itemCode);
        if (role == Qt::AccessibleDescriptionRole)
            return tr("Enter opens Edit and Remove for this row");
        return GridCells::text(row.itemCode, role, false);
    case 1:
        return GridCells::amount(row.quantity, role, false);
    case 2:
        return GridCells::text(row.uom, role, false);
    default:
        break;
    }
    return {};
}

QVariant BomRowDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    return columnHeader(BomRowTableSettings::columnName(), section, orientation, role);
}
