#include "features/goods_issue/presentation/for_sap_tab.h"
#include "core/formatters.h"
#include "data/app_repo_provider.h"
#include "data/auth/auth_repo.h"
#include "data/http/failure_text.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "features/goods_issue/data/matching_issues_walk.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_details_dialog.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "features/goods_issue/presentation/sap_number_dialog.h"
#include "features/goods_issue/presentation/selection_panel.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/grid_pager.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/unsaved_work.h"
#include "ui/widgets/copy_notice.h"
#include "ui/widgets/custom_buttons.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

using namespace ForSapSelection;

namespace {

// The share of the width the grid gets until the user drags the splitter.
constexpr double gridShare = 0.6;

} // namespace

ForSapTab::ForSapTab(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , repo_(context.repos.api())
    , fetch_(repo_)
    , update_(repo_)
    , listOverlay_(context.overlay)
    , updateOverlay_(context.overlay)
    , userBranch_(context.repos.get<AuthRepo>().user()
              ? context.repos.get<AuthRepo>().user()->branch.value_or(QString())
              : QString())
{
    setObjectName(QStringLiteral("forSapTab"));
    if (context_.layout)
        rowsPerPage_ = context_.layout->rowsPerPage(
            QStringLiteral("forSap"), rowsPerPage_, rowsPerPageChoices_);
    filters_ = new BaseGoodsIssue(
        context_, userBranch_,
        [this](const GoodsIssueFilters &f) {
            onRefresh(f.branch, f.endDate, f.startDate);
            pager_->resetToFirstPage();
        },
        [this] {
            onClearFilter();
            pager_->resetToFirstPage();
        },
        this);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setObjectName(QStringLiteral("forSapSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(10);
    splitter_->addWidget(buildGridPanel());
    selectionPanel_ = new SelectionPanel(
        {[this] { clearSelected(); }, [this] { askForSapNumber(); }}, splitter_);
    splitter_->addWidget(selectionPanel_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    splitter_->installEventFilter(this);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        userSizedPanels_ = true;
        if (context_.layout)
            context_.layout->setSplitterState(QStringLiteral("forSap"), splitter_->saveState());
    });
    if (context_.layout
        && splitter_->restoreState(context_.layout->splitterState(QStringLiteral("forSap"))))
        userSizedPanels_ = true; // as the user left it last time

    selectAll_ = new SelectAllCheckBox(tr("Select All"));
    selectAll_->setObjectName(QStringLiteral("selectAllCheckBox"));
    selectAll_->setAccessibleName(tr("Select All"));
    selectAll_->setAccessibleDescription(
        tr("Selects or clears every goods issue on this page (Ctrl+A)"));
    selectAll_->setTristate(true);
    connect(selectAll_, &QCheckBox::clicked, this, &ForSapTab::toggleSelectAll);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(splitter_, 1);
    bodyLayout->addSpacing(10);
    selectAllMatching_ = new CustomButton(
        QStringLiteral("selectAllMatchingButton"), QString(), [this] { selectAllMatching(); },
        body);
    selectAllMatching_->setAccessibleDescription(
        tr("Adds every goods issue that matches the filters, on every page, to the selection"));
    selectAllMatching_->hide();
    auto *selectAllRow = new QHBoxLayout;
    selectAllRow->addWidget(selectAll_);
    selectAllRow->addSpacing(12);
    selectAllRow->addWidget(selectAllMatching_);
    selectAllRow->addStretch();
    bodyLayout->addLayout(selectAllRow);
    filters_->setContent(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(filters_);

    installShortcuts();
    if (context_.unsavedWork)
        context_.unsavedWork->add(this, [this] { return !selected_.isEmpty(); });
    connect(&fetch_, &BlocBase::stateChanged, this, &ForSapTab::reactToList);
    connect(&update_, &BlocBase::stateChanged, this, &ForSapTab::reactToUpdate);
    renderList();
    renderSelection();
    GoodsIssueQuery first;
    first.branch = userBranch_;
    first.size = rowsPerPage_;
    load(first);
}

QWidget *ForSapTab::buildGridPanel()
{
    gridPanel_ = new QWidget;
    gridPanel_->setObjectName(QStringLiteral("goodsIssuePanel"));
    grid_ = new FrozenColumnsTableView(2, gridPanel_);
    grid_->setObjectName(QStringLiteral("goodsIssueGrid"));
    grid_->setAccessibleName(tr("Goods issues"));
    grid_->setAccessibleDescription(
        tr("Space ticks the current goods issue; Enter copies a cell or opens the details"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setCheckColumn(GoodsIssueDataSource::selectedColumn);
    grid_->setCellAction(GoodsIssueDataSource::detailsColumn, [this](const QModelIndex &index) {
        const QModelIndex source = proxy_.mapToSource(index);
        GoodsIssueDetailsDialog::open(this, source_->pageHeaders().at(source.row()));
    });
    pager_ = new GridPager(rowsPerPageChoices_, gridPanel_);
    pager_->setRowsPerPage(rowsPerPage_);
    pager_->setPageChangeHook(
        [this](int from, int to) { return source_ ? source_->handlePageChange(from, to) : true; });
    connect(pager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        const GoodsIssueFilters &f = filters_->filters();
        onPageSizeChanged(n, f.startDate, f.endDate, f.branch);
        rowsPerPage_ = n;
        pager_->setRowsPerPage(n);
        if (context_.layout)
            context_.layout->setRowsPerPage(QStringLiteral("forSap"), n);
    });
    auto *gridLayout = new QVBoxLayout(gridPanel_);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid_, 1);
    gridLayout->addWidget(pager_);
    gridPanel_->setMinimumWidth(pager_->minimumSizeHint().width());
    return gridPanel_;
}

ForSapTab::~ForSapTab()
{
    // Views let go of the models before the models go.
    grid_->setModel(nullptr);
}

void ForSapTab::installShortcuts()
{
    auto add = [this](const QKeySequence &keys, QWidget *scope, auto action) {
        auto *shortcut = new QShortcut(keys, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_F5), this, [this] { load(currentFilters().withPage(shownPage_)); });
    add(QKeySequence(Qt::CTRL | Qt::Key_A), grid_, [this] { selectAll_->click(); });
    add(QKeySequence::Copy, selectionPanel_, [this] { selectionPanel_->copySums(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_U), this, [this] { selectionPanel_->pressUpdateSap(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { filters_->openPanel(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this, [this] { pager_->goToNextPage(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this, [this] { pager_->goToPreviousPage(); });
}

void ForSapTab::load(const GoodsIssueQuery &query)
{
    requested_ = query;
    fetch_.add(LoadAllGoodsIssue {query});
}

GoodsIssueQuery ForSapTab::currentFilters() const
{
    const GoodsIssueFilters &f = filters_->filters();
    return GoodsIssueQuery::filtered(f.startDate, f.endDate, f.branch, rowsPerPage_);
}

void ForSapTab::clearSelected()
{
    setSelection({});
    if (source_)
        source_->replacePageHeaders(withSelection(source_->pageHeaders(), false));
}

void ForSapTab::clearSelectedUntilAnswer()
{
    if (!clearedByLoad_ && !selected_.isEmpty())
        clearedByLoad_ = ClearedSelection {
            selected_, source_ ? source_->pageHeaders() : QList<GoodsIssueHeaderModel> {}};
    clearSelected();
}

void ForSapTab::restoreSelectionAfterNoAnswer()
{
    if (!clearedByLoad_)
        return;
    ClearedSelection cleared = *std::exchange(clearedByLoad_, std::nullopt);
    // The page on screen is still the one whose ticks were saved.
    if (source_ && source_->pageHeaders().size() == cleared.pageHeaders.size())
        source_->replacePageHeaders(cleared.pageHeaders);
    setSelection(std::move(cleared.selected));
}

void ForSapTab::onRefresh(const QString &branch, const QString &endDate, const QString &startDate)
{
    clearSelectedUntilAnswer();
    load(GoodsIssueQuery::filtered(startDate, endDate, branch, rowsPerPage_));
}

void ForSapTab::onClearFilter()
{
    clearSelectedUntilAnswer();
    GoodsIssueQuery query;
    query.size = rowsPerPage_;
    load(query);
}

void ForSapTab::onPageChanged(int page, int rowPerPage, const QString &startDate,
    const QString &endDate, const QString &branch)
{
    load(GoodsIssueQuery::filtered(startDate, endDate, branch, rowPerPage).withPage(page));
}

void ForSapTab::onPageSizeChanged(
    int size, const QString &startDate, const QString &endDate, const QString &branch)
{
    load(GoodsIssueQuery::filtered(startDate, endDate, branch, size));
}

void ForSapTab::reloadAfterUpdate()
{
    // The page the user was on; if the recorded issues emptied it, the
    // answer brings the pager to the last page that still exists.
    clearSelected();
    load(currentFilters().withPage(shownPage_));
}

void ForSapTab::setSelection(QList<GoodsIssueHeaderModel> selected)
{
    selected_ = std::move(selected);
    renderSelection();
}

void ForSapTab::renderList()
{
    // Only an answer changes the page: a load that runs or fails keeps the
    // rows, the scroll position and the user's place in them.
    const FetchingGoodsIssueState &state = fetch_.state();
    if (source_ && state.status != FetchingStatus::success)
        return;
    GoodsIssueDataSource::Hooks hooks;
    hooks.onRowChecked
        = [this](const GoodsIssueHeaderModel &h) { setSelection(checkRow(selected_, h)); };
    hooks.onRowUnchecked
        = [this](const GoodsIssueHeaderModel &h) { setSelection(uncheckRow(selected_, h)); };
    hooks.onPageRequested = [this](int pageNumber) {
        const GoodsIssueFilters &f = filters_->filters();
        onPageChanged(pageNumber, rowsPerPage_, f.startDate, f.endDate, f.branch);
    };
    hooks.onRefreshRequested = [] {};
    // The source keeps copies of its own: the grid's edits never reach the state's page.
    auto next
        = std::make_unique<GoodsIssueDataSource>(state.result.data, selected_, std::move(hooks));
    proxy_.setSourceModel(next.get());
    source_ = std::move(next);
    if (!grid_->model()) {
        grid_->setModel(&proxy_);
        keepSorting(context_.layout, QStringLiteral("goodsIssues"), grid_, proxy_);
    }
    applyColumns(grid_->horizontalHeader(), GoodsIssueTableSettings::tableColumns(),
        GoodsIssueDataSource::remarksColumn);
    grid_->scrollToTop();
    renderSelection();
}

void ForSapTab::renderSelection()
{
    selectionPanel_->showSelection(selected_);

    const QList<GoodsIssueHeaderModel> &page
        = source_ ? source_->pageHeaders() : QList<GoodsIssueHeaderModel> {};
    const SelectAllState state = areListsEqual(page, selected_);
    selectAll_->setCheckState(state == SelectAllState::ticked ? Qt::Checked
            : state == SelectAllState::mixed                  ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
    selectAll_->setEnabled(!page.isEmpty());

    // A whole page ticked with more behind it: the rest can follow.
    const auto &pagination = fetch_.state().result.pagination;
    const qint64 matching = pagination ? pagination->total : 0;
    selectAllMatching_->setText(tr("Select all %1 goods issues that match").arg(matching));
    selectAllMatching_->setAccessibleName(selectAllMatching_->text());
    selectAllMatching_->setVisible(state == SelectAllState::ticked && matching > page.size()
        && selected_.size() < matching && !selectingAllMatching_);
}

QCoro::Task<> ForSapTab::selectAllMatching()
{
    QPointer<ForSapTab> self(this);
    const auto &pagination = fetch_.state().result.pagination;
    const qint64 matching = pagination ? pagination->total : 0;
    if (selectingAllMatching_ || matching <= 0)
        co_return;
    if (matching > mostMatchingAtOnce) {
        CustomDialogBox::errorMessage(this,
            tr("%1 goods issues match the filters; at most %2 can be selected at once. Narrow "
               "the filters (dates or branch) and try again.")
                .arg(matching)
                .arg(mostMatchingAtOnce));
        co_return;
    }
    // Its own progress and Cancel, not the veil, which would hide them.
    auto *progress = new QProgressDialog(
        tr("Selecting the goods issues that match…"), tr("Cancel"), 0, 0, this);
    progress->setObjectName(QStringLiteral("selectAllMatchingProgress"));
    progress->setWindowTitle(tr("Select all that match"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    auto cancelled = std::make_shared<bool>(false);
    connect(progress, &QProgressDialog::canceled, this, [this, cancelled] {
        *cancelled = true;
        context_.repos.api().client().cancelReads(); // the page on its way too
    });
    selectingAllMatching_ = true;
    renderSelection();

    std::optional<MatchingIssues> found;
    std::exception_ptr failure;
    try {
        auto gathering = MatchingIssuesWalk::gather(
            repo_, this, shownQuery_, [progress, cancelled](int read, int pages) {
                progress->setMaximum(pages);
                progress->setValue(read);
                return !*cancelled;
            });
        found = co_await std::move(gathering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    selectingAllMatching_ = false;
    progress->hide();
    progress->deleteLater();
    if (*cancelled || wasCancelled(failure) || (!failure && !found)) {
        renderSelection(); // the selection as it was
        co_return;
    }
    if (failure) {
        renderSelection();
        CustomDialogBox::errorMessage(this, failureText(failure));
        co_return;
    }
    setSelection(withAllMatching(selected_, found->issues, found->complete));
    if (!found->complete)
        CustomDialogBox::errorMessage(this,
            tr("The list changed while selecting: %L1 of %L2 selected. Try again.")
                .arg(selected_.size())
                .arg(found->total));
}

void ForSapTab::toggleSelectAll()
{
    if (!source_ || source_->pageHeaders().isEmpty())
        return;
    const SelectAllState state = areListsEqual(source_->pageHeaders(), selected_);
    if (state == SelectAllState::ticked) {
        setSelection(removePage(selected_, source_->pageHeaders()));
        source_->replacePageHeaders(withSelection(source_->pageHeaders(), false));
    } else {
        // Unticked or mixed: the whole page joins the selection.
        const QList<GoodsIssueHeaderModel> copies = withSelection(source_->pageHeaders(), true);
        source_->replacePageHeaders(copies);
        setSelection(addPage(selected_, copies));
    }
}

void ForSapTab::reactToList()
{
    const FetchingGoodsIssueState &state = fetch_.state();
    switch (state.status) {
    case FetchingStatus::loading:
        listOverlay_.show();
        break;
    case FetchingStatus::error:
        listOverlay_.hide();
        pager_->setCurrentPage(shownPage_ - 1); // the rows on screen did not change
        restoreSelectionAfterNoAnswer();
        CustomDialogBox::errorMessage(this, state.statusMessage);
        break;
    case FetchingStatus::success: {
        listOverlay_.hide();
        clearedByLoad_.reset();
        const auto &pagination = state.result.pagination;
        const qint64 total = pagination ? pagination->total : 0;
        const int lastPage = GridPager::pageCount(total, requested_.size);
        if (state.result.data.isEmpty() && total > 0 && requested_.pageNumber() > lastPage) {
            // The page asked for is gone (its issues were posted): the last one is shown.
            load(requested_.withPage(lastPage));
            return;
        }
        shownPage_ = requested_.pageNumber();
        shownQuery_ = requested_;
        pager_->setTotal(total);
        pager_->setCurrentPage(shownPage_ - 1);
        // The page opens with the keys in its grid, unless the user has
        // already gone elsewhere in it.
        if (std::exchange(firstListShown_, true) == false) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused->window() != window() || !isAncestorOf(focused))
                QTimer::singleShot(0, grid_, [grid = grid_] {
                    if (grid->isVisible() && !QApplication::activeModalWidget())
                        grid->setFocus(Qt::OtherFocusReason);
                });
        }
        break;
    }
    case FetchingStatus::init:
        // A load the user called off: rows, page and selection stay as they were.
        listOverlay_.hide();
        pager_->setCurrentPage(shownPage_ - 1);
        restoreSelectionAfterNoAnswer();
        break;
    }
    renderList();
}

void ForSapTab::reactToUpdate()
{
    const GoodsIssueUpdateSapState &state = update_.state();
    switch (state.status) {
    case FormStatus::submissionInProgress:
        updateOverlay_.showSaving();
        break;
    case FormStatus::submissionFailure:
        updateOverlay_.hide();
        // Recorded or not, the list tells: what is still listed still needs a number.
        if (state.mayHaveBeenRecorded)
            reloadAfterUpdate();
        CustomDialogBox::errorMessage(this, state.statusMessage);
        break;
    case FormStatus::submissionCanceled:
        updateOverlay_.hide(); // called off: the selection stays for another try
        break;
    case FormStatus::submissionSuccess:
        updateOverlay_.hide();
        if (isVisible())
            showNotice(this, state.statusMessage);
        reloadAfterUpdate();
        break;
    default:
        break;
    }
}

void ForSapTab::askForSapNumber()
{
    openSapNumberField(
        this, selected_.size(), [this](const QString &entered) { submitSapNumber(entered); });
}

void ForSapTab::submitSapNumber(const QString &entered)
{
    const std::optional<QList<qint64>> ids = selectedIds(selected_);
    if (!ids) {
        const auto missing = std::find_if(selected_.cbegin(), selected_.cend(),
            [](const GoodsIssueHeaderModel &h) { return !h.id; });
        CustomDialogBox::errorMessage(this,
            tr("The goods issue \"%1\" has no id, so the SAP number cannot be "
               "recorded. Reload the list and select it again.")
                .arg(missing->reference.value_or(tr("without reference"))));
        return;
    }
    bool fits = false;
    const qint64 sapNumber = entered.toLongLong(&fits);
    if (!fits) {
        // A pasted wall of digits is shortened, so the message stays readable.
        const QString shown = entered.size() > 24 ? entered.left(20) + QChar(0x2026) : entered;
        CustomDialogBox::errorMessage(this, tr("The SAP number %1 is too large.").arg(shown));
        return;
    }
    if (sapNumber < 1) {
        CustomDialogBox::errorMessage(this,
            tr("The SAP number %1 is not valid: SAP document numbers start at 1.").arg(entered));
        return;
    }
    update_.add(ButtonSubmitted {*ids, sapNumber});
}

void ForSapTab::sizePanels()
{
    if (userSizedPanels_)
        return;
    const int available = splitter_->width() - splitter_->handleWidth();
    const int grid = int(available * gridShare);
    splitter_->setSizes({grid, available - grid});
}

bool ForSapTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == splitter_ && event->type() == QEvent::Resize)
        sizePanels();
    return QWidget::eventFilter(watched, event);
}
