#include "app/my_app.h"
#include "data/app_repo_provider.h"
#include "ui/shell/layout_autosave.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/main_window.h"
#include "ui/shell/proxy_sign_in.h"
#include "ui/shell/responsive_layer.h"
#include "ui/shell/sign_in_again.h"
#include "ui/shell/unsaved_work.h"

#include "data/auth/auth_bloc.h"
#include "data/auth/auth_repo.h"
#include "features/bom/presentation/bill_of_material_form_page.h"
#include "features/bom/presentation/bill_of_materials_page.h"
#include "features/bom/presentation/bom_columns.h"
#include "features/goods_issue/presentation/done_tab.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "features/goods_issue/presentation/goods_issue_columns.h"
#include "features/goods_issue/presentation/goods_issue_page.h"
#include "features/login/presentation/login_page.h"
#include "features/main/presentation/main_wrapper_page.h"
#include "features/products/presentation/products_page.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/router/outlet.h"
#include "ui/theme/app_theme.h"
#include <QSettings>

#include <QApplication>
#include <QVBoxLayout>
#include <utility>

namespace {

// Every grid's column list under the name its widths are kept by.
QList<LayoutMemory::KeptColumns> keptColumns()
{
    return {
        {QStringLiteral("goodsIssues"), &GoodsIssueTableSettings::tableColumns()},
        {QStringLiteral("selectedItems"), &SelectedTableSettings::tableColumns()},
        {QStringLiteral("issueRows"), &IssueRowTableSettings::tableColumns()},
        {QStringLiteral("postedIssues"), &PostedIssuesModel::columns()},
        {QStringLiteral("bomList"), &BomListTableSettings::columnName()},
        {QStringLiteral("bomRows"), &BomRowTableSettings::columnName()},
    };
}

} // namespace

