/*
 * Feeds the grid from a complete list held in memory, of which it exposes one page at a time.
 * handlePageChange() copies a slice of the list into the page, and the row count and cells are
 * read from that slice alone. The column numbers in data() follow the order of the shared column
 * list, so the two have to change together. List and page size are fixed at construction; a change
 * of either takes a new object.
 */
#include "features/bom/presentation/bom_list_data_source.h"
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

// Members are initialised in their order of declaration: the full list is filled before the page
// is cut from it, while rowsPerPage_ is still unset at that point, which is why the slice uses the
// parameter.
BomListDataSource::BomListDataSource(QList<BoMModelPtr> all, int rowsPerPage, QObject *parent)
    : QAbstractTableModel(parent)
    , all_(std::move(all))
    , page_(all_.mid(0, qMin<qsizetype>(rowsPerPage, all_.size())))
    , rowsPerPage_(rowsPerPage)
{ }

// Page numbers count from zero, and the old one is not needed.
bool BomListDataSource::handlePageChange(int, int newIndex)
{
    // With 25 bills at 10 a page, index 2 starts at 20 and the page gets the remaining 5. The
    // index is widened first, so the product cannot overflow an int.
    const qsizetype start = qsizetype(newIndex) * rowsPerPage_;
    if (start >= all_.size())
        return true; // the rows on screen stay
    // The new page may have another number of rows, so views and the proxy are told to drop their
    // old indexes.
    beginResetModel();
    page_ = all_.mid(start, qMin<qsizetype>(rowsPerPage_, all_.size() - start));
    endResetModel();
    return true;
}

int BomListDataSource::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets zero.
    return parent.isValid() ? 0 : int(page_.size());
}

int BomListDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(BomListTableSettings::columnName().size());
}

Qt::ItemFlags BomListDataSource::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Views open an editor only on items with this flag. setData() is not overridden, so the model
    // takes over nothing from it.
    return index.isValid() ? flags | Qt::ItemIsEditable : flags;
}

QVariant BomListDataSource::data(const QModelIndex &index, int role) const
{
    // An index kept from a longer page may lie beyond the current one; it gets an empty value
    // instead of a read past the end.
    if (!index.isValid() || index.row() >= page_.size())
        return {};
    const BoMModel &bom = *page_[index.row()];
    switch (index.column()) {
    case 0:
        // The first column answers these three roles itself, for its open action; the other roles
        // go to the same helper as the text columns.
        if (role == Qt::DecorationRole)
            return openIcon_.icon();
        if (role == Qt::ToolTipRole)
            return tr("Open %1").arg(bom.itemCode);
        if (role == Qt::AccessibleDescriptionRole)
            return tr("Enter opens this bill of materials");
        return GridCells::text(bom.itemCode, role, false);
    case 1:
        return GridCells::amount(bom.quantity, role, false);
    case 2:
        return GridCells::text(bom.uom, role, false);
    case 3:
        return GridCells::amount(bom.baseWeight, role, false);
    case 4:
        return GridCells::text(bom.baseUom, role, false);
    case 5:
        return GridCells::amount(bom.tdw, role, false);
    case 6:
        return GridCells::amount(bom.dwPcUnbake, role, false);
    case 7:
        return GridCells::amount(bom.dwPcBaked, role, false);
    default:
        break;
    }
    return {};
}

QVariant BomListDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    return columnHeader(BomListTableSettings::columnName(), section, orientation, role);
}
