#pragma once

#include "ui/shell/app_context.h"

#include <QWidget>
#include <memory>

class DoneTab;
class ForSapWorkBloc;
class QTabBar;
class QStackedWidget;

// "Goods Issue" with the tabs "For Sap" and "Done". Each tab's content is
// made when first shown and kept while the page lives.
class GoodsIssuePage : public QWidget
{
    Q_OBJECT

public:
    // `forSapWork` is the session's For-SAP state; none: one for this page only.
    GoodsIssuePage(AppContext &context, std::shared_ptr<ForSapWorkBloc> forSapWork = nullptr,
        QWidget *parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }

private:
    void select(int index);
    QWidget *makeForSapContent();

    AppContext &context_;
    std::shared_ptr<ForSapWorkBloc> forSapWork_;
    QTabBar *tabs_;
    QStackedWidget *content_;
    int selectedIndex_ = 0;
    DoneTab *doneTab_ = nullptr;
};
