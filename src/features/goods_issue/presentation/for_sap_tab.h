#pragma once

#include "features/goods_issue/bloc/for_sap_work_bloc.h"
#include "features/goods_issue/presentation/base_goods_issue.h"
#include "features/goods_issue/presentation/select_all_check_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QPointer>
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
class QProgressDialog;

// The main work: goods issues still to be posted to SAP, page by page; a
// selection across pages; its rows summed for SAP; copying the sums; and
// recording the SAP number on every selected issue at once. The tab renders
// the state of its `ForSapWorkBloc` and sends it the user's events; the
// holder outlives the tab for the signed-in session.
class ForSapTab : public QWidget
{
    Q_OBJECT

public:
    ForSapTab(AppContext &context, std::shared_ptr<ForSapWorkBloc> work, QWidget *parent = nullptr);
    ~ForSapTab() override;

    // The holder a session's For-SAP tabs share: the user's branch, the rows
    // per page kept from last time, and its selection told as unsaved work.
    static std::shared_ptr<ForSapWorkBloc> newWork(AppContext &context);

    ForSapWorkBloc &work() { return *work_; }
    const QList<GoodsIssueHeaderModel> &selectedHeaders() const { return work_->state().selection; }
    FetchingGoodsIssueBloc &fetchBloc() { return work_->fetchBloc(); }
    GoodsIssueUpdateSapBloc &updateBloc() { return work_->updateBloc(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void renderList(const ForSapWorkState &state);
    void renderSelection(const ForSapWorkState &state);
    void renderWalk(const ForSapWorkState &state);
    void react(const ForSapWorkState &state);
    void askForSapNumber();
    void sizePanels();
    void installShortcuts();
    QWidget *buildGridPanel();

    AppContext &context_;
    std::shared_ptr<ForSapWorkBloc> work_;
    OverlayHold listOverlay_;
    OverlayHold updateOverlay_;
    static inline const QList<int> rowsPerPageChoices_ {20, 50, 100, 1000};
    int renderedAnswer_ = -1; // the answer the grid's model was made from
    int shownMessage_ = 0; // the serial of the last message shown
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
    QPointer<QProgressDialog> walkProgress_;
};
