#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkProxy>
#include <QString>
#include <chrono>

// What a proxy answered when asked for a tunnel: its status line.
struct ProxyTunnelAnswer
{
    // Whether the proxy could be reached at all, as the socket reported it.
    enum class Reach { answered, refused, notFound, silent, broken };

    Reach reach = Reach::broken;
    int status = 0; // 0: no status line (closed, timed out, not HTTP)
    QString reason;

    bool refusedCredentials() const { return status == 401 || status == 407; }
    // "403 Access violation", as people are shown it.
    QString statusLine() const { return QStringLiteral("%1 %2").arg(status).arg(reason).trimmed(); }
};

// Asks `proxy` for a tunnel to `target` (host:port) as a call would, with the
// proxy's user name and password if it carries them, and reads only the
// status line. Qt reports an unexpected answer to CONNECT as "Error
// communicating with HTTP proxy"; this tells the person what the proxy said,
// and tells a refused password from other refusals (some proxies, tinyproxy
// among them, refuse one with 401 rather than 407).
QCoro::Task<ProxyTunnelAnswer> askProxyForTunnel(
    QNetworkProxy proxy, QString target, std::chrono::milliseconds timeout);
