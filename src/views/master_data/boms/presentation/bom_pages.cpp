/*
 * Shows the list of bills of materials and the form that creates or changes one.
 * BillOfMaterialsPage sends load and search events to its bloc, and react turns the answers into
 * the overlay, messages and a rebuilt table. Opening a bill passes it through the router to
 * BillOfMaterialFormPage, together with a callback that reloads the list after a save. In the
 * form, edits become bloc events, BoMRowForm sends its component row to the same bloc, and react
 * redraws from the state that results. Both grids stand on a sort proxy over a paged source, which
 * rebuildTable and rebuildRows replace as a whole; the pager must be reset with it.
 */
#include "views/master_data/boms/presentation/bom_pages.h"
#include "app/app_repo_provider.h"
#include "app/layout_memory.h"
#include "app/loading_overlay.h"
#include "router/app_router.h"
#include "shared/custom_buttons.h"
#include "shared/custom_dialog_box.h"
#include "shared/form_fields.h"
#include "shared/grid_columns.h"
#include "shared/grid_pager.h"
#include "shared/page_header.h"
#include "utils/failure_text.h"
#include "utils/formatters.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Product groups whose items can be the product of a bill. The text is compared exactly with a
// product's itemGroup, so a difference in case or spacing drops the product from the suggestions.
const QStringList finishedGroups {
    QStringLiteral("Breads"), QStringLiteral("Cakes"), QStringLiteral("Coffee Shop")};
// Product groups offered as components in the row form, compared in the same exact way.
const QStringList componentGroups {QStringLiteral("Raw Materials"),
    QStringLiteral("Intermediate Goods"), QStringLiteral("Premix"),
    QStringLiteral("Packaging Materials")};
// Offered by the pagers of both grids, and also passed to the layout memory when the saved page
// size of the list is read.
const QList<int> screenPageSizes {10, 20, 30};

// Serves both tables although their column types may differ: a column type needs only a matching
// columnTitle. Sections outside the list and vertical headers get an invalid QVariant.
template <typename Column>
QVariant columnHeader(
    const QList<Column> &columns, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(columns[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::FontRole)
        return GridCells::headerFont();
    return {};
}

QLabel *validationLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    return label;
}

// Clears the text and leaves the label in place, so a message can come back without rebuilding the
// field.
void showMessageIf(QLabel *label, bool invalid, const QString &text)
{
    label->setText(invalid ? text : QString());
}

} // namespace

// ---- List -----------------------------------------------------------------

BomListDataSource::BomListDataSource(QList<BoMModelPtr> all, int rowsPerPage, QObject *parent)
    : QAbstractTableModel(parent)
    , all_(std::move(all))
    , page_(all_.mid(0, qMin<qsizetype>(rowsPerPage, all_.size())))
    , rowsPerPage_(rowsPerPage)
{ }

// Cuts the requested page out of the full list, which is already in memory. With 25 bills and 10
// per page, index 2 starts at 20 and takes the remaining 5.
bool BomListDataSource::handlePageChange(int, int newIndex)
{
    const qsizetype start = qsizetype(newIndex) * rowsPerPage_;
    if (start >= all_.size())
        return true; // the rows on screen stay
    // A full reset is needed because the number of rows can differ between pages, as it does when
    // the last page is shorter.
    beginResetModel();
    page_ = all_.mid(start, qMin<qsizetype>(rowsPerPage_, all_.size() - start));
    endResetModel();
    return true;
}

int BomListDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(page_.size());
}

int BomListDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(BomListTableSettings::columnName().size());
}

QVariant BomListDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= page_.size())
        return {};
    const BoMModel &bom = *page_[index.row()];
    // The case numbers follow the order of BomListTableSettings::columnName(); a column moved
    // there must be moved here as well.
    switch (index.column()) {
    case 0:
        if (role == Qt::DecorationRole)
            return QIcon(QStringLiteral(":/assets/icons/sm_right_arrow.svg"));
        if (role == Qt::ToolTipRole)
            return tr("Open %1").arg(bom.itemCode);
        if (role == Qt::AccessibleDescriptionRole)
            return tr("Enter opens this bill of materials");
        return GridCells::text(bom.itemCode, role, false);
    case 1:
        return GridCells::amount(bom.quantity, role, false);
    case 2:
        return GridCells::text(bom.uom, role, false);
    case 3:
        return GridCells::amount(bom.baseWeight, role, false);
    case 4:
        return GridCells::text(bom.baseUom, role, false);
    case 5:
        return GridCells::amount(bom.tdw, role, false);
    case 6:
        return GridCells::amount(bom.dwPcUnbake, role, false);
    case 7:
        return GridCells::amount(bom.dwPcBaked, role, false);
    }
    return {};
}

QVariant BomListDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    return columnHeader(BomListTableSettings::columnName(), section, orientation, role);
}

