/*
 * Turns the proxy setting into the list of proxies for one query. The factory entry point and the
 * lookup by URL both go through choose, so they follow the same rules. System answers are cached
 * without the credentials from ProxyAuthentication; those are added to a copy on each query, so
 * newly stored ones count at once.
 */
#include "data/http/proxy_choice.h"

#include <QHostAddress>

namespace {

bool isThisMachine(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QLatin1String("localhost."), Qt::CaseInsensitive))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString proxyAddressText(const QNetworkProxy &proxy)
{
    return proxyAddressText(proxy.hostName(), proxy.port());
}

ProxyChoice::ProxyChoice(ProxySetting setting, const ProxyAuthentication &authentication)
    : setting_(std::move(setting))
    , authentication_(authentication)
{ }

QList<QNetworkProxy> ProxyChoice::queryProxy(const QNetworkProxyQuery &query)
{
    return choose(query);
}

QNetworkProxy ProxyChoice::proxyFor(const QUrl &url) const
{
    const QList<QNetworkProxy> proxies = choose(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}

QList<QNetworkProxy> ProxyChoice::systemProxies(const QNetworkProxyQuery &query) const
{
    const QString key = query.protocolTag() + QLatin1Char(' ')
        + proxyAddressText(query.peerHostName(), quint16(qMax(0, query.peerPort())));
    const auto found = systemAnswers_.constFind(key);
    if (found != systemAnswers_.cend() && !found->expires.hasExpired())
        return found->proxies;
    QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(query);
    // Replaces an expired entry under the same key; the new one serves for 30 seconds.
    systemAnswers_.insert(key, {proxies, QDeadlineTimer(systemAnswerLifetime)});
    return proxies;
}

QList<QNetworkProxy> ProxyChoice::choose(const QNetworkProxyQuery &query) const
{
    QList<QNetworkProxy> proxies;
    switch (setting_.mode) {
    case ProxySetting::Mode::none:
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    case ProxySetting::Mode::named:
        proxies = {QNetworkProxy(QNetworkProxy::HttpProxy, setting_.host, setting_.port,
            setting_.user, setting_.password)};
        break;
    case ProxySetting::Mode::system:
        // Only the system mode makes this exception: a named proxy is used for localhost too.
        if (isThisMachine(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        proxies = systemProxies(query);
        break;
    }
    for (QNetworkProxy &proxy : proxies) {
        if (proxy.type() == QNetworkProxy::NoProxy || proxy.type() == QNetworkProxy::DefaultProxy)
            continue;
        // Given by the person (or remembered) after the proxy's own were refused.
        if (const auto known = authentication_.credentialsFor(proxyAddressText(proxy))) {
            // Replaces the user name and password that came with the setting or the system's
            // answer.
            proxy.setUser(known->user);
            proxy.setPassword(known->password);
        }
    }
    // Qt expects at least one entry from a proxy factory, so an empty list becomes a direct
    // connection.
    if (proxies.isEmpty())
        proxies = {QNetworkProxy(QNetworkProxy::NoProxy)};
    return proxies;
}
