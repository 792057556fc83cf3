#pragma once

#include "app/my_app.h"
#include "await.h"
#include "data/auth/auth_repo.h"
#include "repo_fixture.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QTest>

// The whole application in this process against a loopback server, with a
// credential store of its own. Screen tests derive from it after QObject.
struct AppFixture
{
    std::unique_ptr<RepoFixture> f;
    std::unique_ptr<LoginAPI> loginApi;
    std::unique_ptr<AuthRepo> auth;
    std::unique_ptr<MyApp> app;

    void setUpBackend(
        std::chrono::milliseconds transferTimeout = HttpClientSettings {}.transferTimeout)
    {
        f = std::make_unique<RepoFixture>(transferTimeout);
        awaitTask(f->store->init());
        loginApi = std::make_unique<LoginAPI>(*f->client);
    }

    // As a sign-in from an earlier run would have left it.
    void storeSignedInUser(const QByteArray &userJson)
    {
        f->store->write(LocalStorageRepo::userDataKey, QString::fromUtf8(userJson));
    }

    bool launchApp(const QString &path = QStringLiteral("/"), bool rememberLayout = false)
    {
        auth = std::make_unique<AuthRepo>(*f->store, *loginApi);
        app = std::make_unique<MyApp>(
            MyApp::Dependencies {*f->store, *auth, *f->api, rememberLayout});
        app->start(path);
        return QTest::qWaitForWindowExposed(&app->window());
    }

    // As the program starts: the window with its veil is up before the
    // credential store is read, and the application takes it over.
    bool launchAppShownFirst(MyApp::ShownWindow shown, const QString &path = QStringLiteral("/"))
    {
        auth = std::make_unique<AuthRepo>(*f->store, *loginApi);
        app = std::make_unique<MyApp>(
            MyApp::Dependencies {*f->store, *auth, *f->api, false, std::move(shown)});
        app->start(path);
        return app->window().isVisible();
    }

    void tearDownApp()
    {
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        app.reset();
        auth.reset();
        awaitTask(f->store->flush());
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return app->window().findChild<T *>(name);
    }
};
