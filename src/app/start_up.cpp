#include "app/start_up.h"
#include "data/repositories/auth_repo.h"
#include "data/repositories/local_storage_repo.h"

#include <QApplication>
#include <QCoroSignal>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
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

QCoro::Task<> startUp(QApplication &app, std::unique_ptr<QMainWindow> &window)
{
    try {
        co_await LocalStorageRepo::instance().init();
    } catch (const StoreOpenError &error) {
        reportStoreFailure(QString::fromUtf8(error.what()));
        app.exit(1);
        co_return;
    }
    AuthRepo::instance().checkIfLoggedIn();

    window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("VELMORA"));
    window->setMinimumSize(755, 545);
    const auto &user = AuthRepo::instance().user();
    window->setCentralWidget(
        new QLabel(user ? QStringLiteral("Signed in as %1").arg(user->username.value_or(QString()))
                        : QStringLiteral("Not signed in"),
            window.get()));
    window->show();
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
    std::unique_ptr<QMainWindow> window;
    QTimer::singleShot(0, &app, [&] { startUp(app, window); });
    const int status = app.exec();
    window.reset();
    finishPendingWrites();
    return status;
}
