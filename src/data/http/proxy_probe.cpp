/*
 * Opens a plain connection to the proxy, sends a CONNECT request by hand and parses the status
 * line that comes back. Socket signals and the deadline all wake the same notifier, and the two
 * loops, one for connecting and one for reading, look at the socket's state again after each wake.
 * The connection is dropped once the line is in, so no tunnel is ever used.
 */
#include "data/http/proxy_probe.h"
#include "core/done_notifier.h"

#include <QCoroSignal>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

ProxyTunnelAnswer unanswered(ProxyTunnelAnswer::Reach reach)
{
    ProxyTunnelAnswer answer;
    answer.reach = reach;
    return answer;
}

} // namespace

QCoro::Task<ProxyTunnelAnswer> askProxyForTunnel(
    QNetworkProxy proxy, QString target, std::chrono::milliseconds timeout)
{
    QTcpSocket socket;
    // Without this the socket would follow the application's proxy settings instead of connecting
    // straight to the proxy being asked.
    socket.setProxy(QNetworkProxy::NoProxy);
    DoneNotifier progressed;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    // The timer runs once for both loops: with a timeout of 10 seconds, 7 spent on connecting
    // leave 3 for the answer. The flag stays set, so whichever loop is running sees it.
    QObject::connect(&deadline, &QTimer::timeout, &progressed, [&] {
        timedOut = true;
        progressed.notify();
    });
    const auto notify = [&socket, &progressed](auto signal) {
        // Queued, so that the coroutine resumes from the event loop and not inside the socket's
        // own signal, where returning would destroy the socket while it is still emitting.
        QObject::connect(&socket, signal, &progressed, &DoneNotifier::notify, Qt::QueuedConnection);
    };
    notify(&QTcpSocket::connected);
    notify(&QTcpSocket::readyRead);
    notify(&QTcpSocket::disconnected);
    notify(&QTcpSocket::errorOccurred);
    deadline.start(timeout);

    socket.connectToHost(proxy.hostName(), proxy.port());
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (timedOut)
            co_return unanswered(ProxyTunnelAnswer::Reach::silent);
        // After connectToHost this state means that the attempt has ended, and error() tells why.
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            switch (socket.error()) {
            case QAbstractSocket::ConnectionRefusedError:
                co_return unanswered(ProxyTunnelAnswer::Reach::refused);
            case QAbstractSocket::HostNotFoundError:
                co_return unanswered(ProxyTunnelAnswer::Reach::notFound);
            default:
                co_return unanswered(ProxyTunnelAnswer::Reach::broken);
            }
        }
        co_await qCoro(&progressed, &DoneNotifier::done);
    }
    QByteArray request
        = "CONNECT " + target.toUtf8() + " HTTP/1.1\r\nHost: " + target.toUtf8() + "\r\n";
    // User "a" with password "b" is sent as the Base64 form of "a:b", which is "YTpi".
    if (!proxy.user().isEmpty())
        request += "Proxy-Authorization: Basic "
            + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() + "\r\n";
    request += "\r\n";
    socket.write(request);

    QByteArray received;
    static constexpr qsizetype statusLineLimit = 1024;
    while (!received.contains('\n') && received.size() < statusLineLimit) {
        if (timedOut)
            co_return unanswered(ProxyTunnelAnswer::Reach::silent);
        // Read before the state is checked: a proxy may answer and close at once, and its answer
        // must still count.
        if (socket.bytesAvailable() > 0) {
            received += socket.read(statusLineLimit - received.size());
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            co_return unanswered(ProxyTunnelAnswer::Reach::broken);
        co_await qCoro(&progressed, &DoneNotifier::done);
    }
    socket.abort();
    // "HTTP/1.1 403 Access violation" gives 403 and "Access violation"; "HTTP/1.0 200" gives 200
    // and an empty reason.
    static const QRegularExpression statusLine(
        QStringLiteral("^HTTP/1\\.[01] (\\d{3})(?: ([^\\r\\n]*))?"));
    const auto match = statusLine.match(QString::fromLatin1(received));
    if (!match.hasMatch())
        co_return unanswered(ProxyTunnelAnswer::Reach::broken);
    // Shown to people: printable characters only, and not a page of them.
    QString reason;
    for (const QChar c : match.captured(2)) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            reason += c;
    }
    co_return ProxyTunnelAnswer {
        ProxyTunnelAnswer::Reach::answered, match.captured(1).toInt(), reason.trimmed().left(80)};
}
