#include "ui/shell/layout_autosave.h"
#include "ui/shell/layout_memory.h"

#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QWidget>

LayoutAutosave::LayoutAutosave(
    LayoutMemory &layout, QSettings &settings, QWidget *window, QObject *parent)
    : QObject(parent)
    , layout_(layout)
    , settings_(settings)
    , window_(window)
{
    debounce_.setSingleShot(true);
    debounce_.setInterval(delayMs);
    connect(&debounce_, &QTimer::timeout, this, &LayoutAutosave::saveNow);
    layout_.setChangeListener([this] { debounce_.start(); });
    if (window_)
        window_->installEventFilter(this);
    // Columns and panels are dragged with the mouse: a release may end one.
    qApp->installEventFilter(this);
    // Windows ends a session with aboutToQuit and then ends the process:
    // a change still waiting for the timer is written first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LayoutAutosave::saveNow);
    saved_ = snapshot();
}

LayoutAutosave::~LayoutAutosave()
{
    layout_.setChangeListener({});
}

bool LayoutAutosave::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        debounce_.start();
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange:
        if (watched == window_)
            debounce_.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QByteArray LayoutAutosave::snapshot() const
{
    QByteArray state = layout_.columnsSnapshot();
    if (window_)
        state += window_->saveGeometry();
    return state;
}

void LayoutAutosave::saveNow()
{
    debounce_.stop();
    if (layout_.isReset())
        return;
    const QByteArray now = snapshot();
    if (now != saved_) {
        layout_.saveColumns();
        if (window_)
            layout_.saveWindow(window_);
        saved_ = now;
    }
    settings_.sync(); // also what the setters changed
}
