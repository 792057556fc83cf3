/*
 * Decides which page is on screen, with sign-in as the gate. navigate() turns a path into a
 * PendingNavigation and hands it to the guard, which either calls back complete() to build the
 * frame and page, or keeps the navigation in pending_ and shows the login. When AuthRepo reports a
 * change, reevaluate() resumes the kept navigation or, after a sign-out, takes the frame away. The
 * router attaches itself in its constructor; until then the guard does nothing.
 */
#include "ui/router/app_router.h"
#include "data/auth/auth_repo.h"
#include "ui/router/outlet.h"

RouteGuard::RouteGuard(AuthRepo &auth, QObject *parent)
    : QObject(parent)
    , auth_(auth)
{
    // Runs before the connection is made, so a change emitted during this call does not reach
    // reevaluate().
    auth_.checkIfLoggedIn();
    connect(&auth_, &AuthRepo::changed, this, &RouteGuard::reevaluate);
}

bool RouteGuard::canNavigate() const
{
    return auth_.isLoggedIn();
}

void RouteGuard::onNavigation(const PendingNavigation &navigation)
{
    if (!router_)
        return;
    if (canNavigate()) {
        pending_.reset();
        router_->complete(navigation);
        return;
    }
    const bool alreadyRedirected = pending_.has_value();
    pending_ = navigation; // the newest wish is the one that continues
    // Later navigations only replace the waiting one, as the login is already up.
    if (!alreadyRedirected)
        router_->showLogin();
}

void RouteGuard::reevaluate()
{
    if (!router_)
        return;
    if (pending_) {
        // From a copy: continuing clears the wish it came from.
        if (canNavigate()) {
            const PendingNavigation next = *pending_;
            onNavigation(next);
        }
        return;
    }
    if (!router_->hasGuardedRoute() || canNavigate())
        return;
    // The guard then navigates to the start page while signed out, which shows the login and
    // leaves that page waiting for the next sign-in.
    router_->removeGuardedRoute();
    onNavigation(PendingNavigation {*RouteTarget::fromPath(QString()), nullptr});
}

AppRouter::AppRouter(RouteGuard &guard, const RouteTable &pages, QObject *parent)
    : QObject(parent)
    , guard_(guard)
    , pages_(pages)
    , top_(new Outlet(QStringLiteral("top_level")))
{
    guard_.attach(this);
}

AppRouter::~AppRouter()
{
    // A view placed in a window belongs to its parent; only one that never got a parent is deleted
    // here.
    if (top_ && !top_->parent())
        delete top_;
}

QWidget *AppRouter::view() const
{
    return top_;
}

Outlet *AppRouter::frameOutlet() const
{
    const int index = top_->indexOfRoute(Routes::mainWrapper);
    return index < 0 ? nullptr
                     : top_->widget(index)->findChild<Outlet *>(QStringLiteral("home_page"));
}

Outlet *AppRouter::bomOutlet() const
{
    Outlet *frame = frameOutlet();
    // top() is checked before last(), which must not be called on an empty list.
    if (!frame || !frame->top() || frame->routeNames().last() != Routes::billOfMaterialWrapper)
        return nullptr;
    return qobject_cast<Outlet *>(frame->top());
}

bool AppRouter::navigate(const QString &path, RouteArgsPtr args)
{
    const auto target = RouteTarget::fromPath(path);
    if (!target)
        return false;
    // The sign-in screen leads on to the main frame: a signed-in user goes
    // there at once, anyone else after signing in.
    if (target->isLogin)
        request({*RouteTarget::fromPath(QString()), nullptr});
    else
        request({*target, std::move(args)});
    return true;
}

void AppRouter::closeBomForm()
{
    if (Outlet *bom = bomOutlet()) {
        const int index = bom->indexOfRoute(Routes::billOfMaterialForm);
        // Index 0 is the list, which must stay; -1 means no form is open.
        if (index > 0)
            bom->removeFrom(index);
        Q_EMIT navigated();
    }
}

void AppRouter::request(const PendingNavigation &navigation)
{
    guard_.onNavigation(navigation);
}

void AppRouter::showLogin()
{
    if (top_->indexOfRoute(Routes::login) < 0)
        top_->push(Routes::login, pages_.make(Routes::login));
    Q_EMIT navigated();
}

void AppRouter::complete(const PendingNavigation &navigation)
{
    const int login = top_->indexOfRoute(Routes::login);
    if (login >= 0)
        top_->removeFrom(login);
    // The frame is built once per sign-in and must exist before placeInFrame(), which uses its
    // outlet without a null check.
    if (top_->indexOfRoute(Routes::mainWrapper) < 0)
        top_->push(Routes::mainWrapper, pages_.make(Routes::mainWrapper));
    placeInFrame(navigation);
    Q_EMIT navigated();
}

void AppRouter::placeInFrame(const PendingNavigation &navigation)
{
    Outlet *frame = frameOutlet();
    const RouteTarget &target = navigation.target;
    // A frame already showing this child keeps its page, with whatever state it holds.
    if (frame->routeNames() != QStringList {target.child}) {
        QWidget *page = nullptr;
        if (target.child == Routes::billOfMaterialWrapper) {
            auto *bom = new Outlet(QStringLiteral("bill_of_material"));
            // The list goes in first, so it lies under the form and reappears when the form
            // closes.
            bom->push(Routes::billOfMaterials, pages_.make(Routes::billOfMaterials));
            page = bom;
        } else {
            page = pages_.make(target.child);
        }
        frame->replaceAll(target.child, page);
    }
    if (target.bomPage == Routes::billOfMaterialForm) {
        Outlet *bom = bomOutlet();
        // An open form is replaced, not reused, so that the new one is made with the new
        // arguments. Its maker gets a borrowed pointer: the router holds no reference once the
        // navigation is done.
        const int existing = bom->indexOfRoute(Routes::billOfMaterialForm);
        if (existing > 0)
            bom->removeFrom(existing);
        bom->push(Routes::billOfMaterialForm,
            pages_.make(Routes::billOfMaterialForm, navigation.args.get()));
    }
}

QStringList AppRouter::topLevelStack() const
{
    return top_->routeNames();
}

QStringList AppRouter::currentRoutes() const
{
    QStringList routes;
    // The stack can be empty when removeGuardedRoute() emits navigated(), before the login is
    // pushed.
    if (top_->routeNames().isEmpty())
        return routes;
    routes << top_->routeNames().last();
    if (routes.last() != Routes::mainWrapper)
        return routes;
    if (Outlet *frame = frameOutlet(); frame && frame->count() > 0)
        routes << frame->routeNames().last();
    if (Outlet *bom = bomOutlet(); bom && bom->count() > 0)
        routes << bom->routeNames().last();
    return routes;
}

bool AppRouter::hasGuardedRoute() const
{
    return top_->indexOfRoute(Routes::mainWrapper) >= 0;
}

void AppRouter::removeGuardedRoute()
{
    const int index = top_->indexOfRoute(Routes::mainWrapper);
    if (index >= 0)
        top_->removeFrom(index);
    Q_EMIT navigated();
}
