/*
 * Once shown, the window turns a close into a request: it refuses the event, emits closeRequested
 * and calls the newest handler whose owner is still set. destroyWindow lifts this and closes it.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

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

void MainWindow::setUpAndShow()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The minimum is applied last and wins: 1280x800 becomes 1024x700 on a screen of that
        // size, but 755x545 on one of 700x500.
        resize(size().boundedTo(available.size()).expandedTo(minimumSize()));
        move(available.center() - rect().center());
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    interceptClose_ = true;
}

void MainWindow::destroyWindow()
{
    // Cleared first, or closeEvent would refuse this close as well.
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
    Q_EMIT closeRequested();
    // Entries without an owner are dropped from the end only; one lower down goes when it becomes
    // last.
    while (!handlers_.isEmpty() && !handlers_.last().owner)
        handlers_.removeLast();
    if (!handlers_.isEmpty())
        handlers_.last().handle();
}
