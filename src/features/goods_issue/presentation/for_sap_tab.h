#pragma once

#include "features/goods_issue/bloc/goods_issue_blocs.h"
#include "features/goods_issue/data/goods_issue_query.h"
#include "features/goods_issue/data/goods_issue_repo.h"
#include "features/goods_issue/presentation/base_goods_issue.h"
#include "features/goods_issue/presentation/select_all_check_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QCoroTask>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <memory>
#include <optional>

class FrozenColumnsTableView;
class GoodsIssueDataSource;
class GridPager;
class SelectionPanel;
class CustomButton;
class CustomFilledButton;
class QLabel;
class QSplitter;

// The main work: goods issues still to be posted to SAP, page by page; a
// selection across pages; its rows summed for SAP; copying the sums; and
// recording the SAP number on every selected issue at once.
class ForSapTab : public QWidget
{
    Q_OBJECT

public:
    ForSapTab(AppContext &context, QWidget *parent = nullptr);
    ~ForSapTab() override;

    const QList<GoodsIssueHeaderModel> &selectedHeaders() const { return selected_; }
    FetchingGoodsIssueBloc &fetchBloc() { return fetch_; }
    GoodsIssueUpdateSapBloc &updateBloc() { return update_; }

    void clearSelected();
    void onRefresh(const QString &branch, const QString &endDate, const QString &startDate);
    static constexpr int mostMatchingAtOnce = 10000;
    void onClearFilter();
    void onPageChanged(int page, int rowPerPage, const QString &startDate, const QString &endDate,
        const QString &branch);
    void onPageSizeChanged(
        int size, const QString &startDate, const QString &endDate, const QString &branch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load(const GoodsIssueQuery &query);
    GoodsIssueQuery currentFilters() const;
    void reloadAfterUpdate();
    void clearSelectedUntilAnswer();
    void restoreSelectionAfterNoAnswer();
    void setSelection(QList<GoodsIssueHeaderModel> selected);
    void renderList();
    void renderSelection();
    void reactToList();
    void reactToUpdate();
    void askForSapNumber();
    void submitSapNumber(const QString &text);
    void toggleSelectAll();
    QCoro::Task<> selectAllMatching();
    void sizePanels();
    void installShortcuts();
    QWidget *buildGridPanel();

    AppContext &context_;
    GoodsIssueRepo repo_;
    FetchingGoodsIssueBloc fetch_;
    GoodsIssueUpdateSapBloc update_;
    OverlayHold listOverlay_;
    OverlayHold updateOverlay_;
    QString userBranch_;
    int rowsPerPage_ = 20;
    const QList<int> rowsPerPageChoices_ {20, 50, 100, 1000};
    QList<GoodsIssueHeaderModel> selected_;
    // The selection a filter change cleared, with the page's ticks: back on
    // screen if the load fails or is called off.
    struct ClearedSelection
    {
        QList<GoodsIssueHeaderModel> selected;
        QList<GoodsIssueHeaderModel> pageHeaders;
    };
    std::optional<ClearedSelection> clearedByLoad_;
    GoodsIssueQuery requested_; // the newest load: its answer is what shows
    GoodsIssueQuery shownQuery_; // the load whose answer is on screen
    bool selectingAllMatching_ = false;
    int shownPage_ = 1; // the page on screen, counted from 1
    PaginatedResultGoodsIssue shownResult_;
    bool userSizedPanels_ = false;
    bool firstListShown_ = false;

    BaseGoodsIssue *filters_;
    QSplitter *splitter_;
    QWidget *gridPanel_;
    SelectionPanel *selectionPanel_;
    FrozenColumnsTableView *grid_;
    MultiColumnSortProxy proxy_;
    std::unique_ptr<GoodsIssueDataSource> source_;
    GridPager *pager_;
    SelectAllCheckBox *selectAll_;
    CustomButton *selectAllMatching_;
};
