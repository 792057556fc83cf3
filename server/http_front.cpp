/*
 * Takes sockets from the listening port, plain or TLS, cuts their bytes into HTTP requests and
 * writes JSON answers. An accepted descriptor becomes an HttpConnection, which moves from
 * Handshake (TLS) to Head, Body and Handling, then back to Head or on to Closing. Incoming bytes
 * gather in one buffer; the head is parsed and shown to screenHead before a body is waited for,
 * and handle then answers through a callback, at once or later. HttpFront keeps the set of open
 * connections, and these refer to its limits and routes, so they must not outlive it.
 */
#include "http_front.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace {

// A status outside this list still gives a well-formed status line, with "Unknown" as its phrase.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 414:
        return "URI Too Long";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Unknown";
    }
}

// Query strings decode "+" as a space, as web frameworks do.
QString decodeQueryPart(QByteArray part)
{
    // The plus signs go before percent-decoding, so an encoded plus survives: "a%2Bb+c" becomes
    // "a+b c".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

} // namespace

QString ServerRequest::queryValue(const QString &key) const
{
    // The first pair wins when a key is repeated. An absent key gives an empty string, just as a
    // key without a value does.
    for (const auto &[name, value] : query)
        if (name == key)
            return value;
    return {};
}

ServerAnswer ServerAnswer::message(int status, const QString &text)
{
    return ServerAnswer {status, QJsonObject {{QStringLiteral("message"), text}}, {}};
}

// One client connection: reads one request at a time, refuses what is too
// large before reading it, answers, and closes when idle too long.
class HttpConnection : public QObject
{
public:
    HttpConnection(QTcpSocket *socket, const HttpLimits &limits, const ServerRoutes &routes,
        std::function<void(HttpConnection *)> onClosed)
        : socket_(socket)
        , limits_(limits)
        , routes_(routes)
        , onClosed_(std::move(onClosed))
    {
        // As a child, the socket is deleted together with the connection.
        socket_->setParent(this);
        idle_.setSingleShot(true);
        // Bytes that arrive while a request is handled restart this timer through touch(), so
        // stopping it in dispatch() is not enough: without the phase check a slow route would lose
        // its client. answer() starts it again.
        connect(&idle_, &QTimer::timeout, this, [this] {
            if (phase_ != Phase::Handling)
                close(); // a silent or half-open client lets go of its place
        });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        // Written bytes count as activity, so a long answer that is still moving does not time
        // out. In Closing, the hang-up waits here until the last byte has left.
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
            touch();
            if (phase_ == Phase::Closing && socket_->bytesToWrite() == 0)
                socket_->disconnectFromHost();
        });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { close(); });
        connect(socket_, &QAbstractSocket::errorOccurred, this, [this] {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                close();
        });
        // The socket's own type tells whether TLS is used. Until the first touch(), lastActivity_
        // stays 0, so makeRoom() takes a connection still in its handshake before those that have
        // been active.
        if (auto *tls = qobject_cast<QSslSocket *>(socket_)) {
            phase_ = Phase::Handshake;
            idle_.start(limits_.handshakeTimeout); // a handshake must not hold a place for ever
            connect(tls, &QSslSocket::encrypted, this, [this] {
                // The phase changes before touch(), which leaves the timer alone during Handshake;
                // the other way round, the handshake timeout would keep running into the first
                // request.
                phase_ = Phase::Head;
                touch();
                process();
            });
            tls->startServerEncryption();
        } else {
            touch();
        }
    }

    bool isBusy() const { return phase_ == Phase::Handling; }
    qint64 lastActivity() const { return lastActivity_; }

    // abort() can emit disconnected at once, which leads back here, so closed_ is set first and
    // onClosed_ runs a single time. Deletion is deferred because close() is called from signals of
    // the socket and the timer, both of which belong to this object.
    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        idle_.stop();
        socket_->abort();
        onClosed_(this);
        deleteLater();
    }

