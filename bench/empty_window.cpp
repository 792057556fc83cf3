// The references for start-up: a Qt Widgets program that shows one empty
// window, then reports like velmora does and ends. Built twice: empty_window
// is ready at its first frame; empty_window_with_store (READS_CREDENTIAL_STORE)
// then reads the two entries VELMORA reads at start-up from the credential
// store, through QtKeychain, in VELMORA's order (the window on the screen
// first, then the store), and is ready once both have answered: the least a
// program that shows its window before it opens the credential store must do
// before it can show a sign-in screen.
#include "app/ready_report.h"
#include "ui/shell/paint_watch.h"

#include <QApplication>
#include <QWidget>
#ifdef READS_CREDENTIAL_STORE
#include <qt6keychain/keychain.h>
#endif

namespace {

#ifdef READS_CREDENTIAL_STORE
void readStoreThenReport(QApplication &app)
{
    auto unanswered = std::make_shared<int>(2);
    for (const char *key : {"userData", "access_token"}) {
        auto *job = new QKeychain::ReadPasswordJob(QStringLiteral("velmora"), &app);
        job->setKey(QString::fromLatin1(key));
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, &app, [unanswered] {
            if (--*unanswered == 0) {
                reportStartUpPhase("store");
                reportReadyAndExit();
            }
        });
        job->start();
    }
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    reportStartUpPhase("main");
    QApplication app(argc, argv);
    reportStartUpPhase("application");
    QWidget window;
    window.setWindowTitle(QStringLiteral("empty"));
    window.resize(1280, 800);
    window.show();
    PaintWatch firstFrame(&window, std::chrono::milliseconds(250));
    QObject::connect(&firstFrame, &PaintWatch::painted, &app, [&app] {
        reportStartUpPhase("frame");
#ifdef READS_CREDENTIAL_STORE
        // As VELMORA does: the store is read once the first frame is on its
        // way to the screen, so the frame never waits for the store.
        readStoreThenReport(app);
#else
        // Its first frame is also its ready moment: it has nothing more to show.
        Q_UNUSED(app);
        reportReadyAndExit();
#endif
    });
    return app.exec();
}