BillOfMaterialsPage::BillOfMaterialsPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , bloc_(context.repos.get<BomRepo>())
    , overlay_(context.overlay)
    , search_(new QLineEdit(this))
    , grid_(new FrozenColumnsTableView(0, this))
    , pager_(new GridPager(screenPageSizes, this))
{
    setObjectName(QStringLiteral("billOfMaterialsPage"));
    search_->setObjectName(QStringLiteral("bomSearchBox"));
    search_->setPlaceholderText(tr("Search"));
    search_->setAccessibleName(tr("Search"));
    search_->setFixedWidth(200);
    // The search runs on Enter and not on each keystroke, so the list stays as it is while the
    // user types.
    connect(search_, &QLineEdit::returnPressed, this,
        [this] { bloc_.add(SearchByKeyword {search_->text()}); });

    auto *header = new QHBoxLayout;
    header->addWidget(makePageHeader(tr("Bill Of Materials"), this));
    header->addStretch();
    header->addWidget(search_);
    auto *commands = new QHBoxLayout;
    auto *newButton = new CustomButton(
        tr("New"), [this] { openEditor(nullptr); }, this);
    newButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    newButton->setAccessibleDescription(tr("Starts a new bill of materials"));
    auto *refresh = new CustomButton(
        tr("Refresh"),
        [this] {
            // The box empties with the answer, so that it always agrees with
            // the list, also when the load fails or is called off.
            clearSearchOnAnswer_ = true;
            bloc_.add(LoadBoMs {});
        },
        this);
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setAccessibleDescription(
        tr("Clears the search and loads the bills of materials again"));
    commands->addWidget(newButton);
    commands->addWidget(refresh);
    commands->addStretch();

    grid_->setObjectName(QStringLiteral("bomsTable"));
    grid_->setAccessibleName(tr("Bills of materials"));
    grid_->setAccessibleDescription(tr("Enter on the item code opens that bill of materials"));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setCellAction(
        0,
        [this](const QModelIndex &index) {
            // By the row's place among the shown rows, so sorting opens the bill shown.
            const QModelIndex source = proxy_.mapToSource(index);
            openEditor(source_->paginatedDatas().at(source.row()));
        },
        FrozenColumnsTableView::ActionArea::icon);
    // The layout memory is optional. Without it the page starts with its default size and a later
    // choice is not remembered.
    if (context_.layout)
        rowsPerPage_ = context_.layout->rowsPerPage(
            QStringLiteral("bomList"), rowsPerPage_, screenPageSizes);
    pager_->setRowsPerPage(rowsPerPage_);
    // The hook reads source_ at the time of the call, so it follows the source that rebuildTable
    // last put in place and needs no new connection.
    pager_->setPageChangeHook(
        [this](int from, int to) { return source_ ? source_->handlePageChange(from, to) : true; });
    connect(pager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        // The pager only announces the choice. The size must be stored before rebuildTable runs,
        // since the new source is cut with it, and given to the pager so that its page count
        // agrees.
        rowsPerPage_ = n;
        pager_->setRowsPerPage(n);
        rebuildTable();
        if (context_.layout)
            context_.layout->setRowsPerPage(QStringLiteral("bomList"), n);
    });
    auto *table = new QWidget(this);
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(grid_, 1);
    tableLayout->addWidget(pager_);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(commands);
    layout->addSpacing(10);
    layout->addWidget(table, 1);

    connect(&bloc_, &BlocBase::stateChanged, this, &BillOfMaterialsPage::react);
    // Fills the grid from the bloc's present state before the load starts. react compares the
    // state with source_->bills(), so source_ must exist before the first state change arrives.
    rebuildTable();
    bloc_.add(LoadBoMs {});
}

// The grid is a child widget and is destroyed by the QWidget base, after the members proxy_ and
// source_. Detaching the model first keeps the grid from reaching a proxy that is already gone.
BillOfMaterialsPage::~BillOfMaterialsPage()
{
    grid_->setModel(nullptr);
}

// A null bill opens an empty form. The callback travels with the route and may run after this page
// is gone, so it holds a QPointer and does nothing once that is null.
void BillOfMaterialsPage::openEditor(BoMModelPtr bill)
{
    QPointer<BillOfMaterialsPage> self(this);
    // Back from the editor the whole list reloads, so the search box is
    // emptied with it: the box and the list always agree.
    context_.router.openBomForm(BillOfMaterialFormRouteArgs {std::nullopt, std::move(bill), [self] {
                                                                 if (!self)
                                                                     return;
                                                                 self->search_->clear();
                                                                 self->bloc_.add(LoadBoMs {});
                                                             }});
}

// Puts a new source with the bloc's bills under the proxy. It starts with the first page, so the
// pager is reset at the end to match.
void BillOfMaterialsPage::rebuildTable()
{
    auto next = std::make_unique<BomListDataSource>(bloc_.state().datas, rowsPerPage_);
    // The proxy must move to the new source before source_ is assigned, because that assignment
    // destroys the old source.
    proxy_.setSourceModel(next.get());
    source_ = std::move(next);
    // The grid keeps the same proxy for its whole life, so the model and the remembered sorting
    // are set up once, on the first call.
    if (!grid_->model()) {
        grid_->setModel(&proxy_);
        keepSorting(context_.layout, QStringLiteral("bomList"), grid_, proxy_);
    }
    applyColumns(grid_->horizontalHeader(), BomListTableSettings::columnName());
    pager_->setTotal(bloc_.state().datas.size());
    pager_->resetToFirstPage();
}

