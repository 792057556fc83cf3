#pragma once

#include "ui/shell/app_context.h"

#include <QWidget>

class DoneTab;
class QTabBar;
class QStackedWidget;

// "Goods Issue" with the tabs "For Sap" and "Done". Each tab's content is
// made when first shown and kept while the page lives.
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
    DoneTab *doneTab_ = nullptr;
};
