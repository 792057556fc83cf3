#pragma once

#include "data/http/proxy_authentication.h"
#include "data/http/proxy_setting.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkProxyFactory>
#include <chrono>

// Picks the proxy for every call as the setting says, carrying the user name
// and password known for it. The system's proxy (environment, desktop or
// Windows settings) is asked per address and never used for this machine's
// own addresses.
class ProxyChoice : public QNetworkProxyFactory
{
public:
    ProxyChoice(ProxySetting setting, const ProxyAuthentication &authentication);

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override;

    // The proxy a call to `url` goes through; NoProxy when it goes direct.
    QNetworkProxy proxyFor(const QUrl &url) const;

private:
    QList<QNetworkProxy> choose(const QNetworkProxyQuery &query) const;
    QList<QNetworkProxy> systemProxies(const QNetworkProxyQuery &query) const;

    ProxySetting setting_;
    const ProxyAuthentication &authentication_;

    // The system's answers for a while: on Windows each question may mean
    // automatic proxy discovery, and every call asks twice (the network
    // manager, and the client to name the proxy in errors).
    struct SystemAnswer
    {
        QList<QNetworkProxy> proxies;
        QDeadlineTimer expires;
    };
    static constexpr std::chrono::seconds systemAnswerLifetime {30};
    mutable QHash<QString, SystemAnswer> systemAnswers_;
};

// host:port of a proxy, as ProxyAuthentication keys it.
QString proxyAddressText(const QNetworkProxy &proxy);