// Runs on each state change of the bloc, but handles the overlay and the messages only when the
// status differs from the last one seen. Otherwise a second state with the same status would show
// the same error again.
void BillOfMaterialsPage::react()
{
    const FetchBoMsState &state = bloc_.state();
    if (state.status != lastStatus_) {
        // Stored before any message opens, so a state change that arrives meanwhile is compared
        // with the present status.
        lastStatus_ = state.status;
        if (state.status == FetchingStatus::loading) {
            overlay_.show();
        } else if (state.status == FetchingStatus::error) {
            overlay_.hide();
            // The refresh did not succeed, so the typed search text stays and the wish to clear it
            // is dropped. A later successful search must not empty the box on its behalf.
            clearSearchOnAnswer_ = false;
            CustomDialogBox::errorMessage(this, state.message);
        } else if (state.status == FetchingStatus::success) {
            overlay_.hide();
            // Reads the flag and resets it in one step, so one refresh clears the box once. An
            // ordinary search also ends in success, but with the flag unset, and keeps its text.
            if (std::exchange(clearSearchOnAnswer_, false))
                search_->clear();
        } else if (state.status == FetchingStatus::init) {
            overlay_.hide(); // the load was called off: the list stays as it was
            clearSearchOnAnswer_ = false;
        }
    }
    // Only other bills change the table, so a load that runs, fails or is
    // called off keeps the user's page.
    if (state.datas != source_->bills())
        rebuildTable();
}

// ---- Component rows --------------------------------------------------------

BomRowDataSource::BomRowDataSource(const QList<BoMRowModel> &rows, int rowsPerPage, QObject *parent)
    : QAbstractTableModel(parent)
    , rowsPerPage_(rowsPerPage)
{
    // Leaves out removed rows but keeps each remaining row's index in the full list, because the
    // bloc's events address rows by that index. For A, B (removed) and C, the visible rows are A
    // with position 0 and C with position 2.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i].isRemoved)
            visible_.append({rows[i], i});
    page_ = visible_.mid(0, qMin<qsizetype>(rowsPerPage, visible_.size()));
}

// A start past the end gives an empty page here, unlike the bills list, which keeps the rows on
// screen.
bool BomRowDataSource::handlePageChange(int, int newIndex)
{
    const qsizetype start = qsizetype(newIndex) * rowsPerPage_;
    beginResetModel();
    page_ = start >= visible_.size()
        ? QList<VisibleBomRow> {}
        : visible_.mid(start, qMin<qsizetype>(rowsPerPage_, visible_.size() - start));
    endResetModel();
    return true;
}

int BomRowDataSource::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(page_.size());
}

int BomRowDataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(BomRowTableSettings::columnName().size());
}

QVariant BomRowDataSource::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= page_.size())
        return {};
    const BoMRowModel &row = page_[index.row()].row;
    // As in the bills list, the case numbers follow the column order of
    // BomRowTableSettings::columnName(). The first column also carries the icon that opens the row
    // menu.
    switch (index.column()) {
    case 0:
        if (role == Qt::DecorationRole)
            return QIcon(QStringLiteral(":/assets/icons/gear.svg"));
        if (role == Qt::ToolTipRole)
            return tr("Row menu");
        if (role == Qt::AccessibleTextRole)
            return tr("%1, row menu").arg(row.itemCode);
        if (role == Qt::AccessibleDescriptionRole)
            return tr("Enter opens Edit and Remove for this row");
        return GridCells::text(row.itemCode, role, false);
    case 1:
        return GridCells::amount(row.quantity, role, false);
    case 2:
        return GridCells::text(row.uom, role, false);
    }
    return {};
}

QVariant BomRowDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    return columnHeader(BomRowTableSettings::columnName(), section, orientation, role);
}

