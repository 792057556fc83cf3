/*
 * Shows the rows of one goods issue in a modal dialog of fixed size. open() builds the dialog from
 * a header; the constructor turns that header's rows into a RowValuesModel, puts a sort proxy over
 * it and gives the proxy to the table. titleFor() makes the window title, which also serves as the
 * accessible name. Nothing is written back to the header.
 */
#include "features/goods_issue/presentation/goods_issue_details_dialog.h"
#include "core/formatters.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/grid_cells.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/widgets/custom_buttons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

GoodsIssueDetailsDialog::GoodsIssueDetailsDialog(
    QWidget *window, const GoodsIssueHeaderModel &header)
    : QDialog(window)
{
    setObjectName(QStringLiteral("goodsIssueDetailsDialog"));
    setWindowTitle(titleFor(header));
    setAccessibleName(windowTitle());
    setDialogFrame(this);
    setModal(true);
    setFixedSize(680, 420); // within 800 x 450; a fixed size is never offered to maximise
    auto *layout = new QVBoxLayout(this);
    auto *table = new FrozenColumnsTableView(0, this);
    table->setObjectName(QStringLiteral("issueRowTable"));
    table->setAccessibleName(tr("Rows of %1").arg(header.reference.value_or(QString())));
    table->setAccessibleDescription(tr("Item, quantity, warehouse and unit of each row"));
    // The model only refers to the column list, which is process-wide and so outlives it. The rows
    // are copied, so the dialog does not need the header once it is built.
    auto *model = new RowValuesModel(IssueRowTableSettings::tableColumns(),
        RowValuesModel::fromIssueRows(header.issueRow()), this);
    auto *proxy = new MultiColumnSortProxy(this);
    proxy->setSourceModel(model);
    table->setModel(proxy);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    applyColumns(table->horizontalHeader(), IssueRowTableSettings::tableColumns(),
        int(IssueRowTableSettings::tableColumns().size()) - 1);
    layout->addWidget(table);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new CustomButton(
        QStringLiteral("closeButton"), tr("Close"), [this] { accept(); }, this);
    close->setAccessibleDescription(tr("Closes the rows"));
    close->setDefault(true);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

QString GoodsIssueDetailsDialog::titleFor(const GoodsIssueHeaderModel &header)
{
    const QString reference = GridCells::shownText(header.reference.value_or(QString()).left(201));
    const QString date = header.transdate ? dateFormatter(*header.transdate) : QString();
    if (reference.isEmpty() && date.isEmpty())
        return tr("Goods issue");
    if (date.isEmpty())
        return tr("Goods issue %1").arg(reference);
    if (reference.isEmpty())
        return tr("Goods issue of %1").arg(date);
    // Both values go in with one arg() call, so a reference that itself contains %2 is not taken
    // for the place of the date.
    return tr("Goods issue %1 of %2").arg(reference, date);
}

void GoodsIssueDetailsDialog::open(QWidget *page, const GoodsIssueHeaderModel &header)
{
    auto *dialog = new GoodsIssueDetailsDialog(page->window(), header);
    // Set here and not in the constructor: a dialog made directly stays its owner's to delete.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The class's own open() hides the one of QDialog, so the base must be named. The call returns
    // at once.
    dialog->QDialog::open();
}