private:
    enum class Phase { Handshake, Head, Body, Handling, Closing };

    // Leaves the timer alone during the handshake, so a client cannot stretch that timeout by
    // sending a few bytes at a time.
    void touch()
    {
        lastActivity_ = QDateTime::currentMSecsSinceEpoch();
        if (phase_ != Phase::Handshake)
            idle_.start(limits_.idleTimeout);
    }

    void onReadyRead()
    {
        if (closed_)
            return;
        touch();
        if (phase_ == Phase::Handshake || phase_ == Phase::Closing)
            return;
        // Bytes are taken in during Handling too, and wait for their turn. With the default limits
        // the cap below is 8388608 + 65536 + 16384 + 4096 = 8474624 bytes; beyond it the
        // connection closes without an answer.
        buffer_ += socket_->readAll();
        // More than one whole request may wait here while one is handled,
        // but not without end.
        if (buffer_.size()
            > limits_.maxBodyBytes + limits_.maxHeaderBytes + limits_.maxTargetBytes + 4096)
            return close();
        process();
    }

    void process()
    {
        // A complete head moves the phase to Body, so both steps can run in one call: a request
        // without a body has bodyLength_ 0 and is dispatched straight away. A body still
        // incomplete leaves the phase as it is, and the next bytes lead back here.
        if (phase_ == Phase::Head)
            readHead();
        if (phase_ == Phase::Body && buffer_.size() >= bodyLength_) {
            request_.body = buffer_.left(bodyLength_);
            // What follows the body belongs to the next request and stays in the buffer.
            buffer_.remove(0, bodyLength_);
            dispatch();
        }
    }

    // Until the blank line has come, nothing is consumed and the next call starts over from the
    // front of the buffer. Success ends in Phase::Body; the other ways out either wait for more
    // bytes or answer. A refusal by screenHead closes the connection when a body was announced,
    // since those unread bytes would otherwise be parsed as the next head.
    void readHead()
    {
        // The request line also holds the method, the version and two spaces, hence the slack of
        // 32. By default a line is refused when 16417 bytes have come without its end; the
        // target's exact size is checked after the split.
        const qsizetype lineEnd = buffer_.indexOf("\r\n");
        if ((lineEnd < 0 && buffer_.size() > limits_.maxTargetBytes + 32)
            || lineEnd > limits_.maxTargetBytes + 32)
            return refuse(414, QStringLiteral("The request's address is too long."));
        const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer_.size() > limits_.maxTargetBytes + limits_.maxHeaderBytes + 64)
                refuse(431, QStringLiteral("The request's headers are too large."));
            return;
        }
        const QByteArray head = buffer_.left(headEnd);
        // The head and its four-byte blank line leave the buffer before the checks, so that a body
        // starts at position 0.
        buffer_.remove(0, headEnd + 4);
        if (headEnd - lineEnd > limits_.maxHeaderBytes)
            return refuse(431, QStringLiteral("The request's headers are too large."));

        // Exactly three parts are required, so a doubled space is refused, as is a target that
        // does not start with a slash.
        const QList<QByteArray> requestLine = head.left(lineEnd).split(' ');
        if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/'))
            return refuse(400, QStringLiteral("The request line is malformed."));
        if (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0")
            return refuse(505, QStringLiteral("Only HTTP/1.1 is served."));
        if (requestLine[1].size() > limits_.maxTargetBytes)
            return refuse(414, QStringLiteral("The request's address is too long."));

        // Starts from an empty request, so nothing of the previous one on this connection carries
        // over.
        request_ = ServerRequest {};
        request_.method = requestLine[0];
        const QByteArray &target = requestLine[1];
        const qsizetype question = target.indexOf('?');
        // The target is cut at the question mark before decoding, so "/a%3Fb?x=1" gives the path
        // "/a?b" and the query x=1.
        request_.path = QString::fromUtf8(
            QByteArray::fromPercentEncoding(question < 0 ? target : target.left(question)));
        if (question >= 0)
            for (const QByteArray &pair : target.mid(question + 1).split('&')) {
                if (pair.isEmpty())
                    continue;
                // Only the first equals sign divides: "a=b=c" is a with the value "b=c", and a
                // bare "a" gets an empty value.
                const qsizetype equals = pair.indexOf('=');
                request_.query.append({decodeQueryPart(equals < 0 ? pair : pair.left(equals)),
                    decodeQueryPart(equals < 0 ? QByteArray() : pair.mid(equals + 1))});
            }
        // Splitting on the line feed leaves a carriage return at the end, which trimmed() removes.
        for (const QByteArray &line : head.mid(lineEnd + 2).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.isEmpty())
                continue;
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                return refuse(400, QStringLiteral("A request header is malformed."));
            // Names are lowered here because header() looks them up exactly as given. A repeated
            // header keeps its last value.
            request_.headers.insert(
                trimmed.left(colon).trimmed().toLower(), trimmed.mid(colon + 1).trimmed());
        }
        // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless told to stay.
        keepAlive_ = requestLine[2] == "HTTP/1.1"
            ? request_.header("connection").toLower() != "close"
            : request_.header("connection").toLower() == "keep-alive";

        // Body() ends are found by Content-Length alone, so a request with a transfer coding is
        // refused before its body.
        if (request_.headers.contains("transfer-encoding"))
            return refuse(411, QStringLiteral("Send the body with a Content-Length."));
        bodyLength_ = 0;
        if (request_.headers.contains("content-length")) {
            bool ok = false;
            // A number too large for 64 bits also fails the conversion and gets the 400.
            bodyLength_ = request_.header("content-length").toLongLong(&ok);
            if (!ok || bodyLength_ < 0)
                return refuse(400, QStringLiteral("The Content-Length is not a number."));
        }
        // The route and the token are checked before a body is read, and
        // before its size: only a signed-in client learns the limit.
        if (routes_.screenHead)
            if (std::optional<ServerAnswer> refusal = routes_.screenHead(request_))
                return answer(*refusal, bodyLength_ > 0);
        if (bodyLength_ > limits_.maxBodyBytes)
            return refuse(413,
                QStringLiteral("The request's body is larger than %1 bytes.")
                    .arg(limits_.maxBodyBytes));
        phase_ = Phase::Body;
    }

    void dispatch()
    {
        // Set before the route runs, because it may reply before handle() returns and a reply
        // outside Handling is dropped.
        phase_ = Phase::Handling;
        idle_.stop();
        // Turns null when the connection is deleted, so a late reply finds nobody and is dropped.
        QPointer<HttpConnection> self(this);
        // The route gets a reference to request_, which the next head replaces and which dies with
        // the connection; one that answers later must copy what it needs.
        routes_.handle(request_, [self](const ServerAnswer &reply) {
            if (self && !self->closed_ && self->phase_ == Phase::Handling)
                self->answer(reply, false);
        });
    }

    void refuse(int status, const QString &why)
    {
        answer(ServerAnswer::message(status, why), true);
    }

    // Sends the answer; after a refusal the rest of what the client sends
    // is not read, so the connection ends with it.
    void answer(const ServerAnswer &reply, bool thenClose)
    {
        const bool closing = thenClose || !keepAlive_;
        const QByteArray body = QJsonDocument(reply.json).toJson(QJsonDocument::Compact);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
            + reasonPhrase(reply.status) + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += closing ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        socket_->write(head + body);
        // Also runs before closing, so a client that does not take its last bytes is dropped after
        // the idle timeout.
        touch();
        if (closing) {
            phase_ = Phase::Closing;
            buffer_.clear();
            // With nothing left to write, no bytesWritten signal would come to finish the close.
            if (socket_->bytesToWrite() == 0)
                socket_->disconnectFromHost();
            return;
        }
        // The next buffered request goes through the event loop, not a direct call: routes that
        // answer at once would otherwise nest process(), dispatch() and answer() deeper with every
        // waiting request.
        phase_ = Phase::Head;
        // A request sent right behind this one is read now.
        if (!buffer_.isEmpty())
            QTimer::singleShot(0, this, [this] {
                // New bytes may have started the next request, or the connection may have closed,
                // before this runs.
                if (!closed_ && phase_ == Phase::Head)
                    process();
            });
    }

    QTcpSocket *socket_;
    const HttpLimits &limits_;
    const ServerRoutes &routes_;
    std::function<void(HttpConnection *)> onClosed_;
    QTimer idle_;
    Phase phase_ = Phase::Head;
    QByteArray buffer_;
    ServerRequest request_;
    qint64 bodyLength_ = 0;
    bool keepAlive_ = true;
    bool closed_ = false;
    qint64 lastActivity_ = 0;
};

