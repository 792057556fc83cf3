#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QWidget;

// Tells once that a shown window has been painted: `painted` is emitted in the
// event loop turn after its next paint, when the frame is on its way to the
// screen. A window that is never painted (started minimised, or on no
// screen) must not hold up what waits for it: after `patience` the signal
// comes anyway.
class PaintWatch : public QObject
{
    Q_OBJECT

public:
    PaintWatch(QWidget *window, std::chrono::milliseconds patience, QObject *parent = nullptr);

Q_SIGNALS:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();

    QPointer<QWidget> window_;
    QTimer patience_;
    bool done_ = false;
};
