#pragma once

#include "router/routes.h"

#include <QObject>
#include <QPointer>
#include <optional>

class AuthRepo;
class Outlet;

// A navigation waiting for the guard's decision.
struct PendingNavigation
{
    RouteTarget target;
    std::optional<BillOfMaterialFormRouteArgs> formArgs;
};

// Makes the routed pages; the root supplies it.
class PageFactory
{
public:
    virtual ~PageFactory() = default;
    virtual QWidget *makeLoginPage() = 0;
    // The main frame; its nested outlet "home_page" is found by name.
    virtual QWidget *makeMainWrapperPage() = 0;
    virtual QWidget *makeChildPage(const QString &routeName) = 0;
    virtual QWidget *makeBomListPage() = 0;
    virtual QWidget *makeBomFormPage(const BillOfMaterialFormRouteArgs &args) = 0;
};

class AppRouter;

// Keeps the main frame and everything in it for signed-in users. Others
// see the login screen; their navigation continues once they sign in, and
// a sign-out takes the frame away again.
class RouteGuard : public QObject
{
    Q_OBJECT

public:
    explicit RouteGuard(AuthRepo &auth, QObject *parent = nullptr);

    void attach(AppRouter *router) { router_ = router; }
    bool canNavigate() const;
    void onNavigation(const PendingNavigation &navigation);
    bool hasPendingNavigation() const { return pending_.has_value(); }

private:
    void reevaluate();

    AuthRepo &auth_;
    QPointer<AppRouter> router_;
    std::optional<PendingNavigation> pending_;
};

// The route table: the top-level stack (login or main frame), the frame's
// outlet "home_page" and the "bill_of_material" outlet inside "bom".
class AppRouter : public QObject
{
    Q_OBJECT

public:
    AppRouter(RouteGuard &guard, PageFactory &pages, QObject *parent = nullptr);
    ~AppRouter() override;

    QWidget *view() const;

    // Returns false for a path that names no route.
    bool navigate(const QString &path);
    // Opens the bill-of-materials form inside "bom".
    void openBomForm(BillOfMaterialFormRouteArgs args);
    // Closes the form and shows the list again.
    void closeBomForm();

    QStringList topLevelStack() const;
    // The routes shown now, outermost first.
    QStringList currentRoutes() const;

    // For the guard.
    void showLogin();
    void complete(const PendingNavigation &navigation);
    bool hasGuardedRoute() const;
    void removeGuardedRoute();

Q_SIGNALS:
    void navigated();

private:
    void placeInFrame(const PendingNavigation &navigation);
    void request(const PendingNavigation &navigation);
    Outlet *frameOutlet() const;
    Outlet *bomOutlet() const;

    RouteGuard &guard_;
    PageFactory &pages_;
    QPointer<Outlet> top_;
};
