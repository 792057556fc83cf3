#include "views/master_data/boms/presentation/bom_pages.h"
#include "router/app_router.h"
#include "shared/page_header.h"

#include <QToolButton>
#include <QVBoxLayout>

BillOfMaterialsPage::BillOfMaterialsPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
{
    setObjectName(QStringLiteral("billOfMaterialsPage"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makePageHeader(QStringLiteral("Bill Of Materials"), this));
    layout->addStretch();
}

BillOfMaterialFormPage::BillOfMaterialFormPage(
    AppContext &context, BillOfMaterialFormRouteArgs args, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , args_(std::move(args))
{
    setObjectName(QStringLiteral("billOfMaterialFormPage"));
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setText(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { context_.router.closeBomForm(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(back);
    layout->addWidget(makePageHeader(QStringLiteral("Bill Of Material Form"), this));
    layout->addStretch();
}
