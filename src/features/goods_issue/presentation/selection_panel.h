#pragma once

#include "features/goods_issue/data/goods_issue_models.h"
#include "ui/grid/multi_column_sort_proxy.h"

#include <QWidget>
#include <functional>
#include <memory>

class CustomButton;
class CustomFilledButton;
class FrozenColumnsTableView;
class QLabel;
class RowValuesModel;

// The right-hand panel of the "For Sap" tab: how many goods issues are
// selected, their rows summed per item, warehouse and unit, and the
// buttons that act on the selection (clear, copy the sums, record a SAP number).
class SelectionPanel : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> clearSelection;
        std::function<void()> updateSap;
    };

    explicit SelectionPanel(Actions actions, QWidget *parent = nullptr);
    ~SelectionPanel() override;

    // Shows the selection: its summed rows, what it holds, and which buttons work.
    void showSelection(const QList<SelectedItemModel> &lines, const QString &summary,
        bool anySelected, bool canUpdateSap);
    // Puts the sums on the clipboard as SAP takes them.
    void copySums();
    // Update SAP, when there is a selection to record a number on.
    void pressUpdateSap();

private:
    Actions actions_;
    QList<SelectedItemModel> lines_;
    QLabel *selectionSummary_;
    CustomButton *clearSelectionButton_;
    FrozenColumnsTableView *selectedTable_;
    std::unique_ptr<RowValuesModel> selectedModel_;
    MultiColumnSortProxy selectedProxy_;
    CustomButton *copyButton_;
    CustomFilledButton *updateSapButton_;
};
