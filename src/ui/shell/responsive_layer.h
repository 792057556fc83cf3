#pragma once

#include <QWidget>

// Which width breakpoint a window width falls in. The content always
// reflows at the real width at scale 1: Qt widgets cannot be scaled as one
// picture while they stay live (accessible, editable, native popups), and
// enlarging only the text inside boxes of the real width cut labels and
// headers between 800 and 1199 px.
struct ResponsiveLayout
{
    double layoutWidth;
    const char *breakpointName;

    static ResponsiveLayout forWidth(double width);
};

// Holds the routed content and knows the breakpoint of the window's width.
class ResponsiveLayer : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveLayer(QWidget *content, QWidget *parent = nullptr);

    const ResponsiveLayout &layout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ResponsiveLayout layout_ {0, ""};
};