MyApp::MyApp(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , theme_(std::make_unique<AppTheme>())
    , repos_(std::make_unique<AppRepoProvider>(
          dependencies.store, dependencies.auth, dependencies.api))
    , authBloc_(std::make_unique<AuthBloc>(dependencies.auth))
    , guard_(std::make_unique<RouteGuard>(dependencies.auth))
    , router_(std::make_unique<AppRouter>(*guard_, routes_))
    , window_(dependencies.shown.window ? std::move(dependencies.shown.window)
                                        : std::make_unique<MainWindow>())
    , overlay_(
          dependencies.shown.veil ? dependencies.shown.veil : new LoadingOverlay(window_.get()))
    , openingVeil_(dependencies.shown.veil != nullptr)
    , api_(dependencies.api)
{
    fillRouteTable();
    qApp->setPalette(theme_->palette(qApp->palette()));
    responsive_ = new ResponsiveLayer(router_->view(), window_.get());
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(responsive_);
    if (dependencies.rememberLayout) {
        settings_ = std::make_unique<QSettings>();
        layout_ = std::make_unique<LayoutMemory>(*settings_, keptColumns());
        layout_->restoreColumns(); // before any grid is made
        autosave_ = std::make_unique<LayoutAutosave>(*layout_, *settings_, window_.get());
    }
    overlay_->raise(); // above the pages, whichever was made first
    overlay_->setCancellable(true);
    // Every call runs under the veil, so Esc on it calls off the reads that
    // wait; a write, once sent, waits for its answer.
    connect(overlay_, &LoadingOverlay::cancelRequested, this,
        [client = &dependencies.api.client()] { client->cancelReads(); });
    context_ = std::unique_ptr<AppContext>(new AppContext {
        *repos_, *authBloc_, *overlay_, *theme_, *router_, *window_, layout_.get(), &unsavedWork_});
    // An expired sign-in is renewed over the open screen, losing nothing.
    signInAgain_ = std::make_unique<SignInAgain>(
        dependencies.auth, dependencies.store, *authBloc_, window_.get(), &unsavedWork_);
    api_.setSignInRenewal(signInAgain_.get());
    // A proxy that asks for a password is answered the same way.
    ProxyAuthentication &proxyAuthentication = api_.client().proxyAuthentication();
    proxySignIn_ = std::make_unique<ProxySignIn>(dependencies.store, window_.get());
    proxyAuthentication.setPrompt(proxySignIn_.get());
    // The For-SAP work belongs to the signed-in user: it goes with them.
    connect(&dependencies.auth, &AuthRepo::changed, this, [this, auth = &dependencies.auth] {
        if (!auth->user())
            forSapWork_.reset();
    });
    // A sign-in that could not be kept must not go unnoticed.
    connect(&dependencies.store, &LocalStorageRepo::persistFailed, window_.get(),
        [window = window_.get()](const QString &reason, bool removal) {
            CustomDialogBox::errorMessage(window,
                removal ? tr("The credential store refused to remove the sign-in: %1. The "
                             "sign-in may still be stored on this computer; sign in and out "
                             "again, or remove it in the system's password manager.")
                              .arg(reason)
                        : tr("The credential store refused to save the sign-in: %1").arg(reason));
        });
}

MyApp::~MyApp()
{
    autosave_.reset();
    if (layout_) {
        layout_->saveWindow(window_.get());
        layout_->saveColumns();
    }
    api_.setSignInRenewal(nullptr); // the API outlives this application object
    signInAgain_.reset();
    api_.client().proxyAuthentication().setPrompt(nullptr);
    proxySignIn_.reset();
    window_.reset(); // pages go first: they refer to everything else
}

MyApp::ShownWindow MyApp::showWindowFirst(bool rememberLayout)
{
    ShownWindow shown {std::make_unique<MainWindow>()};
    shown.veil = new LoadingOverlay(shown.window.get());
    shown.veil->setCancellable(false); // opening the store cannot be called off
    bool restored = false;
    if (rememberLayout) {
        QSettings settings;
        restored = LayoutMemory(settings, {}).restoreWindow(shown.window.get());
    }
    shown.window->setUpAndShow(!restored);
    shown.veil->show();
    return shown;
}

void MyApp::start(const QString &initialPath)
{
    // Both in one turn of the event loop: the veil goes as the first page
    // comes, with no moment in between for input to reach an empty frame.
    if (std::exchange(openingVeil_, false))
        overlay_->hide();
    if (!router_->navigate(initialPath))
        router_->navigate(QStringLiteral("/"));
    if (window_->isVisible())
        return; // shown first, at its place already
    const bool restored = layout_ && layout_->restoreWindow(window_.get());
    window_->setUpAndShow(!restored);
}

void MyApp::fillRouteTable()
{
    // Pages are made only once the context exists: the first navigation comes after it.
    routes_.add(Routes::login, [this](const RouteArgs *) { return new LoginPage(*context_); });
    routes_.add(
        Routes::mainWrapper, [this](const RouteArgs *) { return new MainWrapperPage(*context_); });
    routes_.add(Routes::goodsIssue, [this](const RouteArgs *) {
        // One For-SAP state for the session: a trip to another page keeps the selection.
        if (!forSapWork_)
            forSapWork_ = ForSapTab::newWork(*context_);
        return new GoodsIssuePage(*context_, forSapWork_);
    });
    routes_.add(Routes::products, [](const RouteArgs *) { return new ProductsPage; });
    routes_.add(Routes::billOfMaterials,
        [this](const RouteArgs *) { return new BillOfMaterialsPage(*context_); });
    routes_.add(Routes::billOfMaterialForm, [this](const RouteArgs *args) {
        // Opened without its arguments, the form is for a new bill.
        const auto *form = dynamic_cast<const BillOfMaterialFormRouteArgs *>(args);
        return new BillOfMaterialFormPage(*context_, form ? *form : BillOfMaterialFormRouteArgs {});
    });
}
