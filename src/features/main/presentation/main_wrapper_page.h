#pragma once

class LayoutMemory;

#include "ui/dialogs/about_dialog.h"
#include "ui/router/routes.h"
#include "ui/shell/app_context.h"

#include <QFrame>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QToolButton;
class Outlet;

// The pane on the left: company name, page items and "Sign Out". Compact it
// shows only icons; opened it is 250 wide with titles.
class NavigationPane : public QFrame
{
    Q_OBJECT

public:
    explicit NavigationPane(QWidget *parent = nullptr);

    QToolButton *addItem(const QString &title, const QString &iconPath);
    QToolButton *addFooterAction(const QString &title, const QString &iconPath);
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    void select(QToolButton *item);

    static constexpr int compactWidth = 52; // room for the marker beside the icons
    static constexpr int openWidth = 250;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *makeButton(const QString &title, const QString &iconPath);
    QRect indicatorGeometryFor(const QToolButton *item) const;

    bool open_ = false;
    QLabel *header_;
    QToolButton *toggle_;
    QWidget *items_;
    QWidget *footer_;
    QFrame *indicator_;
    QPropertyAnimation indicatorSlide_;
    QToolButton *selected_ = nullptr;
    QList<QToolButton *> buttons_;
};

// Lists the keyboard shortcuts (F1), with "Reset layout" when the layout is
// kept and "About VELMORA" when `about` can collect its details (only when
// the button is pressed: the proxy in use may take the system a moment).
void showShortcuts(
    QWidget *page, LayoutMemory *layout = nullptr, std::function<AboutDetails()> about = {});

// The frame a signed-in user works in: the pane and the outlet "home_page".
class MainWrapperPage : public QWidget
{
    Q_OBJECT

public:
    MainWrapperPage(AppContext &context, QWidget *parent = nullptr);

    Outlet &outlet() const { return *outlet_; }
    NavigationPane &pane() const { return *pane_; }
    int selectedIndex() const { return selectedIndex_; }

private:
    void selectItem(int index);
    void goToItem(int index);
    void followRoute();
    void confirmClose();
    bool closing_ = false; // "Yes" chosen: the program is ending
    QPointer<QDialog> closeQuestion_;

    AppContext &context_;
    NavigationPane *pane_;
    Outlet *outlet_;
    QList<QToolButton *> items_;
    QStringList itemPaths_ {QStringLiteral("goods_issue"), QStringLiteral("bom")};
    QStringList itemRoutes_ {Routes::goodsIssue, Routes::billOfMaterialWrapper};
    int selectedIndex_ = 0;
};
