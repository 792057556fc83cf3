// The reference for start-up: a Qt Widgets program that shows one empty window,
// then reports like velmora does and ends.
#include "app/ready_report.h"
#include "ui/shell/paint_watch.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    reportStartUpPhase("main");
    QApplication app(argc, argv);
    reportStartUpPhase("application");
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1280, 800);
    window.show();
    // Its first frame is also its ready moment: it has nothing more to show.
    PaintWatch firstFrame(&window, std::chrono::milliseconds(250));
    QObject::connect(&firstFrame, &PaintWatch::painted, &app, [] {
        reportStartUpPhase("frame");
        reportReadyAndExit();
    });
    return app.exec();
}
