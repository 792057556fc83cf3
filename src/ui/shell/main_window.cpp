/*
 * Places the top-level window on its screen and decides what a close request does. Placement takes
 * two steps: setUpAndShow estimates the frame before showing, and fitFrameToScreen corrects it
 * afterwards from the real one. From setUpAndShow on, closeEvent refuses to close and calls the
 * newest handler whose owner still exists, until destroyWindow lifts that.
 */
#include "ui/shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("VELMORA"));
    setAccessibleName(QStringLiteral("VELMORA"));
    setMinimumSize(755, 545);
    resize(1280, 800);
}

void MainWindow::setCloseHandler(QObject *owner, std::function<void()> handler)
{
    handlers_.append({owner, std::move(handler)});
}

void MainWindow::setUpAndShow(bool placeAsNew)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && placeAsNew) {
        // The frame is not known before the window is shown: leave room for
        // a usual title bar now and correct once it is known.
        const QRect available = screen->availableGeometry();
        const QSize usualFrame(0, 40);
        // On a free area of 1024 x 768, the default 1280 x 800 becomes 1024 x 728. The minimum
        // size is applied last, so it wins on a smaller screen.
        resize(size().boundedTo(available.size() - usualFrame).expandedTo(minimumSize()));
        move(available.center() - rect().center() + QPoint(0, usualFrame.height() / 2));
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    interceptClose_ = true;
    // Window managers frame a window some time after it is shown.
    for (int delay : {100, 500})
        QTimer::singleShot(delay, this, &MainWindow::fitFrameToScreen);
}

void MainWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::fitFrameToScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn || isMaximized() || isFullScreen())
        return;
    const QRect available = shownOn->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame))
        return;
    // What the frame adds around the contents; resize() takes the size without it.
    const QSize margins = frame.size() - size();
    const QSize fitted = size().boundedTo(available.size() - margins).expandedTo(minimumSize());
    resize(fitted);
    const QSize outer = fitted + margins;
    // Never a negative offset: a window too large for the screen keeps its top left corner, and so
    // its title bar, in reach.
    move(available.x() + qMax(0, (available.width() - outer.width()) / 2),
        available.y() + qMax(0, (available.height() - outer.height()) / 2));
}

void MainWindow::destroyWindow()
{
    // Must come before close(), or closeEvent would pass the request to a handler instead.
    interceptClose_ = false;
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!interceptClose_) {
        event->accept();
        return;
    }
    event->ignore();
    // Handlers of destroyed owners are dropped from the end until a live one is last. With none
    // left the request is simply ignored.
    while (!handlers_.isEmpty() && !handlers_.last().owner)
        handlers_.removeLast();
    if (!handlers_.isEmpty())
        handlers_.last().handle();
}
