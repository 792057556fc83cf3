#include "ui/shell/paint_watch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

PaintWatch::PaintWatch(QWidget *window, std::chrono::milliseconds patience, QObject *parent)
    : QObject(parent)
    , window_(window)
{
    // Widgets are painted when their native window is exposed or when an
    // update request reaches the window (the widget or its native window,
    // depending on the platform); the top widget itself gets no paint event
    // when its children cover it.
    window->installEventFilter(this);
    if (QWindow *native = window->windowHandle())
        native->installEventFilter(this);
    patience_.setSingleShot(true);
    connect(&patience_, &QTimer::timeout, this, &PaintWatch::finish);
    patience_.start(patience);
}

bool PaintWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the paint before it happens; the frame is done once
    // the event loop comes round again.
    const bool paints = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
    const bool ours = window_ && (watched == window_ || watched == window_->windowHandle());
    if (paints && ours && !done_)
        QMetaObject::invokeMethod(this, &PaintWatch::finish, Qt::QueuedConnection);
    return false;
}

void PaintWatch::finish()
{
    if (done_)
        return;
    done_ = true;
    patience_.stop();
    if (window_) {
        window_->removeEventFilter(this);
        if (window_->windowHandle())
            window_->windowHandle()->removeEventFilter(this);
    }
    Q_EMIT painted();
}
