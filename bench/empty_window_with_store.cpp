// The reference for the sign-in screen: the empty Qt window of empty_window
// that also reads the two entries VELMORA reads at start-up from the
// credential store, through QtKeychain, starting as soon as the window is
// shown. It is ready once its frame is painted and both entries have
// answered: the least any program that keeps its sign-in in the credential
// store must do before it can show a sign-in screen.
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
    bool painted = false;
    int unanswered = 2;
    for (const char *key : {"userData", "access_token"}) {
        auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("velmora"), &app);
        job->setKey(QString::fromLatin1(key));
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, &app, [&] {
            if (--unanswered > 0)
                return;
            reportStartUpPhase("store");
            if (painted)
                reportReadyAndExit();
        });
        job->start();
    }
    PaintWatch firstFrame(&window, std::chrono::milliseconds(250));
    QObject::connect(&firstFrame, &PaintWatch::painted, &app, [&] {
        painted = true;
        reportStartUpPhase("frame");
        if (unanswered == 0)
            reportReadyAndExit();
    });
    return app.exec();
}
