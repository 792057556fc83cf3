#pragma once

#include "ui/router/routes.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AuthRepo;
class Outlet;

// A navigation waiting for the guard's decision.
struct PendingNavigation
{
    RouteTarget target;
    RouteArgsPtr args; // for the innermost page; null when it has none
};

// Which page each route shows: a maker per route name, filled by the
// application root. The main frame's page holds the nested outlet
// "home_page", found by name.
class RouteTable
{
public:
    using PageMaker = std::function<QWidget *(const RouteArgs *args)>;

    void add(const QString &route, const PageMaker &make) { makers_.insert(route, make); }
    QWidget *make(const QString &route, const RouteArgs *args = nullptr) const
    {
        return makers_.value(route)(args);
    }

private:
    QHash<QString, PageMaker> makers_;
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
    AppRouter(RouteGuard &guard, const RouteTable &pages, QObject *parent = nullptr);
    ~AppRouter() override;

    QWidget *view() const;

    // Returns false for a path that names no route. `args` go to the page
    // the path leads to.
    bool navigate(const QString &path, RouteArgsPtr args = {});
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
    const RouteTable &pages_;
    QPointer<Outlet> top_;
};
