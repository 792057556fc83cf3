#pragma once

#include "app/app_context.h"

#include <QWidget>

class QTabBar;
class QStackedWidget;

// "Goods Issue" with the tabs "For Sap" and "Done". The For-SAP content
// exists only while its tab is selected: leaving the tab discards it.
class GoodsIssuePage : public QWidget
{
    Q_OBJECT

public:
    GoodsIssuePage(AppContext &context, QWidget *parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }

private:
    void select(int index);
    QWidget *makeForSapContent();

    AppContext &context_;
    QTabBar *tabs_;
    QStackedWidget *content_;
    int selectedIndex_ = 0;
};
