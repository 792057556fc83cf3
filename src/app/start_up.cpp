#include "app/start_up.h"
#include "app/my_app.h"
#include "app/ready_report.h"
#include "app/translations.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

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

// Nothing else starts before the credential store is open.
QCoro::Task<> startUp(QApplication &app, AppConfig config, std::unique_ptr<MyApp> &root)
{
    try {
        auto opening = LocalStorageRepo::instance().init();
        co_await std::move(opening);
    } catch (const StoreOpenError &error) {
        reportStoreFailure(QString::fromUtf8(error.what()));
        app.exit(1);
        co_return;
    }
    root = std::make_unique<MyApp>(MyApp::Dependencies {
        LocalStorageRepo::instance(), AuthRepo::instance(), BaseAPI::instance(), true});
    root->start(config.initialRoute);
    // The start-up benchmark asks to be told when the first window is up.
    if (qEnvironmentVariableIsSet("VELMORA_REPORT_READY"))
        QTimer::singleShot(0, &app, [] { reportReadyAndExit(); });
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
    HttpClientSettings::setProcessDefaults(config.http);
    installTranslations(app, QLocale());
    // The desktop entry and the task bar find the window by these.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/icons/velmora.svg")));
    std::unique_ptr<MyApp> root;
    QTimer::singleShot(0, &app, [&] { startUp(app, config, root); });
    const int status = app.exec();
    root.reset();
    finishPendingWrites();
    return status;
}
