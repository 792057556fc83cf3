#include "ui/shell/responsive_layer.h"

#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double minimumWidth = 450.0;
constexpr double maximumWidth = 2460.0;

struct Breakpoint
{
    double from;
    const char *name;
    ResponsiveLayout::Behaviour behaviour;
};

constexpr Breakpoint breakpoints[] = {
    {450, "MOBILE", ResponsiveLayout::Behaviour::resize},
    {800, "TABLET", ResponsiveLayout::Behaviour::autoscale},
    {1000, "TABLET", ResponsiveLayout::Behaviour::autoscale},
    {1200, "DESKTOP", ResponsiveLayout::Behaviour::resize},
    {maximumWidth, "4K", ResponsiveLayout::Behaviour::autoscale},
};

} // namespace

ResponsiveLayout ResponsiveLayout::forWidth(double width)
{
    if (!(width > 0))
        return {width, 1, Behaviour::resize, ""};
    if (width < minimumWidth)
        return {minimumWidth, width / minimumWidth, Behaviour::scale, ""};
    const Breakpoint *active = &breakpoints[0];
    for (const Breakpoint &breakpoint : breakpoints)
        if (width >= breakpoint.from)
            active = &breakpoint;
    if (active->behaviour == Behaviour::autoscale)
        return {active->from, width / active->from, Behaviour::autoscale, active->name};
    return {width, 1, Behaviour::resize, active->name};
}

ResponsiveLayer::ResponsiveLayer(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , baseFont_(content->font())
{
    setObjectName(QStringLiteral("responsiveLayer"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
}

double ResponsiveLayer::layoutWidthFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *layer = qobject_cast<const ResponsiveLayer *>(w))
            return layer->layout().layoutWidth;
    return widget ? widget->width() : 0;
}

void ResponsiveLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const ResponsiveLayout next = ResponsiveLayout::forWidth(event->size().width());
    const bool scaleChanged = std::abs(next.scale - layout_.scale) > 1e-6;
    layout_ = next;
    if (scaleChanged) {
        QFont font = baseFont_;
        font.setPointSizeF(baseFont_.pointSizeF() * layout_.scale);
        content_->setFont(font);
    }
    Q_EMIT layoutChanged();
}
