/*
 * Shows goods issues page by page beside the sums of those ticked, and records a SAP number on the
 * selection. Filters, pager and shortcuts lead to load events for fetch_; its state changes come
 * back through reactToList, which rebuilds the grid in renderList. Ticks go through setSelection,
 * which stores selected_ and has renderSelection rebuild the sums, the button's action and the
 * Select All box. The selection outlives page changes and is emptied by a filter change or a
 * successful update. A submitted number goes to update_, whose success reloads the list.
 */
#include "views/goods_issue/presentation/for_sap_tab.h"
#include "app/app_repo_provider.h"
#include "app/responsive_layer.h"
#include "data/repositories/auth_repo.h"
#include "shared/copy_notice.h"
#include "shared/custom_buttons.h"
#include "shared/custom_dialog_box.h"
#include "shared/grid_views.h"
#include "utils/formatters.h"
#include "views/goods_issue/data/for_sap_selection.h"
#include "views/goods_issue/presentation/goods_issue_grid.h"
#include "views/goods_issue/presentation/sap_number_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace ForSapSelection;

namespace {

QString text(int number)
{
    return QString::number(number);
}

// A modal dialog without a title holding the rows of one issue.
void openDetailsDialog(QWidget *page, const GoodsIssueHeaderModel &header)
{
    auto *dialog = new QDialog(page->window());
    dialog->setObjectName(QStringLiteral("goodsIssueDetailsDialog"));
    dialog->setAccessibleName(QCoreApplication::translate("ForSapTab", "Goods issue rows"));
    // The dialog is freed when closed, as open() returns at once and nothing here waits for it;
    // the model and proxy have it as parent and go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setMaximumSize(800, 450);
    dialog->resize(640, 400);
    auto *layout = new QVBoxLayout(dialog);
    auto *table = new FrozenColumnsTableView(0, dialog);
    table->setObjectName(QStringLiteral("issueRowTable"));
    table->setAccessibleName(QCoreApplication::translate("ForSapTab", "Rows of %1")
                                 .arg(header.reference.value_or(QString())));
    table->setAccessibleDescription(
        QCoreApplication::translate("ForSapTab", "Item, quantity, warehouse and unit of each row"));
    auto *model = new RowValuesModel(IssueRowTableSettings::tableColumns(),
        RowValuesModel::fromIssueRows(header.issueRow()), dialog);
    auto *proxy = new MultiColumnSortProxy(dialog);
    proxy->setSourceModel(model);
    table->setModel(proxy);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    applyColumns(table->horizontalHeader(), IssueRowTableSettings::tableColumns());
    layout->addWidget(table);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new CustomButton(
        QCoreApplication::translate("ForSapTab", "Close"), [dialog] { dialog->accept(); }, dialog);
    close->setAccessibleDescription(QCoreApplication::translate("ForSapTab", "Closes the rows"));
    buttons->addWidget(close);
    layout->addLayout(buttons);
    dialog->open();
}

} // namespace