// Adds a row when row and position are empty and changes one when both are given: row fills the
// fields, position tells the bloc which entry to replace. The bloc is the form page's own, so the
// page sees the result as a state change.
BoMRowForm::BoMRowForm(AppContext &context, CreateUpdateBoMBloc &bloc,
    std::optional<BoMRowModel> row, std::optional<qsizetype> position, QWidget *window)
    : QDialog(window)
    , context_(context)
    , bloc_(bloc)
    , row_(std::move(row))
    , position_(position)
    , itemCode_(new SuggestionBox)
    , itemCodeMessage_(validationLabel(QStringLiteral("rowItemCodeMessage")))
    , quantity_(new NumberBox)
    , quantityMessage_(validationLabel(QStringLiteral("rowQuantityMessage")))
    , unit_(new QLineEdit)
{
    setObjectName(QStringLiteral("bomRowForm"));
    setWindowTitle(tr("BoM Row Form"));
    setDialogFrame(this);
    setAccessibleName(tr("BoM Row Form"));
    setModal(true);
    // The callers create the dialog with new and keep no pointer, so it has to delete itself when
    // it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool mobile = Responsive::isMobile(window ? window->width() : 600);
    // Keeps the dialog inside its window. A desktop window of 1200 by 900 allows 600 by 540; a
    // mobile one allows its full width. Without a window the limits are 600 by 500.
    setMaximumSize(
        mobile && window ? window->width() : 600, window ? int(window->height() * 0.6) : 500);

    itemCode_->setObjectName(QStringLiteral("rowItemCodeBox"));
    auto *refresh = itemCode_->addAction(
        style()->standardIcon(QStyle::SP_BrowserReload), QLineEdit::TrailingPosition);
    refresh->setObjectName(QStringLiteral("refreshProducts"));
    refresh->setText(tr("Refresh products"));
    quantity_->setObjectName(QStringLiteral("rowQuantityBox"));
    unit_->setObjectName(QStringLiteral("rowUnitBox"));
    // The unit follows from the chosen item code and is not for typing.
    unit_->setEnabled(false);
    itemCode_->setAccessibleDescription(tr("The component; choose one of the suggestions"));
    quantity_->setAccessibleDescription(tr("How much of the component the bill uses"));
    unit_->setAccessibleDescription(tr("The component's unit, filled in from the item code"));

    auto *title = new QLabel(tr("BoM Row Form"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(title);
    contentLayout->addWidget(
        labelledField(tr("Item Code"), itemCode_, itemCodeMessage_, 560, content));
    contentLayout->addSpacing(10);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(labelledField(tr("Quantity *"), quantity_, quantityMessage_, 275, content));
    pair->addWidget(labelledField(tr("UoM"), unit_, nullptr, 275, content));
    contentLayout->addLayout(pair);
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab moves through the fields it holds

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new CustomButton(
        tr("Close"), [this] { reject(); }, this);
    close->setAccessibleDescription(tr("Closes the form without changing the bill"));
    buttons->addWidget(close);
    submit_ = new CustomFilledButton(
        row_ ? tr("Update") : tr("Add"), [this] { confirm(); }, this);
    submit_->setAccessibleDescription(
        row_ ? tr("Puts the changed row into the bill") : tr("Adds the row to the bill"));
    buttons->addWidget(submit_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    // Filled before the signals are connected. With onItemCodeChanged already listening, setText
    // would search components_, which is still empty, and clear the selection of the row being
    // edited.
    if (row_) {
        itemCode_->setText(row_->itemCode);
        quantity_->showValue(row_->quantity);
        unit_->setText(row_->uom);
        // An existing row counts as selected from the start, so its quantity can be changed even
        // before the products have loaded or when loading them fails.
        selectedItemCode_ = row_->itemCode;
        selectedUnit_ = row_->uom;
    }
    connect(itemCode_, &QLineEdit::textChanged, this, &BoMRowForm::onItemCodeChanged);
    connect(quantity_, &NumberBox::valueEdited, this, &BoMRowForm::render);
    connect(refresh, &QAction::triggered, this, [this] { fetchProducts(true); });
    // The messages must be set before the size is worked out below, since content->sizeHint()
    // includes them.
    render();
    // Open as large as the fields and their messages need, within the
    // limits; only a smaller window makes the content scroll.
    const QMargins margins = layout->contentsMargins();
    const QSize wanted = content->sizeHint()
        + QSize(margins.left() + margins.right() + 4,
            buttons->sizeHint().height() + layout->spacing() + margins.top() + margins.bottom()
                + 4);
    resize(wanted.boundedTo(maximumSize()));
    fetchProducts(false);
}

// Loads the products if asked to refresh or if the repository holds none; otherwise the
// suggestions are built from what is there. The dialog can be closed during the wait, so nothing
// of it is touched before self has been checked.
QCoro::Task<> BoMRowForm::fetchProducts(bool refresh)
{
    QPointer<BoMRowForm> self(this);
    OverlayHold overlay(context_.overlay);
    overlay.show();
    ProductRepo &products = context_.repos.get<ProductRepo>();
    std::exception_ptr failure;
    if (refresh || products.data().isEmpty()) {
        try {
            auto loading = products.getAll();
            co_await std::move(loading);
        } catch (...) {
            // The failure is kept and not shown here, so that the check whether the dialog still
            // exists comes first.
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    overlay.hide();
    // A load that was called off ends without a message and keeps the earlier suggestions.
    if (wasCancelled(failure))
        co_return;
    if (failure) {
        CustomDialogBox::errorMessage(this, failureText(failure));
        co_return;
    }
    // The components and the suggested codes are built in the same loop, so each code offered can
    // be found again by onItemCodeChanged.
    components_.clear();
    QStringList codes;
    for (const auto &product : products.data()) {
        if (componentGroups.contains(product->itemGroup)) {
            components_.append(*product);
            codes << product->itemCode;
        }
    }
    itemCode_->setSuggestions(codes);
}

// Accepts just an exact match with a loaded component. While "FLOUR" is being typed, "FLOU"
// matches nothing unless it is a code itself, so the selection and the unit stay empty until the
// code is complete.
void BoMRowForm::onItemCodeChanged(const QString &text)
{
    // Cleared first, so text that no longer matches cannot leave the previous component's code and
    // unit behind.
    selectedItemCode_.reset();
    selectedUnit_.reset();
    for (const ProductModel &component : std::as_const(components_)) {
        if (component.itemCode == text) {
            selectedItemCode_ = component.itemCode;
            selectedUnit_ = component.uom;
            break;
        }
    }
    unit_->setText(selectedUnit_.value_or(QString()));
    render();
}

// Derives the messages and the submit button from the same two conditions: a selected component
// with its unit, and a quantity box that is not empty.
void BoMRowForm::render()
{
    const bool selected = selectedItemCode_ && selectedUnit_;
    showMessageIf(itemCodeMessage_, !selected, tr("Invalid item code."));
    showMessageIf(quantityMessage_, quantity_->text().isEmpty(), tr("Required field."));
    submit_->setEnabled(selected && !quantity_->text().isEmpty());
}

// The question is answered later, when the dialog may be closed or its fields changed. The
// callback therefore checks the selection and the quantity again, and does nothing if one is
// missing.
void BoMRowForm::confirm()
{
    QPointer<BoMRowForm> self(this);
    CustomDialogBox::warningMessage(this, tr("Are you sure you want to proceed?"), [self] {
        if (!self || !self->selectedItemCode_ || !self->selectedUnit_ || !self->quantity_->value())
            return;
        // A changed row keeps its id and its bomId, so it remains the same row of the same bill. A
        // new row has neither.
        BoMRowModel row {self->row_ ? self->row_->id : std::nullopt,
            self->row_ ? self->row_->bomId : std::nullopt, *self->selectedItemCode_,
            *self->quantity_->value(), *self->selectedUnit_, false};
        // The position is the index in the full row list, removed rows included, as
        // BomRowDataSource recorded it.
        if (self->position_)
            self->bloc_.add(BoMEvents::BomRowUpdated {*self->position_, row});
        else
            self->bloc_.add(BoMEvents::BomRowAdded {row});
        self->accept();
    });
}

// ---- Editor ------------------------------------------------------------------

BillOfMaterialFormPage::BillOfMaterialFormPage(
    AppContext &context, BillOfMaterialFormRouteArgs args, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , args_(std::move(args))
    , bloc_(args_.selectedBoMObj, context.repos.get<BomRepo>())
    , overlay_(context.overlay)
    , lastStatus_(bloc_.state().status)
    , itemCode_(new SuggestionBox)
    , quantity_(new NumberBox)
    , uom_(new QLineEdit)
    , baseWeight_(new NumberBox)
    , baseUom_(new SuggestionBox)
    , unbake_(new NumberBox)
    , baked_(new NumberBox)
    , totalDw_(new NumberBox)
    , itemCodeMessage_(validationLabel(QStringLiteral("itemCodeMessage")))
    , quantityMessage_(validationLabel(QStringLiteral("quantityMessage")))
    , baseWeightMessage_(validationLabel(QStringLiteral("baseWeightMessage")))
    , baseUomMessage_(validationLabel(QStringLiteral("baseUomMessage")))
    , rowsGrid_(new FrozenColumnsTableView(0))
    , rowsPager_(new GridPager(screenPageSizes))
{
    setObjectName(QStringLiteral("billOfMaterialFormPage"));
    itemCode_->setObjectName(QStringLiteral("itemCodeBox"));
    quantity_->setObjectName(QStringLiteral("quantityBox"));
    uom_->setObjectName(QStringLiteral("uomBox"));
    // Filled from the item code by onItemCodeText, so the user cannot type a unit that differs
    // from the product's.
    uom_->setEnabled(false);
    baseWeight_->setObjectName(QStringLiteral("baseWeightBox"));
    baseUom_->setObjectName(QStringLiteral("baseUomBox"));
    unbake_->setObjectName(QStringLiteral("unbakeBox"));
    baked_->setObjectName(QStringLiteral("bakedBox"));
    totalDw_->setObjectName(QStringLiteral("totalDwBox"));
    itemCode_->setAccessibleDescription(
        tr("The product this bill makes; choose one of the suggestions"));
    quantity_->setAccessibleDescription(tr("How many the bill makes"));
    uom_->setAccessibleDescription(tr("The product's unit, filled in from the item code"));
    baseWeight_->setAccessibleDescription(tr("The weight the quantities are based on"));
    baseUom_->setAccessibleDescription(tr("The unit of the base weight"));
    unbake_->setAccessibleDescription(tr("Unbaked dough weight per piece"));
    baked_->setAccessibleDescription(tr("Baked dough weight per piece"));
    totalDw_->setAccessibleDescription(tr("Total dough weight"));

    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setText(tr("Back"));
    back->setAccessibleName(tr("Back"));
    back->setAccessibleDescription(tr("Back to the list of bills of materials"));
    back->setToolTip(tr("Back to the list of bills of materials"));
    back->setArrowType(Qt::LeftArrow);
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &BillOfMaterialFormPage::leave);
    auto *header = new QHBoxLayout;
    header->addWidget(back, 0, Qt::AlignTop);
    header->addWidget(makePageHeader(tr("Bill Of Material Form"), this));
    header->addStretch();

    auto *fields = new QWidget(this);
    auto *flow = new FlowLayout(fields, 10);
    flow->addWidget(labelledField(tr("Item Code *"), itemCode_, itemCodeMessage_, 300, fields));
    flow->addWidget(labelledField(tr("Quantity *"), quantity_, quantityMessage_, 150, fields));
    flow->addWidget(labelledField(tr("Uom"), uom_, nullptr, 150, fields));
    flow->addWidget(
        labelledField(tr("Base Weight *"), baseWeight_, baseWeightMessage_, 150, fields));
    flow->addWidget(labelledField(tr("Base UoM *"), baseUom_, baseUomMessage_, 150, fields));
    flow->addWidget(labelledField(tr("Unbake dw/pc"), unbake_, nullptr, 150, fields));
    flow->addWidget(labelledField(tr("Baked dw/pc"), baked_, nullptr, 150, fields));
    flow->addWidget(labelledField(tr("Total dw"), totalDw_, nullptr, 150, fields));

    auto *addRow = new CustomButton(
        tr("Add Row"),
        [this] { (new BoMRowForm(context_, bloc_, std::nullopt, std::nullopt, window()))->open(); },
        this);
    addRow->setAccessibleDescription(tr("Adds a component row to the bill"));
    rowsGrid_->setObjectName(QStringLiteral("bomRowsTable"));
    rowsGrid_->setAccessibleName(tr("Component rows"));
    rowsGrid_->setAccessibleDescription(
        tr("Enter on the first cell opens the row's menu to edit or remove it"));
    rowsGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    rowsGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsGrid_->setCellAction(
        0, [this](const QModelIndex &index) { openRowMenu(index); },
        FrozenColumnsTableView::ActionArea::icon);
    rowsPager_->setRowsPerPage(rowsPerPage_);
    // Looks up rowsSource_ on each call, since rebuildRows replaces the source whenever the rows
    // change.
    rowsPager_->setPageChangeHook([this](int from, int to) {
        return rowsSource_ ? rowsSource_->handlePageChange(from, to) : true;
    });
    connect(rowsPager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        // The size is stored before rebuildRows, which cuts the new source with it. Unlike on the
        // list page, the choice is not written to the layout memory.
        rowsPerPage_ = n;
        rowsPager_->setRowsPerPage(n);
        rebuildRows();
    });
    auto *rowsCard = new QFrame(this);
    rowsCard->setObjectName(QStringLiteral("bomRowsCard"));
    rowsCard->setFrameShape(QFrame::StyledPanel);
    auto *rowsLayout = new QVBoxLayout(rowsCard);
    rowsLayout->setContentsMargins(12, 12, 12, 12);
    rowsLayout->addWidget(rowsGrid_, 1);
    rowsLayout->addWidget(rowsPager_);

    submit_ = new CustomFilledButton(
        args_.selectedBoMObj ? tr("Update") : tr("Add"),
        [this] {
            CustomDialogBox::warningMessage(this, tr("Are you sure you want to proceed?"),
                [self = QPointer<BillOfMaterialFormPage>(this)] {
                    // A saved form is done: the same typed bill is never sent twice.
                    if (self && !self->saved_)
                        self->bloc_.add(BoMEvents::ButtonSubmitted {});
                });
        },
        this);
    submit_->setObjectName(QStringLiteral("submitButton"));
    submit_->setAccessibleDescription(tr("Saves the bill of materials on the server"));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(10, 10, 10, 10);
    form->setSpacing(10);
    form->addWidget(fields);
    form->addWidget(addRow, 0, Qt::AlignLeft);
    form->addWidget(rowsCard, 1);
    form->addWidget(submit_, 0, Qt::AlignLeft);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(form, 1);

    // Filled before the connections below are made, so showing a stored bill does not send change
    // events to the bloc, which was already created with that bill.
    fillFromBill();
    connect(itemCode_, &QLineEdit::textChanged, this, &BillOfMaterialFormPage::onItemCodeText);
    connect(baseUom_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text that is not exactly the code of a loaded unit is sent as an empty code, so a
        // half-typed unit does not reach the bloc as if it had been chosen.
        QString code;
        for (const UoMModel &unit : std::as_const(units_))
            if (unit.code == text) {
                code = unit.code;
                break;
            }
        bloc_.add(BoMEvents::BaseUomChanged {code});
    });
    connect(quantity_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::QuantityChanged {v}); });
    connect(baseWeight_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::BaseWeightChanged {v}); });
    connect(unbake_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::UnbakeDWChanged {v}); });
    connect(baked_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::BakedDWChanged {v}); });
    connect(totalDw_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::TotalDWChanged {v}); });
    connect(&bloc_, &BlocBase::stateChanged, this, &BillOfMaterialFormPage::react);
    render();
    rebuildRows();
    // Taken after the fields and rows are filled and before the user can type. An earlier snapshot
    // would make an untouched bill look changed when the user leaves.
    initialForm_ = formSnapshot();
    loadInitialData();
}

