#pragma once

#include <QFont>
#include <QWidget>

// How the routed content is laid out for a window width: reflowed at the
// real width (resize) or laid out at a breakpoint's width and scaled up
// (autoscale).
struct ResponsiveLayout
{
    enum class Behaviour { resize, autoscale, scale };

    double layoutWidth;
    double scale;
    Behaviour behaviour;
    const char *breakpointName;

    static ResponsiveLayout forWidth(double width);
};

// Lays its one child out for the window width: the child learns the width
// it is laid out for, and text is scaled by the layer's factor so a
// 900 px window shows the 800 layout enlarged by 900/800.
class ResponsiveLayer : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveLayer(QWidget *content, QWidget *parent = nullptr);

    const ResponsiveLayout &layout() const { return layout_; }
    // The width the nearest layer lays `widget` out for; its own width
    // when there is no layer above it.
    static double layoutWidthFor(const QWidget *widget);

Q_SIGNALS:
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *content_;
    QFont baseFont_;
    ResponsiveLayout layout_ {0, 1, ResponsiveLayout::Behaviour::resize, ""};
};
