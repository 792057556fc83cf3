#pragma once

#include "data/http/proxy_authentication.h"

#include <QObject>
#include <QPointer>

class LocalStorageRepo;
class QDialog;

// Answers a proxy that asks for a user name and password: with what was
// remembered in the credential store, else by asking over whatever screen is
// open, remembering the answer there when the person ticks "Remember" (never
// in the settings file). The store is read only when a proxy first asks.
class ProxySignIn : public QObject, public ProxyCredentialsPrompt
{
    Q_OBJECT

public:
    ProxySignIn(LocalStorageRepo &store, QWidget *window);
    ~ProxySignIn() override;

    QCoro::Task<std::optional<ProxyCredentials>> ask(ProxyCredentialsRequest request) override;

private:
    QCoro::Task<std::optional<ProxyCredentials>> askPerson(ProxyCredentialsRequest request);
    QHash<QString, ProxyCredentials> remembered() const;
    void setRemembered(const QString &proxy, const std::optional<ProxyCredentials> &credentials);

    LocalStorageRepo &store_;
    QWidget *window_;
    QPointer<QDialog> dialog_;
};
