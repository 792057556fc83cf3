/*
 * Keeps each page's route name as a property on the page itself, so names and stack order cannot
 * drift apart.
 */
#include "ui/router/outlet.h"

namespace {
const char routeProperty[] = "routeName";
}

Outlet::Outlet(const QString &outletName, QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(outletName);
}

void Outlet::push(const QString &routeName, QWidget *page)
{
    page->setProperty(routeProperty, routeName);
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT changed();
}

void Outlet::removeFrom(int index)
{
    // Goes from the top down so that removals do not shift indexes still to come. An index of -1
    // would clear the whole stack, so callers check indexOfRoute() first.
    for (int i = count() - 1; i >= index && i >= 0; --i) {
        QWidget *page = widget(i);
        removeWidget(page);
        page->hide();
        // Deferred, because the page's own signal handler may have started this navigation.
        page->deleteLater();
    }
    if (count() > 0)
        setCurrentIndex(count() - 1);
    Q_EMIT changed();
}

void Outlet::replaceAll(const QString &routeName, QWidget *page)
{
    removeFrom(0);
    push(routeName, page);
}

QStringList Outlet::routeNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names << widget(i)->property(routeProperty).toString();
    return names;
}

int Outlet::indexOfRoute(const QString &routeName) const
{
    return int(routeNames().indexOf(routeName));
}

QWidget *Outlet::top() const
{
    return count() > 0 ? widget(count() - 1) : nullptr;
}