ForSapTab::ForSapTab(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , repo_(context.repos.get<LocalStorageRepo>(), context.repos.api())
    , fetch_(repo_)
    , update_(repo_)
    , listOverlay_(context.overlay)
    , updateOverlay_(context.overlay)
    , userBranch_(context.repos.get<AuthRepo>().user()
              ? context.repos.get<AuthRepo>().user()->branch.value_or(QString())
              : QString())
{
    setObjectName(QStringLiteral("forSapTab"));
    // Both callbacks use pager_, which is made further down, so the filter panel must not call
    // them while this constructor runs.
    filters_ = new BaseGoodsIssue(
        context_, userBranch_,
        [this](const GoodsIssueFilters &f) {
            onRefresh(f.branch, f.endDate, f.startDate);
            pager_->goToFirstPage();
        },
        [this] {
            onClearFilter();
            pager_->goToFirstPage();
        },
        this);

    // Left: the grid and its pager.
    gridPanel_ = new QWidget;
    grid_ = new FrozenColumnsTableView(2, gridPanel_);
    grid_->setObjectName(QStringLiteral("goodsIssueGrid"));
    grid_->setAccessibleName(tr("Goods issues"));
    grid_->setAccessibleDescription(
        tr("Space ticks the current goods issue; Enter copies a cell or opens the details"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setCellAction(GoodsIssueDataSource::detailsColumn, [this](const QModelIndex &index) {
        // The index belongs to the proxy, where sorting can move rows; only the source row is a
        // position in pageHeaders().
        const QModelIndex source = proxy_.mapToSource(index);
        const GoodsIssueHeaderModel &header = source_->pageHeaders().at(source.row());
        openDetailsDialog(this, header);
    });
    pager_ = new GridPager(rowsPerPageChoices_, gridPanel_);
    pager_->setRowsPerPage(rowsPerPage_);
    // Until a data source exists the pager may turn freely; after that the source's answer
    // decides.
    pager_->setPageChangeHook(
        [this](int from, int to) { return source_ ? source_->handlePageChange(from, to) : true; });
    connect(pager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        const GoodsIssueFilters &f = filters_->filters();
        // The load takes n directly, as rowsPerPage_ still holds the old size here; later page
        // loads and F5 read the stored one.
        onPageSizeChanged(n, f.startDate, f.endDate, f.branch);
        rowsPerPage_ = n;
        pager_->setRowsPerPage(n);
    });
    auto *gridLayout = new QVBoxLayout(gridPanel_);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grid_, 1);
    gridLayout->addWidget(pager_);

    // Right: the sums of the selection and what to do with them.
    selectionPanel_ = new QWidget;
    selectedTable_ = new FrozenColumnsTableView(1, selectionPanel_);
    selectedTable_->setObjectName(QStringLiteral("selectedItemTable"));
    selectedTable_->setAccessibleName(tr("Selected items"));
    selectedTable_->setAccessibleDescription(tr(
        "The selected goods issues' rows summed per item, warehouse and unit; Ctrl+C copies them"));
    selectedTable_->setSelectionMode(QAbstractItemView::NoSelection);
    copyButton_ = new CustomButton(
        tr("Copy"), [this] { copySums(); }, selectionPanel_);
    copyButton_->setAccessibleDescription(
        tr("Copies the sums to the clipboard for entry into SAP"));
    // No action yet: renderSelection sets one whenever the selection changes, so the button
    // follows selected_.
    updateSapButton_ = new CustomFilledButton(tr("Update SAP"), nullptr, selectionPanel_);
    updateSapButton_->setAccessibleDescription(
        tr("Records a SAP number on every selected goods issue (Ctrl+U)"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(copyButton_);
    actions->addSpacing(10);
    actions->addWidget(updateSapButton_);
    actions->addStretch();
    auto *selectionLayout = new QVBoxLayout(selectionPanel_);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    selectionLayout->addWidget(selectedTable_, 1);
    selectionLayout->addLayout(actions);

    auto *stripContent = new QWidget;
    auto *stripLayout = new QHBoxLayout(stripContent);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(10);
    stripLayout->addWidget(gridPanel_);
    stripLayout->addWidget(selectionPanel_);
    strip_ = new QScrollArea;
    strip_->setObjectName(QStringLiteral("forSapStrip"));
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setFocusPolicy(Qt::NoFocus); // Tab goes to the grids and buttons it holds
    strip_->setWidget(stripContent);
    strip_->setWidgetResizable(true);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel widths are shares of the viewport's width, so they are set from its resize events
    // in eventFilter.
    strip_->viewport()->installEventFilter(this);

    selectAll_ = new SelectAllCheckBox(tr("Select All"));
    selectAll_->setObjectName(QStringLiteral("selectAllCheckBox"));
    selectAll_->setAccessibleName(tr("Select All"));
    selectAll_->setAccessibleDescription(
        tr("Selects or clears every goods issue on this page (Ctrl+A)"));
    selectAll_->setTristate(true);
    // clicked comes from a user's click or click(), not from setCheckState, so renderSelection can
    // set the box without coming back to toggleSelectAll.
    connect(selectAll_, &QCheckBox::clicked, this, &ForSapTab::toggleSelectAll);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(strip_, 1);
    bodyLayout->addSpacing(10);
    bodyLayout->addWidget(selectAll_);
    filters_->setContent(body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(filters_);

    installShortcuts();
    // Connected before the first load, because onLoad emits its loading state within the call to
    // add and the overlay would otherwise miss it.
    connect(&fetch_, &BlocBase::stateChanged, this, &ForSapTab::reactToList);
    connect(&update_, &BlocBase::stateChanged, this, &ForSapTab::reactToUpdate);
    renderList();
    renderSelection();
    fetch_.add(LoadAllGoodsIssue {{{QStringLiteral("is_for_sap"), QStringLiteral("True")},
        {QStringLiteral("branch"), userBranch_}}});
}

// Members are destroyed before QWidget deletes the child widgets, so without these calls the
// tables would outlast the proxies they show.
ForSapTab::~ForSapTab()
{
    // Views let go of the models before the models go.
    grid_->setModel(nullptr);
    selectedTable_->setModel(nullptr);
}

void ForSapTab::installShortcuts()
{
    auto add = [this](const QKeySequence &keys, QWidget *scope, auto action) {
        auto *shortcut = new QShortcut(keys, scope);
        // With this context a shortcut works while the focus is in its scope or a child of it:
        // Ctrl+A needs the grid, Ctrl+C the selection panel, the others any place in the tab.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_F5), this, [this] {
        const GoodsIssueFilters &f = filters_->filters();
        // The pager's number is one lower than the request's: on its page 0 this asks for page 1.
        // The selection is kept, unlike in onRefresh.
        onPageChanged(pager_->currentPage() + 1, rowsPerPage_, f.startDate, f.endDate, f.branch);
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_A), grid_, [this] { selectAll_->click(); });
    add(QKeySequence::Copy, selectionPanel_, [this] { copySums(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_U), this, [this] {
        if (updateSapButton_->isEnabled())
            updateSapButton_->click();
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { filters_->openPanel(); });
}

void ForSapTab::clearSelected()
{
    setSelection({});
}

// The dates come end first here but start first in onPageChanged and onPageSizeChanged; all are
// strings, so the compiler will not notice a swap. Neither size nor page is sent.
void ForSapTab::onRefresh(const QString &branch, const QString &endDate, const QString &startDate)
{
    clearSelected();
    fetch_.add(LoadAllGoodsIssue {{{QStringLiteral("is_for_sap"), QStringLiteral("True")},
        {QStringLiteral("from_date"), startDate}, {QStringLiteral("to_date"), endDate},
        {QStringLiteral("branch"), branch}}});
}

// The request names no branch, not even the user's own that the first load sent.
void ForSapTab::onClearFilter()
{
    clearSelected();
    fetch_.add(LoadAllGoodsIssue {{{QStringLiteral("is_for_sap"), QStringLiteral("True")}}});
}

// Leaves the selection alone, so ticks on several pages add up.
void ForSapTab::onPageChanged(int page, int rowPerPage, const QString &startDate,
    const QString &endDate, const QString &branch)
{
    fetch_.add(LoadAllGoodsIssue {{{QStringLiteral("is_for_sap"), QStringLiteral("True")},
        {QStringLiteral("from_date"), startDate}, {QStringLiteral("to_date"), endDate},
        {QStringLiteral("branch"), branch}, {QStringLiteral("size"), text(rowPerPage)},
        {QStringLiteral("page"), text(page)}}});
}

void ForSapTab::onPageSizeChanged(
    int size, const QString &startDate, const QString &endDate, const QString &branch)
{
    fetch_.add(LoadAllGoodsIssue {{{QStringLiteral("is_for_sap"), QStringLiteral("True")},
        {QStringLiteral("from_date"), startDate}, {QStringLiteral("to_date"), endDate},
        {QStringLiteral("branch"), branch}, {QStringLiteral("size"), text(size)}}});
}

// Every change of selected_ has to come through here, or the sums, the button and Select All would
// show the old selection.
void ForSapTab::setSelection(QList<GoodsIssueHeaderModel> selected)
{
    selected_ = std::move(selected);
    renderSelection();
}

// Runs on each state of fetch_, loading and error included; those carry the earlier result, so the
// rows shown stay while a load runs.
void ForSapTab::renderList()
{
    // Detached copies: the grid's edits never reach the state's page.
    QList<GoodsIssueHeaderModel> page;
    page.reserve(fetch_.state().result.data.size());
    for (const GoodsIssueHeaderModel &header : fetch_.state().result.data)
        page.append(header.withSelected(header.isSelected));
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
    // The proxy gets the new source before source_ lets go of the old one; the other way round it
    // would point at a destroyed model for a moment.
    auto next = std::make_unique<GoodsIssueDataSource>(page, selected_, std::move(hooks));
    proxy_.setSourceModel(next.get());
    source_ = std::move(next);
    if (!grid_->model())
        grid_->setModel(&proxy_);
    applyColumns(grid_->horizontalHeader(), GoodsIssueTableSettings::tableColumns());
    const auto &pagination = fetch_.state().result.pagination;
    pager_->setTotal(pagination ? pagination->total : 0);
    // Select All depends on the page as well as on the selection, so a new page needs it worked
    // out again.
    renderSelection();
}

void ForSapTab::renderSelection()
{
    auto next = std::make_unique<RowValuesModel>(SelectedTableSettings::tableColumns(),
        RowValuesModel::fromLines(sumSelectedRows(selected_)));
    selectedProxy_.setSourceModel(next.get());
    selectedModel_ = std::move(next);
    if (!selectedTable_->model())
        selectedTable_->setModel(&selectedProxy_);
    applyColumns(selectedTable_->horizontalHeader(), SelectedTableSettings::tableColumns());
    // With nothing selected the button gets an empty function, so it cannot open the number dialog
    // with no ids to send.
    updateSapButton_->setOnPressed(
        selected_.isEmpty() ? std::function<void()>() : [this] { askForSapNumber(); });
    const SelectAllState state = areListsEqual(
        source_ ? source_->pageHeaders() : QList<GoodsIssueHeaderModel> {}, selected_);
    selectAll_->setCheckState(state == SelectAllState::ticked ? Qt::Checked
            : state == SelectAllState::mixed                  ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
}

// The decision is made from the lists, not from the box, which the click may already have moved on
// by the time this runs.
void ForSapTab::toggleSelectAll()
{
    if (!source_)
        return;
    const SelectAllState state = areListsEqual(source_->pageHeaders(), selected_);
    if (state == SelectAllState::unticked) {
        const QList<GoodsIssueHeaderModel> copies = withSelection(source_->pageHeaders(), true);
        source_->replacePageHeaders(copies);
        setSelection(addPage(selected_, copies));
    } else if (state == SelectAllState::ticked) {
        // removePage looks for equal headers, so it gets the page before the flags are cleared in
        // the next step.
        setSelection(removePage(selected_, source_->pageHeaders()));
        source_->replacePageHeaders(withSelection(source_->pageHeaders(), false));
    } else {
        // Drawing again puts back the partial tick if the click changed it.
        renderSelection(); // mixed: a click changes nothing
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
        CustomDialogBox::errorMessage(this, state.statusMessage);
        break;
    case FetchingStatus::success:
        listOverlay_.hide();
        break;
    case FetchingStatus::init:
        break;
    }
    renderList();
}

void ForSapTab::reactToUpdate()
{
    const GoodsIssueUpdateSapState &state = update_.state();
    switch (state.status) {
    case FormStatus::submissionInProgress:
        updateOverlay_.show();
        break;
    case FormStatus::submissionFailure:
        updateOverlay_.hide();
        CustomDialogBox::errorMessage(this, state.statusMessage);
        break;
    case FormStatus::submissionSuccess: {
        updateOverlay_.hide();
        if (isVisible())
            showNotice(this, state.statusMessage);
        const GoodsIssueFilters &f = filters_->filters();
        // Clears the selection too, so the issues just recorded are not sent a second time; a
        // failure leaves it in place for another try.
        onRefresh(f.branch, f.endDate, f.startDate);
        break;
    }
    default:
        break;
    }
}

// Sums the selection afresh rather than reading the table, so the lines come in order of first
// appearance however the table is sorted. With nothing selected the clipboard keeps its content.
void ForSapTab::copySums()
{
    const QString sums = clipboardText(sumSelectedRows(selected_));
    if (sums.isEmpty())
        return;
    QApplication::clipboard()->setText(sums);
    if (isVisible())
        showNotice(this, tr("Copied"));
}

// The callback reads selected_ when it runs, so what counts is the selection at that time, not at
// the opening of the dialog.
void ForSapTab::askForSapNumber()
{
    openSapNumberField(this, [this](const QString &entered) { submitSapNumber(entered); });
}

// All or nothing: one selected issue without an id stops the whole submission, before the number
// is looked at.
void ForSapTab::submitSapNumber(const QString &entered)
{
    const std::optional<QList<qint64>> ids = selectedIds(selected_);
    if (!ids) {
        // The search always finds one, since selectedIds gives nullopt only when a header has no
        // id; so missing can be dereferenced below.
        const auto missing = std::find_if(selected_.cbegin(), selected_.cend(),
            [](const GoodsIssueHeaderModel &h) { return !h.id; });
        CustomDialogBox::errorMessage(this,
            tr("The goods issue \"%1\" has no id, so the SAP number cannot be "
               "recorded. Reload the list and select it again.")
                .arg(missing->reference.value_or(tr("without reference"))));
        return;
    }
    bool fits = false;
    // qint64 ends at 9223372036854775807, so a number of 19 digits may fit and one of 20
    // significant digits does not.
    const qint64 sapNumber = entered.toLongLong(&fits);
    if (!fits) {
        // A pasted wall of digits is shortened, so the message stays readable.
        const QString shown = entered.size() > 24 ? entered.left(20) + QChar(0x2026) : entered;
        // Of 30 digits the message shows the first 20 and an ellipsis; 24 are still shown whole.
        CustomDialogBox::errorMessage(this, tr("The SAP number %1 is too large.").arg(shown));
        return;
    }
    update_.add(ButtonSubmitted {*ids, sapNumber});
}

// At a viewport width of 1000 a desktop layout gives 600 and 400. Otherwise both panels get 750,
// together more than the viewport, so the strip scrolls sideways.
void ForSapTab::sizePanels()
{
    const double available = strip_->viewport()->width();
    const bool desktop = Responsive::isDesktop(ResponsiveLayer::layoutWidthFor(this));
    gridPanel_->setFixedWidth(int(available * (desktop ? 0.6 : 0.75)));
    selectionPanel_->setFixedWidth(int(available * (desktop ? 0.4 : 0.75)));
}

// Only watches: the base class's result is returned, so the viewport still handles the resize
// itself.
bool ForSapTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == strip_->viewport() && event->type() == QEvent::Resize)
        sizePanels();
    return QWidget::eventFilter(watched, event);
}
