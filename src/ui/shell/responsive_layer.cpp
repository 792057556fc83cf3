/*
 * Each resize passes the new width through a small table of lower bounds and keeps the result for
 * layout(); the content fills the layer without margins.
 */
#include "ui/shell/responsive_layer.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

struct Breakpoint
{
    double from;
    const char *name;
};

constexpr Breakpoint breakpoints[] = {
    {450, "MOBILE"},
    {800, "TABLET"},
    {1000, "TABLET"},
    {1200, "DESKTOP"},
    {2460, "4K"},
};

} // namespace

ResponsiveLayout ResponsiveLayout::forWidth(double width)
{
    const char *name = "";
    // The bounds must stay in ascending order, because the last one reached wins: 900 passes 450
    // and 800 and gives TABLET, while a width below 450 keeps the empty name.
    for (const Breakpoint &breakpoint : breakpoints)
        if (width >= breakpoint.from)
            name = breakpoint.name;
    return {width, name};
}

ResponsiveLayer::ResponsiveLayer(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("responsiveLayer"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
}

void ResponsiveLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout_ = ResponsiveLayout::forWidth(event->size().width());
}
