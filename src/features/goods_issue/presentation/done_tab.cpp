/*
 * Lists the goods issues that already carry a SAP number in a sortable grid with filters and a
 * pager. The filter bar, the pager and F5 each lead to load(), which notes the query in requested_
 * and hands it to the fetch bloc; react() then handles the states that come back. On success
 * requested_ becomes inForce_ and the grid gets a new model. On an error or a load called off, the
 * bar and the pager go back to inForce_, so they keep matching the list on screen.
 */
#include "features/goods_issue/presentation/done_tab.h"
#include "data/app_repo_provider.h"
#include "data/auth/auth_repo.h"
#include "features/goods_issue/presentation/base_goods_issue.h"
#include "features/goods_issue/presentation/goods_issue_details_dialog.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_pager.h"
#include "ui/grid/trailing_icon_delegate.h"
#include "ui/shell/layout_memory.h"

#include <QHeaderView>
#include <QIcon>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

DoneTab::DoneTab(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , repo_(context.repos.api())
    , fetch_(repo_)
    , overlay_(context.overlay)
    , userBranch_(context.repos.get<AuthRepo>().user()
              ? context.repos.get<AuthRepo>().user()->branch.value_or(QString())
              : QString())
{
    setObjectName(QStringLiteral("doneTab"));
    if (context_.layout)
        rowsPerPage_ = context_.layout->rowsPerPage(
            QStringLiteral("done"), rowsPerPage_, rowsPerPageChoices_);
    filters_ = new BaseGoodsIssue(
        context_, userBranch_,
        [this](const GoodsIssueFilters &f) {
            GoodsIssueQuery query
                = GoodsIssueQuery::filtered(f.startDate, f.endDate, f.branch, inForce_.size);
            query.forSap = false;
            load(query);
        },
        [this] {
            // Clear starts from a fresh query and carries over just the page size; the user's
            // branch, set for the first load, is not put back.
            GoodsIssueQuery query;
            query.forSap = false;
            query.size = inForce_.size;
            load(query);
        },
        this);

    auto *panel = new QWidget;
    grid_ = new FrozenColumnsTableView(1, panel);
    grid_->setObjectName(QStringLiteral("postedIssuesGrid"));
    grid_->setAccessibleName(tr("Posted goods issues"));
    grid_->setAccessibleDescription(
        tr("Goods issues that carry a SAP number; Enter copies a cell or opens the details"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setItemDelegateForColumn(
        PostedIssuesModel::detailsColumn, new TrailingIconDelegate(grid_));
    grid_->setCellAction(PostedIssuesModel::detailsColumn, [this](const QModelIndex &index) {
        // The index belongs to the sorted view; mapToSource() turns it into the model's row, which
        // is the position in issues().
        const QModelIndex source = proxy_.mapToSource(index);
        if (model_ && source.isValid() && source.row() < model_->issues().size())
            GoodsIssueDetailsDialog::open(this, model_->issues().at(source.row()));
    });
    pager_ = new GridPager(rowsPerPageChoices_, panel);
    pager_->setObjectName(QStringLiteral("donePager"));
    pager_->setRowsPerPage(rowsPerPage_);
    pager_->setPageChangeHook([this](int, int to) {
        // The pager counts pages from 0, the query from 1: moving to the third page gives to = 2
        // and asks for page 3, and showInForce() takes the 1 off again.
        load(currentFilters().withPage(to + 1));
        return true;
    });
    connect(pager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        GoodsIssueQuery query = currentFilters();
        query.size = n;
        load(query);
    });
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(grid_, 1);
    panelLayout->addWidget(pager_);
    filters_->setContent(panel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(filters_);

    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &DoneTab::reload);
    connect(&fetch_, &BlocBase::stateChanged, this, &DoneTab::react);

    // An empty model gives the grid its columns before the first answer comes.
    model_ = std::make_unique<PostedIssuesModel>(QList<GoodsIssueHeaderModel> {});
    proxy_.setSourceModel(model_.get());
    grid_->setModel(&proxy_);
    keepSorting(context_.layout, QStringLiteral("postedIssues"), grid_, proxy_);
    applyColumns(
        grid_->horizontalHeader(), PostedIssuesModel::columns(), PostedIssuesModel::remarksColumn);
    GoodsIssueQuery first;
    first.forSap = false;
    first.branch = userBranch_;
    first.size = rowsPerPage_;
    // Set before any answer, so that F5, the filter callbacks and a failed first load have a query
    // to go by; listShown_ stays false until a list has come.
    inForce_ = first;
    load(first);
}

// Members are destroyed before the QWidget base deletes the child widgets, so the grid would
// outlive proxy_ and must let go of it first.
DoneTab::~DoneTab()
{
    grid_->setModel(nullptr);
}

void DoneTab::reload()
{
    load(inForce_);
}

// The page is dropped because it means other rows once the size changes: page 5 holds rows 81 to
// 100 at 20 per page, but 401 to 500 at 100.
GoodsIssueQuery DoneTab::currentFilters() const
{
    GoodsIssueQuery query = inForce_;
    query.page.reset();
    return query;
}

void DoneTab::load(const GoodsIssueQuery &query)
{
    requested_ = query;
    fetch_.add(LoadAllGoodsIssue {query});
}

void DoneTab::react()
{
    const FetchingGoodsIssueState &state = fetch_.state();
    switch (state.status) {
    case FetchingStatus::loading:
        overlay_.show();
        return;
    case FetchingStatus::error:
        overlay_.hide();
        showInForce();
        // The extra line comes just when a list is on screen and something else was asked for; a
        // failed F5 repeats inForce_, so its message stands alone.
        CustomDialogBox::errorMessage(this,
            listShown_ && requested_ != inForce_
                ? state.statusMessage + QLatin1Char('\n') + listUnchangedNote()
                : state.statusMessage);
        return;
    case FetchingStatus::init: // called off
        overlay_.hide();
        showInForce();
        return;
    case FetchingStatus::success:
        break;
    }
    overlay_.hide();
    // Only what carries a SAP number is done, whatever else a server sends.
    QList<GoodsIssueHeaderModel> posted;
    for (const GoodsIssueHeaderModel &issue : state.result.data)
        if (issue.sapNumber)
            posted << issue;
    // The query comes into force with its answer, not before.
    inForce_ = requested_;
    listShown_ = true;
    if (context_.layout)
        context_.layout->setRowsPerPage(QStringLiteral("done"), inForce_.size);
    const qint64 total = state.result.pagination ? state.result.pagination->total : 0;
    pager_->setTotal(total);
    showInForce();
    auto next = std::make_unique<PostedIssuesModel>(std::move(posted));
    // The proxy moves to the new model first, since the assignment to model_ deletes the old one.
    proxy_.setSourceModel(next.get());
    model_ = std::move(next);
    applyColumns(
        grid_->horizontalHeader(), PostedIssuesModel::columns(), PostedIssuesModel::remarksColumn);
    grid_->scrollToTop();
}

void DoneTab::showInForce()
{
    // The pager and the bar moved as the user asked; they show what is in force.
    pager_->setRowsPerPage(inForce_.size);
    pager_->setCurrentPage(inForce_.pageNumber() - 1);
    filters_->showFiltersInForce(GoodsIssueFilters::of(inForce_));
}
