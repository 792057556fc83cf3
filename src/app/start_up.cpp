#include "app/start_up.h"
#include "app/console_output.h"
#include "app/my_app.h"
#include "app/ready_report.h"
#include "app/single_instance.h"
#include "app/start_up_preload.h"
#include "app/termination_signals.h"
#include "app/translations.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"
#include "ui/shell/paint_watch.h"

#include <QApplication>
#include <QCoroSignal>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void reportStoreFailure(const QString &message)
{
    std::fprintf(stderr, "velmora: %s\n", qPrintable(message));
    if (hasDisplay())
        QMessageBox::critical(nullptr, QStringLiteral("VELMORA"), message);
}

// The window comes first: its frame under the loading veil is painted
// before the credential store is opened, and nothing the user could act on
// is shown before the store has told whether someone is signed in.
// The application, root and preload are main's, which outlive this start.
QCoro::Task<> startUp(QApplication *app, AppConfig config, std::unique_ptr<MyApp> *root,
    std::optional<StartUpPreload> *preload)
{
    MyApp::ShownWindow shown = MyApp::showWindowFirst(true);
    QPointer<MainWindow> window = shown.window.get();
    // Closing the window while the store opens (it may wait for the user to
    // unlock it) ends the program; there is nothing yet to lose.
    QObject whileOpening;
    window->setCloseHandler(&whileOpening, [window] { window->destroyWindow(); });
    {
        // Opening the store loads libraries and runs a key exchange on this
        // thread; started before the first frame it would hold the frame up.
        PaintWatch firstFrame(window, std::chrono::milliseconds(250));
        co_await qCoro(&firstFrame, &PaintWatch::painted);
    }
    reportStartUpPhase("frame");
    // The store answers over D-Bus: its waits are spent on what the first
    // page will need anyway.
    preload->emplace(qApp);
    try {
        co_await LocalStorageRepo::instance().init();
    } catch (const StoreOpenError &error) {
        shown.window.reset();
        reportStoreFailure(QString::fromUtf8(error.what()));
        app->exit(1);
        co_return;
    }
    if (!window || !window->isVisible())
        co_return; // closed while the store was opening: the program is ending
    reportStartUpPhase("store");
    *root = std::make_unique<MyApp>(MyApp::Dependencies {LocalStorageRepo::instance(),
        AuthRepo::instance(), BaseAPI::instance(), true, std::move(shown)});
    (*root)->start(config.initialRoute);
    auto *firstPage = new PaintWatch(window, std::chrono::milliseconds(250), app);
    QObject::connect(firstPage, &PaintWatch::painted, app, [firstPage] {
        firstPage->deleteLater();
        // Not needed before the first page: the task bar shows it a moment later.
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/velmora.svg")));
        // The start-up benchmark is told when the first page is on the screen.
        if (startUpIsReported())
            reportReadyAndExit();
    });
}

// Gives pending credential-store writes a moment to land after the window
// has gone, so a sign-in or sign-out is never lost on exit.
void finishPendingWrites()
{
    LocalStorageRepo &store = LocalStorageRepo::instance();
    if (!store.hasPendingWrites())
        return;
    QEventLoop loop;
    QObject::connect(&store, &LocalStorageRepo::persisted, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int runApplication(QApplication &app, const AppConfig &config)
{
    installTranslations(app, QLocale());
    const QString serverUrl = config.http.baseUrl.toString();
    SingleInstance instance(SingleInstance::userFolder(), SingleInstance::defaultName());
    if (!instance.claim(serverUrl)) {
        const std::optional<QString> running = instance.askRunningToComeForward();
        if (!running) {
            printErrorToConsole(QCoreApplication::translate("StartUp",
                "velmora: VELMORA is already running for this user, but it does not answer.\n"));
            return 1;
        }
        QString said = QCoreApplication::translate(
            "StartUp", "VELMORA is already running; its window was brought to the front.\n");
        if (*running != serverUrl)
            said += QCoreApplication::translate(
                "StartUp", "It uses the server %1; the server %2 asked for here was not used.\n")
                        .arg(*running, serverUrl);
        printToConsole(said);
        return 0;
    }
    HttpClientSettings::setProcessDefaults(config.http);
    // The desktop entry and the task bar find the window by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // Joined before the application object goes, however the start ended.
    std::optional<StartUpPreload> preload;
    std::unique_ptr<MyApp> root;
    // Ended by the system (logout, shutdown, kill): the same orderly end as
    // after the close question, without the question.
    TerminationSignals endRequests;
    QObject::connect(&instance, &SingleInstance::comeForwardRequested, &app, [&root] {
        if (root)
            root->window().bringToFront();
    });
    QTimer::singleShot(0, &app, [&] { startUp(&app, config, &root, &preload); });
    const int status = app.exec();
    root.reset();
    finishPendingWrites();
    return status;
}
