#pragma once

#include "ui/router/app_router.h"
#include "ui/shell/app_context.h"
#include "ui/shell/main_window.h"
#include "ui/shell/unsaved_work.h"

#include <QObject>
#include <memory>

class AuthRepo;
class BaseAPI;
class LocalStorageRepo;
class ResponsiveLayer;
class SignInAgain;
class ProxySignIn;
class LayoutMemory;
class LayoutAutosave;
class QSettings;
class ForSapWorkBloc;

// The application root: repositories, the global sign-in state, the theme,
// the window with its loading overlay and responsive layer, and the routes.
class MyApp : public QObject
{
    Q_OBJECT

public:
    // The window as the user first sees it: its frame under the loading
    // veil, shown before anything slow has started. MyApp takes it over.
    struct ShownWindow
    {
        std::unique_ptr<MainWindow> window;
        LoadingOverlay *veil = nullptr; // a child of the window, shown once
    };

    struct Dependencies
    {
        LocalStorageRepo &store;
        AuthRepo &auth;
        BaseAPI &api;
        bool rememberLayout = false; // in the settings file, across runs
        ShownWindow shown = {}; // empty: the window is made and shown by start()
    };

    // Shows the window at its kept (or a new) size and place, the veil up
    // and nothing beneath it that the user could act on.
    static ShownWindow showWindowFirst(bool rememberLayout);

    explicit MyApp(Dependencies dependencies, QObject *parent = nullptr);
    ~MyApp() override;

    // The first navigation ("/" unless a start route is given), then the
    // window is shown; a window shown first loses its veil at the same moment.
    void start(const QString &initialPath = QStringLiteral("/"));

    AppContext &context() { return *context_; }
    MainWindow &window() { return *window_; }
    AppRouter &router() { return *router_; }
    RouteGuard &guard() { return *guard_; }
    AuthBloc &authBloc() { return *authBloc_; }
    AppRepoProvider &repos() { return *repos_; }
    LoadingOverlay &overlay() { return *overlay_; }
    ResponsiveLayer &responsiveLayer() { return *responsive_; }

private:
    void fillRouteTable();

    RouteTable routes_;
    UnsavedWork unsavedWork_;
    std::unique_ptr<AppTheme> theme_;
    std::unique_ptr<AppRepoProvider> repos_;
    std::unique_ptr<AuthBloc> authBloc_;
    std::unique_ptr<RouteGuard> guard_;
    std::unique_ptr<AppRouter> router_;
    std::unique_ptr<MainWindow> window_;
    LoadingOverlay *overlay_;
    bool openingVeil_; // the veil shown with the window, before the first page
    ResponsiveLayer *responsive_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<SignInAgain> signInAgain_;
    std::unique_ptr<ProxySignIn> proxySignIn_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<LayoutMemory> layout_;
    std::unique_ptr<LayoutAutosave> autosave_;
    BaseAPI &api_;
    std::shared_ptr<ForSapWorkBloc> forSapWork_; // the signed-in user's, made with their first page
};
