#include "data/http/proxy_failure.h"
#include "data/http/proxy_choice.h"
#include "data/http/proxy_probe.h"
#include "data/http/proxy_setting.h"
#include "data/http/reason_phrases.h"

#include <QCoreApplication>

// Failures that end a call before any of its request could reach the server.
bool neverReachedServer(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    default:
        return false;
    }
}

namespace {

// Each is a question to the person at the computer; more means something is wrong.
constexpr int maxProxyRefusals = 10;

QString hostAndPort(const QUrl &url)
{
    return proxyAddressText(
        url.host(), quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)));
}

// Failures that Qt reports for any unexpected answer to CONNECT, where only
// the proxy's own status line tells what happened.
bool mayBeTunnelRefusal(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
        return false;
    default:
        return true;
    }
}

// A failure on the way through a proxy, in words that name it; empty when the
// failure was not the proxy's.
QString proxyFailureText(QNetworkReply::NetworkError error, const QString &proxy,
    const QUrl &target, const std::optional<ProxyTunnelAnswer> &answer)
{
    using Reach = ProxyTunnelAnswer::Reach;
    const auto says = [&](const char *text) {
        return QCoreApplication::translate("HttpClient", text).arg(proxy);
    };
    // Qt reports a proxy that is down as a refused connection to the server
    // when it was to open a tunnel: the proxy itself tells which.
    if (error == QNetworkReply::ProxyConnectionRefusedError
        || (answer && answer->reach == Reach::refused))
        return says("The proxy %1 refused the connection.");
    if (error == QNetworkReply::ProxyNotFoundError || (answer && answer->reach == Reach::notFound))
        return says("The proxy %1 was not found: its name is not known on this network.");
    if (error == QNetworkReply::ProxyTimeoutError || (answer && answer->reach == Reach::silent))
        return says("The proxy %1 did not answer in time.");
    const QString server = hostAndPort(target);
    if (answer && answer->status == 200)
        return {}; // the tunnel was open: what failed lay beyond the proxy
    if (answer && answer->status != 0) {
        const QString said = answer->statusLine();
        // 404 and 5xx: the proxy tried and could not reach the server.
        if (answer->status == 404 || answer->status >= 500)
            return QCoreApplication::translate(
                "HttpClient", "The proxy %1 could not reach %2 (%3).")
                .arg(proxy, server, said);
        return QCoreApplication::translate(
            "HttpClient", "The proxy %1 refused the connection to %2 (%3).")
            .arg(proxy, server, said);
    }
    switch (error) {
    case QNetworkReply::ProxyConnectionClosedError:
        return says("The proxy %1 closed the connection before it answered.");
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return QCoreApplication::translate(
            "HttpClient", "The proxy %1 refused the connection to %2.")
            .arg(proxy, server);
    default:
        return {};
    }
}

} // namespace

QCoro::Task<ProxyFailure> judgeProxyFailure(ProxyAuthentication *authentication,
    std::shared_ptr<const bool> alive, ProxiedCallFailure failure, int refusalsSoFar)
{
    const QNetworkReply::NetworkError error = failure.error;
    const QNetworkProxy &proxy = failure.proxy;
    const QUrl &url = failure.url;
    const std::optional<ProxyCredentials> &sent = failure.credentialsSent;
    const QString address = proxyAddressText(proxy);

    bool credentialsRefused = error == QNetworkReply::ProxyAuthenticationRequiredError;
    std::optional<ProxyTunnelAnswer> answer;
    if (!credentialsRefused && url.scheme() == QLatin1String("https")
        && mayBeTunnelRefusal(error)) {
        auto asking = askProxyForTunnel(proxy, hostAndPort(url), std::chrono::seconds(10));
        answer = co_await std::move(asking);
        if (!*alive)
            co_return ProxyFailure {};
        credentialsRefused = answer->refusedCredentials();
    }
    if (!credentialsRefused)
        co_return ProxyFailure {false, proxyFailureText(error, address, url, answer),
            neverReachedServer(error) || (answer && answer->status != 0 && answer->status != 200)};

    // The proxy let nothing through: the call is repeated once the person
    // at the computer has given its user name and password.
    if (refusalsSoFar + 1 <= maxProxyRefusals) {
        const QString said
            = answer ? answer->statusLine() : QStringLiteral("407 ") + standardReasonPhrase(407);
        auto asking = authentication->afterRefusal(address, sent, said);
        const std::optional<ProxyCredentials> next = co_await std::move(asking);
        if (!*alive)
            co_return ProxyFailure {};
        if (next)
            co_return ProxyFailure {true, {}, true, true};
    }
    co_return ProxyFailure {false,
        sent ? QCoreApplication::translate(
            "HttpClient", "The proxy %1 refused the user name and password.")
                   .arg(address)
             : QCoreApplication::translate("HttpClient",
                 "The proxy %1 asks for a user name and password, and none was given.")
                   .arg(address),
        true, true};
}
