#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

struct ProxyCredentials
{
    QString user;
    QString password;

    bool operator==(const ProxyCredentials &) const = default;
};

// A proxy wants a user name and password.
struct ProxyCredentialsRequest
{
    QString proxy; // host:port
    std::optional<ProxyCredentials> refused; // what the proxy refused; none: nothing was sent
    QString answer; // the proxy's status line, e.g. "407 Proxy Authentication Required"
};

// Finds a proxy's user name and password, remembered or by asking the person
// at the computer; nullopt when the person declines.
class ProxyCredentialsPrompt
{
public:
    virtual ~ProxyCredentialsPrompt() = default;
    virtual QCoro::Task<std::optional<ProxyCredentials>> ask(ProxyCredentialsRequest request) = 0;
};

// The user names and passwords this process knows for its proxies, and the
// one question at a time that gets new ones: calls refused together by the
// same proxy wait for the same answer.
class ProxyAuthentication
{
public:
    ProxyAuthentication();
    ~ProxyAuthentication();

    void setPrompt(ProxyCredentialsPrompt *prompt) { prompt_ = prompt; }

    std::optional<ProxyCredentials> credentialsFor(const QString &proxy) const;
    void setCredentials(const QString &proxy, const ProxyCredentials &credentials);

    // The proxy refused a call made with `tried` (nullopt: without any).
    // Returns what to try next: credentials another call has got meanwhile,
    // or the person's answer; nullopt when they declined or nobody can be
    // asked.
    QCoro::Task<std::optional<ProxyCredentials>> afterRefusal(
        QString proxy, std::optional<ProxyCredentials> tried, QString answer);

private:
    struct Question;

    QHash<QString, ProxyCredentials> known_;
    QHash<QString, std::shared_ptr<Question>> asking_;
    ProxyCredentialsPrompt *prompt_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
