// The reference for start-up: a Qt Widgets program that shows one empty window,
// then reports like velmora does and ends.
#include "app/ready_report.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1280, 800);
    window.show();
    QTimer::singleShot(0, &app, [] { reportReadyAndExit(); });
    return app.exec();
}
