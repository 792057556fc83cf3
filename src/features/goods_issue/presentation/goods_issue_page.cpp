/*
 * Builds the goods issue page: a header, a tab bar and a stack that shows one tab's content at a
 * time. The constructor puts the For Sap content at stack index 0; select() adds the Done content
 * on the first visit and reloads it on later ones. selectedIndex_ holds the tab last chosen and
 * starts at 0, like the tab bar.
 */
#include "features/goods_issue/presentation/goods_issue_page.h"
#include "features/goods_issue/presentation/done_tab.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "ui/widgets/page_header.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

GoodsIssuePage::GoodsIssuePage(
    AppContext &context, std::shared_ptr<ForSapWorkBloc> forSapWork, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , forSapWork_(forSapWork ? std::move(forSapWork) : ForSapTab::newWork(context))
    , tabs_(new QTabBar(this))
    , content_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("goodsIssuePage"));
    tabs_->setObjectName(QStringLiteral("goodsIssueTabs"));
    tabs_->setAccessibleName(tr("Goods issue tabs"));
    tabs_->setAccessibleDescription(tr("Choose which goods issues to work on"));
    tabs_->addTab(tr("For Sap"));
    tabs_->addTab(tr("Done"));
    tabs_->setExpanding(true);
    tabs_->setDocumentMode(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageHeader(tr("Goods Issue"), this));
    layout->addWidget(tabs_);
    layout->addWidget(content_, 1);

    content_->addWidget(makeForSapContent());
    // Connected after the tabs are added, since the first addTab() already makes its tab current
    // and signals that. The content for it was added by hand just above.
    connect(tabs_, &QTabBar::currentChanged, this, &GoodsIssuePage::select);
}

QWidget *GoodsIssuePage::makeForSapContent()
{
    return new ForSapTab(context_, forSapWork_);
}

void GoodsIssuePage::select(int index)
{
    if (index == selectedIndex_)
        return;
    selectedIndex_ = index;
    // Each tab is made once and kept, so a half-made selection, the filters
    // and the page survive a look at the other tab.
    if (index == 1) {
        if (!doneTab_) {
            // Made without a parent: addWidget() gives it to the stack, which owns it from then
            // on.
            doneTab_ = new DoneTab(context_);
            content_->addWidget(doneTab_);
        } else {
            doneTab_->reload(); // issues may have been posted meanwhile
        }
        content_->setCurrentWidget(doneTab_);
    } else {
        content_->setCurrentIndex(0);
    }
}
