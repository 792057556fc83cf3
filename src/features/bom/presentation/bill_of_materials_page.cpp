/*
 * Shows the loaded bills in a sortable, paged grid and sends the user on to the editor form. User
 * actions become events on the bloc, and its state changes come back through react(), which drives
 * the overlay, the error dialog and the search box, and has the table rebuilt when the bills
 * differ. The grid stays on one sort proxy while rebuildTable() swaps the data source behind it.
 * Rows taken from the grid therefore have to be mapped through the proxy before they index the
 * source's current page. Turning a page only moves the source within the list already loaded.
 */
#include "features/bom/presentation/bill_of_materials_page.h"
#include "core/formatters.h"
#include "data/app_repo_provider.h"
#include "data/http/failure_text.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_repo.h"
#include "features/bom/presentation/bom_columns.h"
#include "features/bom/presentation/bom_form_route_args.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_pager.h"
#include "ui/grid/selectable_text_delegate.h"
#include "ui/router/app_router.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/loading_overlay.h"
#include "ui/widgets/custom_buttons.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/page_header.h"

#include "features/bom/presentation/bom_screen_parts.h"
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

using namespace BomScreens;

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
    // The search is sent on Enter only; typing by itself leaves the list alone.
    connect(search_, &QLineEdit::returnPressed, this,
        [this] { bloc_.add(SearchByKeyword {search_->text()}); });

    auto *header = new QHBoxLayout;
    header->addWidget(makePageHeader(tr("Bill Of Materials"), this));
    header->addStretch();
    header->addWidget(search_);
    auto *commands = new QHBoxLayout;
    auto *newButton = new CustomButton(
        QStringLiteral("newButton"), tr("New"), [this] { openEditor(nullptr); }, this);
    newButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    newButton->setAccessibleDescription(tr("Starts a new bill of materials"));
    auto *refresh = new CustomButton(
        QStringLiteral("refreshButton"), tr("Refresh"),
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
    // The cells' text can be selected and copied with the mouse.
    grid_->setItemDelegate(new SelectableTextDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed);
    grid_->setCellAction(
        0,
        [this](const QModelIndex &index) {
            // By the row's place among the shown rows, so sorting opens the bill shown.
            const QModelIndex source = proxy_.mapToSource(index);
            // The mapped row counts within the current page, not the whole list: the third source
            // row of page two is at(2), whatever the page size.
            openEditor(source_->paginatedDatas().at(source.row()));
        },
        FrozenColumnsTableView::ActionArea::icon);
    // Read before the pager and the first rebuildTable(), so both start with the same page size.
    // Without a layout memory the default of 10 stays.
    if (context_.layout)
        rowsPerPage_ = context_.layout->rowsPerPage(
            QStringLiteral("bomList"), rowsPerPage_, screenPageSizes);
    pager_->setRowsPerPage(rowsPerPage_);
    // The hook looks up source_ at each call, because rebuildTable() replaces the object; a
    // pointer captured here would dangle after the first rebuild.
    pager_->setPageChangeHook(
        [this](int from, int to) { return source_ ? source_->handlePageChange(from, to) : true; });
    connect(pager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        rowsPerPage_ = n;
        pager_->setRowsPerPage(n);
        // A data source keeps the page size it was built with, so a new choice needs a new source.
        // This also takes the user back to the first page.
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

    // The order of these three steps matters: react() reads source_ without a null check, so the
    // first source has to exist before the load can change the state, and the connection has to be
    // there to see that change.
    connect(&bloc_, &BlocBase::stateChanged, this, &BillOfMaterialsPage::react);
    rebuildTable();
    bloc_.add(LoadBoMs {});
}

BillOfMaterialsPage::~BillOfMaterialsPage()
{
    // The proxy and the source are members and are destroyed before the base class deletes the
    // child widgets. The grid lets go of the model here, while it still exists.
    grid_->setModel(nullptr);
}

// A null bill opens the form for a new one. The form also receives a callback through which it can
// have this list reloaded.
void BillOfMaterialsPage::openEditor(BoMModelPtr bill)
{
    // The route arguments keep the callback and may outlive this page, so it holds a guarded
    // pointer and does nothing once the page is gone.
    QPointer<BillOfMaterialsPage> self(this);
    // Back from the editor the whole list reloads, so the search box is
    // emptied with it: the box and the list always agree.
    auto reload = [self] {
        if (!self)
            return;
        // Clearing the box from code does not emit returnPressed, so no search runs beside the
        // load.
        self->search_->clear();
        self->bloc_.add(LoadBoMs {});
    };
    context_.router.navigate(QStringLiteral("bom/bill-of-material-form-page"),
        std::make_shared<const BillOfMaterialFormRouteArgs>(std::nullopt, std::move(bill), reload));
}

void BillOfMaterialsPage::rebuildTable()
{
    auto next = std::make_unique<BomListDataSource>(bloc_.state().datas, rowsPerPage_);
    // The proxy moves to the new source before the assignment below destroys the old one, so it
    // never points at a deleted model.
    proxy_.setSourceModel(next.get());
    source_ = std::move(next);
    // True on the first call only. Later calls leave the grid on the same proxy and do not set up
    // the sorting memory a second time.
    if (!grid_->model()) {
        grid_->setModel(&proxy_);
        keepSorting(context_.layout, QStringLiteral("bomList"), grid_, proxy_);
    }
    // A new source resets the proxy, so the column settings are applied again after every swap.
    applyColumns(grid_->horizontalHeader(), BomListTableSettings::columnName());
    pager_->setTotal(bloc_.state().datas.size());
    // The new source starts with its first rows, and the pager has to show the same page.
    pager_->resetToFirstPage();
}

void BillOfMaterialsPage::react()
{
    const FetchBoMsState &state = bloc_.state();
    // Overlay, dialog and search box react to a change of status only, so a further state with the
    // same status does not open a second error dialog.
    if (state.status != lastStatus_) {
        lastStatus_ = state.status;
        if (state.status == FetchingStatus::loading) {
            overlay_.show();
        } else if (state.status == FetchingStatus::error) {
            overlay_.hide();
            clearSearchOnAnswer_ = false;
            CustomDialogBox::errorMessage(this, state.message);
        } else if (state.status == FetchingStatus::success) {
            overlay_.hide();
            // Reads the flag and lowers it in one step: the answer to Refresh empties the box,
            // while the answer to a search leaves the typed keyword in place.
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
