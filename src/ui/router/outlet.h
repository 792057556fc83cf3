#pragma once

#include <QStackedWidget>
#include <QStringList>

// A stack of routed pages of which the top one is shown. Pages removed from
// it are deleted once control returns to the event loop.
class Outlet : public QStackedWidget
{
    Q_OBJECT

public:
    explicit Outlet(const QString &outletName, QWidget *parent = nullptr);

    void push(const QString &routeName, QWidget *page);
    // Removes the page at `index` and everything above it.
    void removeFrom(int index);
    void replaceAll(const QString &routeName, QWidget *page);

    QStringList routeNames() const;
    int indexOfRoute(const QString &routeName) const;
    QWidget *top() const;

Q_SIGNALS:
    void changed();
};
