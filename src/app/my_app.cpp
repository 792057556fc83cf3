#include "app/my_app.h"
#include "app/app_repo_provider.h"
#include "app/layout_memory.h"
#include "app/loading_overlay.h"
#include "app/main_window.h"
#include "app/responsive_layer.h"
#include "app/sign_in_again.h"

#include "global_bloc/auth/auth_bloc.h"
#include "router/outlet.h"
#include "shared/custom_dialog_box.h"
#include "theme/app_theme.h"
#include "views/goods_issue/presentation/goods_issue_page.h"
#include "views/login/login_page.h"
#include "views/main/main_wrapper_page.h"
#include "views/master_data/boms/presentation/bom_pages.h"
#include "views/master_data/products/products_page.h"
#include <QSettings>

#include <QApplication>
#include <QVBoxLayout>

MyApp::MyApp(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , theme_(std::make_unique<AppTheme>())
    , repos_(std::make_unique<AppRepoProvider>(
          dependencies.store, dependencies.auth, dependencies.api))
    , authBloc_(std::make_unique<AuthBloc>(dependencies.auth))
    , guard_(std::make_unique<RouteGuard>(dependencies.auth))
    , router_(std::make_unique<AppRouter>(*guard_, static_cast<PageFactory &>(*this)))
    , window_(std::make_unique<MainWindow>())
    , api_(dependencies.api)
{
    qApp->setPalette(theme_->palette(qApp->palette()));
    responsive_ = new ResponsiveLayer(router_->view(), window_.get());
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(responsive_);
    if (dependencies.rememberLayout) {
        settings_ = std::make_unique<QSettings>();
        layout_ = std::make_unique<LayoutMemory>(*settings_);
        layout_->restoreColumns(); // before any grid is made
    }
    overlay_ = new LoadingOverlay(window_.get());
    // Every call runs under the veil, so Esc on it calls off whatever waits.
    connect(overlay_, &LoadingOverlay::cancelRequested, this,
        [client = &dependencies.api.client()] { client->cancelAll(); });
    context_ = std::unique_ptr<AppContext>(new AppContext {
        *repos_, *authBloc_, *overlay_, *theme_, *router_, *window_, layout_.get()});
    // An expired sign-in is renewed over the open screen, losing nothing.
    signInAgain_ = std::make_unique<SignInAgain>(
        dependencies.auth, dependencies.store, *authBloc_, window_.get());
    api_.setSignInRenewal(signInAgain_.get());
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
    if (layout_) {
        layout_->saveWindow(window_.get());
        layout_->saveColumns();
    }
    api_.setSignInRenewal(nullptr); // the API outlives this application object
    signInAgain_.reset();
    window_.reset(); // pages go first: they refer to everything else
}

void MyApp::start(const QString &initialPath)
{
    if (!router_->navigate(initialPath))
        router_->navigate(QStringLiteral("/"));
    const bool restored = layout_ && layout_->restoreWindow(window_.get());
    window_->setUpAndShow(!restored);
}

QWidget *MyApp::makeLoginPage()
{
    return new LoginPage(*context_);
}

QWidget *MyApp::makeMainWrapperPage()
{
    return new MainWrapperPage(*context_);
}

QWidget *MyApp::makeChildPage(const QString &routeName)
{
    if (routeName == Routes::products)
        return new ProductsPage;
    return new GoodsIssuePage(*context_);
}

QWidget *MyApp::makeBomListPage()
{
    return new BillOfMaterialsPage(*context_);
}

QWidget *MyApp::makeBomFormPage(const BillOfMaterialFormRouteArgs &args)
{
    return new BillOfMaterialFormPage(*context_, args);
}
