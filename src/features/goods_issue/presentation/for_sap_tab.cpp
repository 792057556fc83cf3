/*
 * Draws the state of a shared ForSapWorkBloc as a filter bar, a grid with pager, a selection panel
 * and a progress dialog, and turns what the user does into events for it. Events go out through
 * work_->add(); each stateChanged runs render(), which redraws the widgets from the state, and
 * then react(), which deals with overlays, messages and the first focus. The tab keeps no
 * selection or query of its own, so a new tab on the same holder picks up where the last one
 * stopped. What it does keep is about showing: which answer the grid was built from, which message
 * was shown last, and whether the user sized the panels.
 */
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "core/formatters.h"
#include "data/app_repo_provider.h"
#include "data/auth/auth_repo.h"
#include "data/http/failure_text.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_details_dialog.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "features/goods_issue/presentation/sap_number_dialog.h"
#include "features/goods_issue/presentation/selection_panel.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/grid_pager.h"
#include "ui/grid/trailing_icon_delegate.h"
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

// The holder may already have a list and a selection when the tab is made, so the tab draws that
// state before it calls start(). The widgets have to exist before installShortcuts(), which uses
// the grid and the selection panel as scopes, and before the first render().
ForSapTab::ForSapTab(AppContext &context, std::shared_ptr<ForSapWorkBloc> work, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , work_(std::move(work))
    , listOverlay_(context.overlay)
    , updateOverlay_(context.overlay)
{
    setObjectName(QStringLiteral("forSapTab"));
    filters_ = new BaseGoodsIssue(
        context_, work_->state().filtersInForce().branch,
        [this](const GoodsIssueFilters &f) { work_->add(FiltersApplied {f}); },
        [this] { work_->add(FiltersCleared {}); }, this);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setObjectName(QStringLiteral("forSapSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(10);
    splitter_->addWidget(buildGridPanel());
    selectionPanel_ = new SelectionPanel(
        {[this] { work_->add(SelectionCleared {}); }, [this] { askForSapNumber(); }}, splitter_);
    splitter_->addWidget(selectionPanel_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    splitter_->installEventFilter(this);
    // QSplitter::setSizes() does not emit splitterMoved, so the sizing done by sizePanels() is not
    // taken for a choice of the user.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        userSizedPanels_ = true;
        if (context_.layout)
            context_.layout->setSplitterState(QStringLiteral("forSap"), splitter_->saveState());
    });
    // restoreState() returns false for a state it can't read, an empty one included; the panels
    // then keep following gridShare.
    if (context_.layout
        && splitter_->restoreState(context_.layout->splitterState(QStringLiteral("forSap"))))
        userSizedPanels_ = true; // as the user left it last time

    selectAll_ = new SelectAllCheckBox(tr("Select All"));
    selectAll_->setObjectName(QStringLiteral("selectAllCheckBox"));
    selectAll_->setAccessibleName(tr("Select All"));
    selectAll_->setAccessibleDescription(
        tr("Selects or clears every goods issue on this page (Ctrl+A)"));
    selectAll_->setTristate(true);
    // Connected to clicked, which setCheckState() does not emit, so renderSelection() can set the
    // box without sending an event back. Ctrl+A goes through click(), which does emit it.
    connect(selectAll_, &QCheckBox::clicked, this, [this] {
        work_->add(SelectAllClicked {});
        render(); // the box shows the holder's answer, not its own click
    });

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(splitter_, 1);
    bodyLayout->addSpacing(10);
    selectAllMatching_ = new CustomButton(
        QStringLiteral("selectAllMatchingButton"), QString(),
        [this] { work_->add(AllMatchingSelected {}); }, body);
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
    // A message the holder still carries from before this tab counts as shown, so react() does not
    // bring it up again.
    shownMessage_ = work_->state().message ? work_->state().message->serial : 0;
    connect(work_.get(), &BlocBase::stateChanged, this, [this] {
        render();
        react(work_->state());
    });
    render();
    // The list in force, loaded afresh: issues may have been posted meanwhile.
    work_->start();
}

// Without a signed-in user or a branch the first query has an empty branch; without a layout
// memory it keeps the query's own default page size.
std::shared_ptr<ForSapWorkBloc> ForSapTab::newWork(AppContext &context)
{
    const auto &user = context.repos.get<AuthRepo>().user();
    GoodsIssueQuery first;
    first.branch = user ? user->branch.value_or(QString()) : QString();
    if (context.layout)
        first.size = context.layout->rowsPerPage(
            QStringLiteral("forSap"), first.size, rowsPerPageChoices_);
    auto work = std::make_shared<ForSapWorkBloc>(context.repos.api(), first);
    if (context.unsavedWork) {
        // A weak pointer, so that this callback does not keep the holder alive; once the holder is
        // gone, lock() gives null and the answer is that nothing is unsaved.
        std::weak_ptr<ForSapWorkBloc> held = work;
        context.unsavedWork->add(work.get(), [held] {
            const auto holder = held.lock();
            return holder && !holder->state().selection.isEmpty();
        });
    }
    // Kept for the next start once a page size has come into force; only a
    // change is written, not every state the holder publishes.
    if (LayoutMemory *layout = context.layout)
        QObject::connect(work.get(), &BlocBase::stateChanged, work.get(),
            [layout, w = work.get(), kept = first.size]() mutable {
                // The raw pointer w is enough, as the connection ends with the holder; a shared
                // pointer stored in the holder's own connection would keep it alive for good.
                const int size = w->state().inForce.size;
                // If kept is 20, a list of 20 rows per page writes nothing; once a list of 50 is
                // in force, 50 is written and kept, and later states with 50 are passed over.
                if (w->state().listShown && size != kept)
                    layout->setRowsPerPage(QStringLiteral("forSap"), kept = size);
            });
    return work;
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
    grid_->setItemDelegateForColumn(
        GoodsIssueDataSource::detailsColumn, new TrailingIconDelegate(grid_));
    grid_->setCellAction(GoodsIssueDataSource::detailsColumn, [this](const QModelIndex &index) {
        const QModelIndex source = proxy_.mapToSource(index);
        GoodsIssueDetailsDialog::open(this, source_->pageHeaders().at(source.row()));
    });
    pager_ = new GridPager(rowsPerPageChoices_, gridPanel_);
    pager_->setRowsPerPage(work_->state().inForce.size);
    // source_ is looked up at each call because renderList() replaces it with every answer; before
    // the first render there is none, and the hook answers true.
    pager_->setPageChangeHook(
        [this](int from, int to) { return source_ ? source_->handlePageChange(from, to) : true; });
    connect(pager_, &GridPager::rowsPerPageChosen, this,
        [this](int n) { work_->add(RowsPerPageChosen {n}); });
    auto *gridLayout = new QVBoxLayout(gridPanel_);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid_, 1);
    gridLayout->addWidget(pager_);
    // Keeps the splitter from squeezing the grid panel until the pager no longer fits.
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
    // Each shortcut works just while the focus is in its scope or a child of it. Ctrl+A is bound
    // to the grid and Copy to the selection panel, so both keep their usual meaning in the text
    // boxes of the filter bar.
    auto add = [this](const QKeySequence &keys, QWidget *scope, auto action) {
        auto *shortcut = new QShortcut(keys, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_F5), this, [this] { work_->add(ListReloadRequested {}); });
    // click() does nothing on a disabled box, and renderSelection() disables it for an empty page.
    add(QKeySequence(Qt::CTRL | Qt::Key_A), grid_, [this] { selectAll_->click(); });
    add(QKeySequence::Copy, selectionPanel_, [this] { selectionPanel_->copySums(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_U), this, [this] { selectionPanel_->pressUpdateSap(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { filters_->openPanel(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this, [this] { pager_->goToNextPage(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this, [this] { pager_->goToPreviousPage(); });
}

void ForSapTab::render()
{
    const ForSapWorkState &state = work_->state();
    filters_->showFiltersInForce(state.filtersInForce());
    renderList(state);
    renderSelection(state);
    renderWalk(state);
}

// A tick leaves state.answers as it was, so the model stays and just refreshes its ticks, and the
// grid keeps its scroll position. A new answer changes the number, which brings a new model and a
// scroll to the top. The test of source_ makes the first call build a model whatever the number
// is.
void ForSapTab::renderList(const ForSapWorkState &state)
{
    // The pager shows the query in force, whatever was clicked since.
    pager_->setRowsPerPage(state.inForce.size);
    pager_->setTotal(state.matchingTotal());
    pager_->setCurrentPage(state.inForce.pageNumber() - 1);
    if (source_ && state.answers == renderedAnswer_) {
        source_->selectionChanged();
        return;
    }
    // A new answer: a new model over its page; ticks are looked up by id.
    renderedAnswer_ = state.answers;
    GoodsIssueDataSource::Hooks hooks;
    // The model asks the holder about ticks instead of storing them, which lets a selection last
    // across pages. The raw pointer holds because the tab owns both work_ and source_, and source_
    // is destroyed first.
    hooks.isSelected = [work = work_.get()](qint64 id) { return work->state().isSelected(id); };
    hooks.onRowTicked = [this](qint64 id, bool ticked) { work_->add(IssueTicked {id, ticked}); };
    hooks.onPageRequested = [this](int page) { work_->add(ForSapPageRequested {page}); };
    auto next = std::make_unique<GoodsIssueDataSource>(state.page.data, std::move(hooks));
    // The proxy has to leave the old model before source_ is assigned, because that assignment
    // deletes it.
    proxy_.setSourceModel(next.get());
    source_ = std::move(next);
    if (!grid_->model()) {
        grid_->setModel(&proxy_);
        keepSorting(context_.layout, QStringLiteral("goodsIssues"), grid_, proxy_);
    }
    applyColumns(grid_->horizontalHeader(), GoodsIssueTableSettings::tableColumns(),
        GoodsIssueDataSource::remarksColumn);
    grid_->scrollToTop();
}

void ForSapTab::renderSelection(const ForSapWorkState &state)
{
    selectionPanel_->showSelection(
        state.lines, state.selectionSummary(), !state.selection.isEmpty(), state.canUpdateSap());

    const QList<GoodsIssueHeaderModel> &page = state.page.data;
    const SelectAllState selectAll = state.selectAllState();
    selectAll_->setCheckState(selectAll == SelectAllState::ticked ? Qt::Checked
            : selectAll == SelectAllState::mixed                  ? Qt::PartiallyChecked
                                                                  : Qt::Unchecked);
    selectAll_->setEnabled(!page.isEmpty());

    // A whole page ticked with more behind it: the rest can follow.
    const qint64 matching = state.matchingTotal();
    selectAllMatching_->setText(tr("Select all %1 goods issues that match").arg(matching));
    selectAllMatching_->setAccessibleName(selectAllMatching_->text());
    // With 57 matches and a full page of 20 ticked, the button shows while fewer than 57 are
    // selected. It hides when all 57 are, when the matches fit on the page, or while a walk is
    // running.
    selectAllMatching_->setVisible(selectAll == SelectAllState::ticked && matching > page.size()
        && state.selection.size() < matching && !state.walk);
}

void ForSapTab::renderWalk(const ForSapWorkState &state)
{
    if (!state.walk) {
        if (walkProgress_) {
            walkProgress_->hide();
            walkProgress_->deleteLater();
        }
        return;
    }
    if (!walkProgress_) {
        // Its own progress and Cancel, not the veil, which would hide them.
        walkProgress_ = new QProgressDialog(
            tr("Selecting the goods issues that match…"), tr("Cancel"), 0, 0, this);
        walkProgress_->setObjectName(QStringLiteral("selectAllMatchingProgress"));
        walkProgress_->setWindowTitle(tr("Select all that match"));
        walkProgress_->setWindowModality(Qt::WindowModal);
        // By default QProgressDialog waits some seconds before it appears; 0 takes that delay
        // away.
        walkProgress_->setMinimumDuration(0);
        // With auto close and auto reset on, the dialog would reset and hide by itself on reaching
        // the maximum, say 3 of 3 pages; here state.walk alone decides when it ends.
        walkProgress_->setAutoClose(false);
        walkProgress_->setAutoReset(false);
        walkProgress_->setValue(0);
        connect(walkProgress_, &QProgressDialog::canceled, this,
            [this] { work_->add(MatchingWalkCancelled {}); });
    }
    // While pages is 0 the range is 0 to 0, which Qt shows as a busy bar without a percentage.
    walkProgress_->setMaximum(state.walk->pages);
    walkProgress_->setValue(state.walk->pagesRead);
}

void ForSapTab::react(const ForSapWorkState &state)
{
    if (state.loading)
        listOverlay_.show();
    else
        listOverlay_.hide();
    if (state.update == FormStatus::submissionInProgress)
        updateOverlay_.showSaving();
    else
        updateOverlay_.hide();

    if (state.message && state.message->serial != shownMessage_) {
        // The message stays in the state and react() runs on every change, so the serial is what
        // limits it to one showing. It is noted before the dialog opens, in case another state
        // arrives meanwhile. A notice that comes while the tab is hidden counts as shown too.
        shownMessage_ = state.message->serial;
        if (state.message->kind == ForSapMessage::Kind::error)
            CustomDialogBox::errorMessage(this, state.message->text);
        else if (isVisible())
            showNotice(this, state.message->text);
    }

    // The page opens with the keys in its grid, unless the user has
    // already gone elsewhere in it.
    if (state.listShown && !state.loading && std::exchange(firstListShown_, true) == false) {
        // This part runs once, after the first list has loaded. The grid takes the focus if
        // nothing has it, or if it is in another window or outside this tab.
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused->window() != window() || !isAncestorOf(focused))
            QTimer::singleShot(0, grid_, [grid = grid_] {
                // Checked again when the timer fires, since by then the tab may be hidden or a
                // modal dialog open.
                if (grid->isVisible() && !QApplication::activeModalWidget())
                    grid->setFocus(Qt::OtherFocusReason);
            });
    }
}

void ForSapTab::askForSapNumber()
{
    openSapNumberField(this, work_->state().selection.size(),
        [self = QPointer<ForSapTab>(this)](const QString &entered) {
            // The field may be answered after the tab is gone; the QPointer is null then and the
            // entry is dropped.
            if (self)
                self->work_->add(SapNumberEntered {entered});
        });
}

// A splitter 1017 wide with a handle of 10 leaves 1007: the grid gets int(604.2) = 604 and the
// selection panel the remaining 403, so rounding loses no pixel.
void ForSapTab::sizePanels()
{
    if (userSizedPanels_)
        return;
    const int available = splitter_->width() - splitter_->handleWidth();
    const int grid = int(available * gridShare);
    splitter_->setSizes({grid, available - grid});
}

// The splitter has its new width by the time Resize arrives, so sizePanels() can read it here. The
// event is passed on, as the splitter still has to lay itself out.
bool ForSapTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == splitter_ && event->type() == QEvent::Resize)
        sizePanels();
    return QWidget::eventFilter(watched, event);
}
