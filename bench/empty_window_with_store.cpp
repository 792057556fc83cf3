// The reference for the sign-in screen: the empty Qt window of empty_window
// that then reads the two entries VELMORA reads at start-up from the
// credential store, through QtKeychain, in VELMORA's order (the window on
// the screen first, then the store). It is ready once both entries have
// answered: the least a program that shows its window before it opens the
// credential store must do before it can show a sign-in screen.
#include "app/ready_report.h"
#include "ui/shell/paint_watch.h"

#include <QApplication>
#include <QWidget>
#include <qt6keychain/keychain.h>

int main(int argc, char *argv[])
{
    reportStartUpPhase("main");
    QApplication app(argc, argv);
    reportStartUpPhase("application");
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1280, 800);
    window.show();
    // As VELMORA does: the store is read once the window's first frame is
    // on its way to the screen, so the frame never waits for the store.
    int unanswered = 2;
    PaintWatch firstFrame(&window, std::chrono::milliseconds(250));
    QObject::connect(&firstFrame, &PaintWatch::painted, &app, [&] {
        reportStartUpPhase("frame");
        for (const char *key : {"userData", "access_token"}) {
            auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("velmora"), &app);
            job->setKey(QString::fromLatin1(key));
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, &app, [&unanswered] {
                if (--unanswered == 0) {
                    reportStartUpPhase("store");
                    reportReadyAndExit();
                }
            });
            job->start();
        }
    });
    return app.exec();
}
