#pragma once

#include "app/my_app.h"
#include "await.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"
#include "ui/shell/main_window.h"

#include <QLineEdit>
#include <QTest>

// The whole client in this process, with a credential store of its own,
// against a server given by its settings (usually the demo server).
struct DemoClient
{
    DemoClient(const HttpClientSettings &settings, const QString &service,
        const QString &path = QStringLiteral("/"))
        : http(settings)
        , api(http, [this] { return store.tokenText(); })
        , login(http)
        , store(service)
    {
        awaitTask(store.init());
        auth = std::make_unique<AuthRepo>(store, login);
        app = std::make_unique<MyApp>(MyApp::Dependencies {store, *auth, api});
        app->start(path);
    }
    ~DemoClient()
    {
        app.reset();
        auth.reset();
        awaitTask(store.flush());
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return app->window().findChild<T *>(name);
    }

    // Types the credentials into the sign-in screen and presses Enter.
    void signIn(const QString &username, const QString &password) const
    {
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("usernameBox")), username);
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("passwordBox")), password);
        QTest::keyClick(find<QLineEdit>(QStringLiteral("passwordBox")), Qt::Key_Return);
    }

    HttpClient http;
    BaseAPI api;
    LoginAPI login;
    LocalStorageRepo store;
    std::unique_ptr<AuthRepo> auth;
    std::unique_ptr<MyApp> app;
};
