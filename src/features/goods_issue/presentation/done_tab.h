#pragma once

#include "features/goods_issue/bloc/goods_issue_blocs.h"
#include "features/goods_issue/data/goods_issue_query.h"
#include "features/goods_issue/data/goods_issue_repo.h"
#include "features/goods_issue/presentation/posted_issues_model.h"
#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QWidget>

class BaseGoodsIssue;
class FrozenColumnsTableView;
class GridPager;
struct ColumnModel;

// The "Done" tab: goods issues that already carry a SAP number, newest
// first, with the same filters, pager and details as the "For Sap" tab.
class DoneTab : public QWidget
{
    Q_OBJECT

public:
    explicit DoneTab(AppContext &context, QWidget *parent = nullptr);
    ~DoneTab() override;

    // Loads the page on screen again, for issues posted meanwhile.
    void reload();
    FetchingGoodsIssueBloc &fetchBloc() { return fetch_; }
    const MultiColumnSortProxy &proxy() const { return proxy_; }

private:
    void load(const GoodsIssueQuery &query);
    GoodsIssueQuery currentFilters() const;
    void react();
    void showInForce();

    AppContext &context_;
    GoodsIssueRepo repo_;
    FetchingGoodsIssueBloc fetch_;
    OverlayHold overlay_;
    QString userBranch_;
    int rowsPerPage_ = 20;
    const QList<int> rowsPerPageChoices_ {20, 50, 100, 1000};
    GoodsIssueQuery requested_; // the newest load
    GoodsIssueQuery inForce_; // the query of the list on screen
    bool listShown_ = false;
    BaseGoodsIssue *filters_;
    FrozenColumnsTableView *grid_;
    GridPager *pager_;
    std::unique_ptr<PostedIssuesModel> model_;
    MultiColumnSortProxy proxy_; // dates by instant, SAP numbers by value
};