// A retry that fails signals the error again, so attempts go on every 100 ms while the shortage
// lasts.
HttpFront::HttpFront(HttpLimits limits, ServerRoutes routes, QObject *parent)
    : QTcpServer(parent)
    , limits_(limits)
    , routes_(std::move(routes))
{
    // Out of file handles the listening socket stops accepting; it is tried
    // again shortly rather than left paused for good.
    connect(this, &QTcpServer::acceptError, this,
        [this] { QTimer::singleShot(100, this, [this] { resumeAccepting(); }); });
}

HttpFront::~HttpFront()
{
    // The connections have no parent and must go before limits_ and routes_. A copy is walked so
    // that a forget() on the way could not change the set under the loop.
    const QSet<HttpConnection *> open = connections_;
    for (HttpConnection *connection : open)
        delete connection;
}

// Applies to connections accepted from now on, so it belongs before listen().
void HttpFront::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    tls_ = std::pair {certificate, key};
}

void HttpFront::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (tls_) {
        auto *tlsSocket = new QSslSocket;
        tlsSocket->setLocalCertificate(tls_->first);
        tlsSocket->setPrivateKey(tls_->second);
        tlsSocket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket = tlsSocket;
    } else {
        socket = new QTcpSocket;
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Room is made before the connection joins the set, which keeps the set within the cap. If no
    // place can be freed, the new client is cut off without an answer.
    if (!makeRoom()) {
        socket->abort();
        delete socket;
        return;
    }
    auto *connection = new HttpConnection(
        socket, limits_, routes_, [this](HttpConnection *closed) { forget(closed); });
    connections_.insert(connection);
}

// At the cap, the connection idle for the longest makes way for the new one:
// a flood of silent clients never locks out a real one.
bool HttpFront::makeRoom()
{
    if (connections_.size() < limits_.maxConnections)
        return true;
    // Connections whose request is being handled are passed over; when that is true of them all,
    // the result is false.
    HttpConnection *oldest = nullptr;
    for (HttpConnection *connection : std::as_const(connections_))
        if (!connection->isBusy()
            && (!oldest || connection->lastActivity() < oldest->lastActivity()))
            oldest = connection;
    if (!oldest)
        return false;
    // Closed after the loop, because close() calls forget(), which changes the set being walked.
    oldest->close();
    return true;
}

void HttpFront::forget(HttpConnection *connection)
{
    connections_.remove(connection);
}
