/*
 * Shows the summed rows of the selected goods issues with a summary line and buttons to clear,
 * copy and update. The panel holds no selection of its own: its owner calls showSelection() after
 * a change, and presses go back through actions_. The table reads selectedProxy_, which reads
 * selectedModel_, and that model is replaced when the lines differ. lines_ keeps the last lines
 * shown, both for that comparison and for copySums().
 */
#include "features/goods_issue/presentation/selection_panel.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/widgets/copy_notice.h"
#include "ui/widgets/custom_buttons.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

using namespace ForSapSelection;

SelectionPanel::SelectionPanel(Actions actions, QWidget *parent)
    : QWidget(parent)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("selectionPanel"));
    selectionSummary_ = new QLabel(this);
    selectionSummary_->setObjectName(QStringLiteral("selectionSummary"));
    selectionSummary_->setWordWrap(true);
    clearSelectionButton_ = new CustomButton(
        QStringLiteral("clearSelectionButton"), tr("Clear selection"),
        [this] { actions_.clearSelection(); }, this);
    clearSelectionButton_->setAccessibleDescription(
        tr("Clears the selection on every page; nothing is sent to the server"));
    auto *summaryRow = new QHBoxLayout;
    summaryRow->addWidget(selectionSummary_, 1);
    summaryRow->addWidget(clearSelectionButton_);

    selectedTable_ = new FrozenColumnsTableView(1, this);
    selectedTable_->setObjectName(QStringLiteral("selectedItemTable"));
    selectedTable_->setAccessibleName(tr("Selected items"));
    selectedTable_->setAccessibleDescription(tr(
        "The selected goods issues' rows summed per item, warehouse and unit; Ctrl+C copies them"));
    selectedTable_->setSelectionMode(QAbstractItemView::NoSelection);
    copyButton_ = new CustomButton(
        QStringLiteral("copyButton"), tr("Copy"), [this] { copySums(); }, this);
    copyButton_->setAccessibleDescription(
        tr("Copies the sums to the clipboard for entry into SAP"));
    // Starts without a handler; showSelection() gives it one once an update is possible.
    updateSapButton_ = new CustomFilledButton(
        QStringLiteral("updateSapButton"), tr("Update SAP"), nullptr, this);
    updateSapButton_->setAccessibleDescription(
        tr("Records a SAP number on every selected goods issue (Ctrl+U)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyButton_);
    buttons->addSpacing(10);
    buttons->addWidget(updateSapButton_);
    buttons->addStretch();
    auto *selectionLayout = new QVBoxLayout(this);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    selectionLayout->addLayout(summaryRow);
    selectionLayout->addWidget(selectedTable_, 1);
    selectionLayout->addLayout(buttons);
    // Keeps the panel wide enough for both buttons side by side: with widths of 80 and 110, the
    // gap of 10 and a layout spacing of 6, the minimum is 206.
    setMinimumWidth(copyButton_->sizeHint().width() + updateSapButton_->sizeHint().width() + 10
        + selectionLayout->spacing());
}

SelectionPanel::~SelectionPanel()
{
    // The proxy and the model are members and are destroyed before the base class deletes the
    // child widgets, so the table would otherwise outlive what it shows.
    selectedTable_->setModel(nullptr); // the view lets go of the model first
}

void SelectionPanel::showSelection(const QList<SelectedItemModel> &lines, const QString &summary,
    bool anySelected, bool canUpdateSap)
{
    // The test for a missing model matters on the first call: an empty selection equals the empty
    // lines_, and without it the table would get no model and no columns.
    if (!selectedModel_ || lines != lines_) {
        lines_ = lines;
        auto next = std::make_unique<RowValuesModel>(
            SelectedTableSettings::tableColumns(), RowValuesModel::fromLines(lines_));
        // The proxy moves to the new model before the assignment below destroys the old one, so it
        // is not left on a deleted source.
        selectedProxy_.setSourceModel(next.get());
        selectedModel_ = std::move(next);
        // Needed once, as the proxy stays the same. It has to come before applyColumns(), because
        // a header has no sections until its view has a model.
        if (!selectedTable_->model())
            selectedTable_->setModel(&selectedProxy_);
        applyColumns(selectedTable_->horizontalHeader(), SelectedTableSettings::tableColumns(),
            int(SelectedTableSettings::tableColumns().size()) - 1);
    }
    selectionSummary_->setText(summary);
    selectionSummary_->setAccessibleName(summary);
    // Both handlers are set on every call, even when the lines are unchanged, because the two
    // flags can change without them. An empty function takes the handler away.
    clearSelectionButton_->setOnPressed(
        anySelected ? [this] { actions_.clearSelection(); } : std::function<void()>());
    updateSapButton_->setOnPressed(
        canUpdateSap ? [this] { actions_.updateSap(); } : std::function<void()>());
}

// Goes through the button's own click, so it runs the same action as a press and does nothing
// while the button is disabled.
void SelectionPanel::pressUpdateSap()
{
    if (updateSapButton_->isEnabled())
        updateSapButton_->click();
}

void SelectionPanel::copySums()
{
    const QList<SelectedItemModel> &lines = lines_;
    if (lines.isEmpty())
        return;
    // Checked before the clipboard is touched: one sum that is too large stops the whole copy, and
    // the earlier clipboard content stays. The message names only the first such line.
    const QList<SelectedItemModel> tooLarge = linesTooLargeToShow(lines);
    if (!tooLarge.isEmpty()) {
        CustomDialogBox::errorMessage(this,
            tr("The quantities of %1 in warehouse %2 add up to more than a number can hold. "
               "Check the selected goods issues; nothing was copied.")
                .arg(tooLarge.first().itemCode, tooLarge.first().whsecode));
        return;
    }
    QApplication::clipboard()->setText(clipboardText(lines));
    // The sums are on the clipboard by now; a hidden panel only skips the notice.
    if (!isVisible())
        return;
    const QStringList mixedUnits = itemsInSeveralUnits(lines);
    if (mixedUnits.isEmpty()) {
        showNotice(this, tr("Copied"));
    } else {
        // The clipboard carries no units: the user must see which lines to check.
        showNotice(this, tr("Copied. Check the units before entering them in SAP: "),
            mixedUnits.size() == 1
                ? tr("%1 appears in more than one unit").arg(mixedUnits.first())
                : tr("%1 appear in more than one unit").arg(mixedUnits.join(QStringLiteral(", "))),
            8000);
    }
}
