#include "ui/shell/loading_overlay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int barCount = 5;
constexpr int spinnerHeight = 50;
constexpr double barWidth = 6;
constexpr double barGap = 4;
constexpr int cycleMs = 1200;

// Screen readers hear the veil as a busy indicator while it is up.
class OverlayAccessible : public QAccessibleWidget
{
public:
    explicit OverlayAccessible(QWidget *overlay)
        : QAccessibleWidget(overlay, QAccessible::ProgressBar)
    { }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = widget()->isVisible();
        if (!widget()->isVisible()) {
            state.focused = false;
            state.focusable = false;
        }
        return state;
    }
};

QAccessibleInterface *overlayAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("LoadingOverlay") && object->isWidgetType())
        return new OverlayAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void announceBusyChange(QWidget *overlay)
{
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(overlay, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace

LoadingOverlay::LoadingOverlay(QWidget *window)
    : QWidget(window)
{
    static const bool factoryInstalled = (QAccessible::installFactory(overlayAccessible), true);
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("loadingOverlay"));
    setAccessibleName(tr("Loading"));
    setCancellable(true);
    setFocusPolicy(Qt::NoFocus); // until shown
    setAttribute(Qt::WA_NoSystemBackground);
    wave_.setStartValue(0.0);
    wave_.setEndValue(1.0);
    wave_.setDuration(cycleMs);
    wave_.setLoopCount(-1);
    // Only the bars move. Repainting the whole veil on every step would
    // repaint the whole window beneath it too, sixty times a second while a
    // call runs, and take the processor from the call's own work.
    connect(&wave_, &QVariantAnimation::valueChanged, this,
        [this] { update(barsArea().toAlignedRect().adjusted(-1, -1, 1, 1)); });
    window->installEventFilter(this);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
        [this](QWidget *, QWidget *now) { keepFocus(now); });
    QWidget::hide();
}

LoadingOverlay::~LoadingOverlay()
{
    // Focus moves while the window's widgets are being destroyed; by then
    // this veil must no longer answer.
    disconnect(focusWatch_);
}

void LoadingOverlay::setCancellable(bool cancellable)
{
    cancellable_ = cancellable;
    describe();
}

QString LoadingOverlay::hint() const
{
    if (savingDepth_ > 0)
        return tr("Saving. Wait for the server's answer.");
    return cancellable_ ? tr("Press Esc to cancel") : QString();
}

void LoadingOverlay::describe()
{
    if (savingDepth_ > 0)
        setAccessibleDescription(tr("Saving. Wait for the server's answer."));
    else
        setAccessibleDescription(cancellable_
                ? tr("Please wait while the server answers. Press Esc to cancel.")
                : tr("Please wait."));
    update();
}

void LoadingOverlay::keepFocus(QWidget *now)
{
    // While the veil is up nothing beneath it may take the focus, whoever
    // asks for it; dialogs and other windows above it may.
    if (!isVisible() || !now || now == this || now->window() != parentWidget()->window())
        return;
    if (now->isWindow())
        return;
    setFocus(Qt::OtherFocusReason);
}

bool LoadingOverlay::focusNextPrevChild(bool)
{
    return true; // Tab and Shift+Tab stay on the veil
}

void LoadingOverlay::show(Beneath beneath)
{
    if (beneath == Beneath::save && savingDepth_++ == 0)
        describe();
    if (depth_++ > 0)
        return;
    // The veil itself is never where the focus goes back to: it is hidden then.
    QWidget *focused = QApplication::focusWidget();
    focusBefore_ = focused != this ? focused : nullptr;
    setFocusPolicy(Qt::StrongFocus);
    coverWindow();
    QWidget::show();
    raise();
    setFocus(Qt::OtherFocusReason);
    wave_.start();
    announceBusyChange(this);
}

void LoadingOverlay::hide(Beneath beneath)
{
    if (beneath == Beneath::save && savingDepth_ > 0) {
        --savingDepth_;
        if (savingDepth_ == 0)
            describe();
    }
    if (depth_ == 0)
        return;
    --depth_;
    if (depth_ > 0)
        return;
    wave_.stop();
    const bool hadFocus = hasFocus();
    QWidget::hide();
    announceBusyChange(this);
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    else if (hadFocus || hasFocus())
        // What had the focus is gone (the page beneath was replaced): on to
        // the first field of the window, rather than leave every key with
        // the hidden veil.
        focusFirstControl();
    // Hidden, the veil is out of the Tab chain and never reported as focused.
    setFocusPolicy(Qt::NoFocus);
    if (hasFocus())
        clearFocus();
}

void LoadingOverlay::focusFirstControl()
{
    QWidget *window = parentWidget()->window();
    for (QWidget *next = window->nextInFocusChain(); next && next != window;
         next = next->nextInFocusChain()) {
        if (next != this && next->isVisible() && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void LoadingOverlay::coverWindow()
{
    setGeometry(parentWidget()->rect());
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        coverWindow();
    // New children of the window must not end up above the veil.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept(); // nothing beneath may be typed into or tabbed to
    if (cancellable_ && savingDepth_ == 0 && event->key() == Qt::Key_Escape
        && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat())
        Q_EMIT cancelRequested();
}

QRectF LoadingOverlay::barsArea() const
{
    const double width = barCount * barWidth + (barCount - 1) * barGap;
    return {this->width() / 2.0 - width / 2.0, height() / 2.0 - spinnerHeight / 2.0, width,
        double(spinnerHeight)};
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(128, 128, 128, 102)); // grey at 40 %

    const double phase = wave_.currentValue().toDouble();
    const QRectF bars = barsArea();
    const QPointF origin(bars.left(), bars.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int bar = 0; bar < barCount; ++bar) {
        // Each bar swells in turn, the wave starting from the first bar.
        const double t = phase - bar * 0.1;
        const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * t - M_PI / 2);
        const double h = spinnerHeight * (0.4 + 0.6 * swell);
        painter.drawRoundedRect(
            QRectF(origin.x() + bar * (barWidth + barGap), origin.y() - h / 2, barWidth, h), 2, 2);
    }

    // How to get out of a call that takes too long, or that a save must be
    // waited for, said where the eye is. On a dark backing, so that it reads
    // over white and grey screens alike.
    const QString hint = this->hint();
    if (hint.isEmpty())
        return;
    const QSizeF hintSize(fontMetrics().horizontalAdvance(hint) + 16, fontMetrics().height() + 6);
    const QRectF hintBox(
        QPointF(width() / 2.0 - hintSize.width() / 2.0, origin.y() + spinnerHeight / 2.0 + 12),
        hintSize);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(hintBox, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(hintBox, Qt::AlignCenter, hint);
}