// Turns the form into a list of texts that can be compared with an earlier one. The unit is left
// out because it follows from the item code. Since contents are compared, a value typed and then
// put back counts as unchanged.
QStringList BillOfMaterialFormPage::formSnapshot() const
{
    QStringList texts;
    for (const QLineEdit *box : {static_cast<const QLineEdit *>(itemCode_),
             static_cast<const QLineEdit *>(quantity_), static_cast<const QLineEdit *>(baseWeight_),
             static_cast<const QLineEdit *>(baseUom_), static_cast<const QLineEdit *>(unbake_),
             static_cast<const QLineEdit *>(baked_), static_cast<const QLineEdit *>(totalDw_)})
        texts << box->text();
    for (const BoMRowModel &row : bloc_.state().fRows.rows())
        texts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(row.id.value_or(-1))
                     .arg(row.itemCode)
                     .arg(row.quantity, 0, 'g', 17)
                     .arg(row.uom)
                     .arg(row.isRemoved);
    return texts;
}

// Once saved, the form has nothing left to lose, although its contents still differ from the first
// snapshot.
bool BillOfMaterialFormPage::hasUnsavedChanges() const
{
    return !saved_ && formSnapshot() != initialForm_;
}

// Closes at once if nothing would be lost and asks otherwise. The dialog is opened without
// waiting, so the decision is carried out in the action of "Yes"; "No" has no action and the form
// stays.
void BillOfMaterialFormPage::leave()
{
    if (!hasUnsavedChanges()) {
        context_.router.closeBomForm();
        return;
    }
    auto *dialog = new MessageDialog(window(), tr("Warning"),
        tr("This bill of materials has changes that are not saved. Leave without saving?"), true);
    dialog->setObjectName(QStringLiteral("unsavedChangesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Taken out of the context now, so that the callback does not have to go through this page to
    // reach the router.
    AppRouter &router = context_.router;
    dialog->addAction(tr("Yes"), true, [&router, self = QPointer<BillOfMaterialFormPage>(this)] {
        // The page may have been closed some other way while the question was open; the router is
        // then not asked to close the form a second time.
        if (self)
            router.closeBomForm();
    });
    dialog->addAction(tr("No"), false);
    dialog->open();
}

// The grid outlives the members rowsProxy_ and rowsSource_, because child widgets are destroyed by
// the QWidget base. It has to let go of the proxy first, as on the list page.
BillOfMaterialFormPage::~BillOfMaterialFormPage()
{
    rowsGrid_->setModel(nullptr);
    bloc_.close();
}

// Leaves the fields blank for a new bill.
void BillOfMaterialFormPage::fillFromBill()
{
    if (!args_.selectedBoMObj)
        return;
    const BoMModel &bill = *args_.selectedBoMObj;
    // Keeps textChanged silent while the boxes are filled. If onItemCodeText heard it now, it
    // would find no product, as finishedGoods_ is still empty, and would send an empty item code
    // and unit.
    const QSignalBlocker blockItem(itemCode_);
    const QSignalBlocker blockBaseUom(baseUom_);
    itemCode_->setText(bill.itemCode);
    quantity_->showValue(bill.quantity);
    uom_->setText(bill.uom);
    baseUom_->setText(bill.baseUom.value_or(QString()));
    baseWeight_->showValue(bill.baseWeight);
    unbake_->showValue(bill.dwPcUnbake);
    baked_->showValue(bill.dwPcBaked);
    totalDw_->showValue(bill.tdw);
}

// Loads the products and then the units, one after the other. The page can be closed during either
// wait, so self is checked after both before a member is used.
QCoro::Task<> BillOfMaterialFormPage::loadInitialData()
{
    QPointer<BillOfMaterialFormPage> self(this);
    OverlayHold overlay(context_.overlay);
    overlay.show();
    ProductRepo &products = context_.repos.get<ProductRepo>();
    UoMRepo &unitsRepo = context_.repos.get<UoMRepo>();
    std::exception_ptr failure;
    try {
        auto loadingProducts = products.getAll();
        co_await std::move(loadingProducts);
        if (!self)
            co_return;
        QList<ProductModel> goods;
        QStringList codes;
        for (const auto &product : products.data())
            if (finishedGroups.contains(product->itemGroup)) {
                goods << *product;
                codes << product->itemCode;
            }
        // Set as soon as the products are there, so the item code can be chosen even if loading
        // the units fails afterwards.
        finishedGoods_ = goods;
        itemCode_->setSuggestions(codes);
        auto loadingUnits = unitsRepo.getAll();
        co_await std::move(loadingUnits);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after a failure too, so an error that arrives once the page is gone is dropped and
    // not shown.
    if (!self)
        co_return;
    // The units are replaced only after both loads succeeded; otherwise the list and its
    // suggestions stay as they were.
    if (!failure) {
        units_.clear();
        QStringList codes;
        for (const auto &unit : unitsRepo.data()) {
            units_ << *unit;
            codes << unit->code;
        }
        baseUom_->setSuggestions(codes);
    }
    overlay.hide();
    // A load that was called off is no error for the user and gives no message.
    if (failure && !wasCancelled(failure))
        CustomDialogBox::errorMessage(this, failureText(failure));
}

// Sends the code and the unit as a pair, so the bloc cannot keep the unit of an earlier product.
// Text that matches no finished good exactly sends both as empty strings and clears the unit box.
void BillOfMaterialFormPage::onItemCodeText(const QString &text)
{
    const ProductModel *found = nullptr;
    for (const ProductModel &product : std::as_const(finishedGoods_))
        if (product.itemCode == text) {
            found = &product;
            break;
        }
    bloc_.add(BoMEvents::ItemCodeChanged {found ? found->itemCode : QString()});
    bloc_.add(BoMEvents::UomChanged {found ? found->uom : QString()});
    uom_->setText(found ? found->uom : QString());
}

// Shows the state without changing it, so it can run after any event. A message appears for an
// input whose status is invalid; other statuses leave its label empty.
void BillOfMaterialFormPage::render()
{
    const CreateUpdateBoMState &state = bloc_.state();
    showMessageIf(itemCodeMessage_, state.fItemCode.status() == InputStatus::invalid,
        tr("Invalid Item Code"));
    showMessageIf(
        quantityMessage_, state.fQuantity.status() == InputStatus::invalid, tr("Required field!"));
    showMessageIf(baseWeightMessage_, state.fBaseWeight.status() == InputStatus::invalid,
        tr("Required field!"));
    showMessageIf(
        baseUomMessage_, state.fBaseUom.status() == InputStatus::invalid, tr("Invalid base uom"));
    // react calls render after a successful save as well, so saved_ must be tested here or the
    // button could be enabled again.
    submit_->setEnabled(!saved_ && isValidated(state.status));
}

// Puts a new source with the bloc's rows under the proxy and returns to the first page.
void BillOfMaterialFormPage::rebuildRows()
{
    // Remembers which rows are on screen; react compares them with the state to decide whether a
    // rebuild is needed.
    shownRows_ = bloc_.state().fRows.value();
    auto next = std::make_unique<BomRowDataSource>(bloc_.state().fRows.rows(), rowsPerPage_);
    // The proxy takes the new source before the next line destroys the old one.
    rowsProxy_.setSourceModel(next.get());
    rowsSource_ = std::move(next);
    if (!rowsGrid_->model())
        rowsGrid_->setModel(&rowsProxy_);
    applyColumns(rowsGrid_->horizontalHeader(), BomRowTableSettings::columnName(),
        int(BomRowTableSettings::columnName().size()) - 1, ColumnSpread::shareWidth);
    // Counts the visible rows and not the removed ones. With 11 rows of which one is removed, and
    // 10 per page, there is one page; counting all 11 would offer an empty second page.
    rowsPager_->setTotal(rowsSource_->visibleCount());
    rowsPager_->resetToFirstPage();
}

// Expects an index of the grid, that is of the sort proxy, and maps it to the source so that the
// menu acts on the row shown, whatever the sorting.
void BillOfMaterialFormPage::openRowMenu(const QModelIndex &index)
{
    const QModelIndex source = rowsProxy_.mapToSource(index);
    // Copied and not referenced, since rebuildRows may replace rowsSource_ while the menu, the row
    // form or the question is still open.
    const VisibleBomRow chosen = rowsSource_->paginatedDatas().at(source.row());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit = menu->addAction(QIcon(QStringLiteral(":/assets/icons/pencil.svg")), tr("Edit"));
    edit->setObjectName(QStringLiteral("editRow"));
    QAction *remove
        = menu->addAction(QIcon(QStringLiteral(":/assets/icons/bin.svg")), tr("Remove"));
    remove->setObjectName(QStringLiteral("removeRow"));
    connect(edit, &QAction::triggered, this, [this, chosen] {
        (new BoMRowForm(context_, bloc_, chosen.row, chosen.position, window()))->open();
    });
    connect(remove, &QAction::triggered, this, [this, chosen] {
        // Removing asks first and then sends just the position. The table changes when the bloc's
        // new state reaches react, not here.
        CustomDialogBox::warningMessage(this, tr("Are you sure you want to remove this row?"),
            [self = QPointer<BillOfMaterialFormPage>(this), position = chosen.position] {
                if (self)
                    self->bloc_.add(BoMEvents::BomRowRemoved {position});
            });
    });
    // visualRect is given in viewport coordinates, so the viewport and not the grid has to map it
    // to the screen. The menu opens at the lower left corner of the cell.
    const QRect cell = rowsGrid_->visualRect(index);
    menu->popup(rowsGrid_->viewport()->mapToGlobal(cell.bottomLeft()));
}

// Handles the overlay and the messages once per change of status, but calls render for each state,
// since the messages and the submit button depend on the fields as well.
void BillOfMaterialFormPage::react()
{
    const CreateUpdateBoMState &state = bloc_.state();
    if (state.status != lastStatus_) {
        lastStatus_ = state.status;
        if (state.status == FormStatus::submissionInProgress) {
            overlay_.show();
        } else if (state.status == FormStatus::submissionFailure) {
            // saved_ stays false after a failure, so the user can correct the bill and send it
            // again.
            overlay_.hide();
            CustomDialogBox::errorMessage(this, state.message);
        } else if (state.status == FormStatus::submissionCanceled) {
            overlay_.hide(); // called off: the form stays as the user left it
        } else if (state.status == FormStatus::submissionSuccess) {
            overlay_.hide();
            // Set before the message opens. From here on a submit that was already waiting for its
            // confirmation sends nothing, and leaving the form asks no question.
            saved_ = true;
            submit_->setEnabled(false);
            // Copied out of args_ because the callback below runs when the message is answered,
            // perhaps after this page is gone.
            auto onRefresh = args_.onRefresh;
            AppRouter &router = context_.router;
            CustomDialogBox::successMessage(this, savedMessage(state.message),
                [&router, onRefresh, self = QPointer<BillOfMaterialFormPage>(this)] {
                    // The form is closed first and the list reloaded after it. The reload does not
                    // depend on the page: the bill is saved, so the list has to show it even if
                    // the form was closed before.
                    if (self)
                        router.closeBomForm();
                    if (onRefresh)
                        onRefresh();
                });
        }
    }
    render();
    // Only a change of the rows rebuilds them: typing in a field keeps the
    // rows table on its page.
    if (state.fRows.value() != shownRows_)
        rebuildRows();
}

// Makes sure the message names the bill by its item code. For BRD-01, "Bill of materials 12
// created." becomes "Bill of materials BRD-01 saved.", while a text that already contains BRD-01
// is returned unchanged.
QString BillOfMaterialFormPage::savedMessage(const QString &serverMessage) const
{
    const QString itemCode = bloc_.state().fItemCode.value();
    if (itemCode.isEmpty() || serverMessage.contains(itemCode))
        return serverMessage;
    const QString named = tr("Bill of materials %1 saved.").arg(itemCode);
    // A message that only names the server's own number says nothing more.
    static const QRegularExpression onlyTheNumber(
        QStringLiteral("^Bill of materials \\d+ (updated|created)\\.?$"));
    if (serverMessage.trimmed().isEmpty()
        || onlyTheNumber.match(serverMessage.trimmed()).hasMatch())
        return named;
    // The server said something beyond the bare number, so its text is kept on a second line below
    // the named one.
    return named + u'\n' + serverMessage;
}
