/*
 * Runs a small HTTP/1.1 server on loopback inside the test's own event loop. Bytes of a connection
 * gather in a buffer until one request is complete; a reply is then chosen, the request is
 * recorded and announced, and the reply's action decides what goes on the wire. A connection
 * serves one request, after which its socket is no longer read. A held request keeps its socket
 * and a copy of the request in two parallel lists until the test answers it by index.
 */
#include "test_http_server.h"
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

CannedReply CannedReply::json(QByteArray body, int status, QByteArray reason)
{
    // The values follow the order of the fields in CannedReply, so a field added in the middle
    // there shifts them; dripMs and chunked keep their defaults.
    return {Action::Answer, status, std::move(reason), {{"Content-Type", "application/json"}},
        std::move(body)};
}

CannedReply CannedReply::text(QByteArray body, int status, QByteArray reason)
{
    return {Action::Answer, status, std::move(reason),
        {{"Content-Type", "text/plain; charset=utf-8"}}, std::move(body)};
}

CannedReply CannedReply::empty(int status, QByteArray reason)
{
    CannedReply reply;
    reply.status = status;
    reply.reason = std::move(reason);
    return reply;
}

CannedReply CannedReply::redirect(const QUrl &target, int status)
{
    return {Action::Answer, status, "Found", {{"Location", target.toEncoded()}}, {}};
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    // With no port given the system picks a free one. It is stored because url() and
    // resumeListening() need it after close(), when serverPort() returns 0.
    server_.listen(QHostAddress::LocalHost);
    port_ = server_.serverPort();
    connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer()
{
    for (auto &socket : held_)
        if (socket)
            socket->abort();
}

QUrl TestHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

void TestHttpServer::stopListening()
{
    // close() ends only the listener. Accepted connections are found as children of this object,
    // and since deleteLater() frees them later, the list stays valid during the loop.
    server_.close();
    for (QTcpSocket *socket : findChildren<QTcpSocket *>())
        socket->abort();
}

bool TestHttpServer::resumeListening()
{
    return server_.listen(QHostAddress::LocalHost, port_);
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        // Accepted sockets start as children of server_; stopListening() finds them only once they
        // are moved here.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onReadyRead(QTcpSocket *socket)
{
    // TCP may split a request anywhere, so each new piece is appended and parsing starts again
    // from the first byte until headers and body are both whole.
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromUtf8(
        QByteArray::fromPercentEncoding(target.left(question < 0 ? target.size() : question)));
    if (question >= 0) {
        request.rawQuery = target.mid(question + 1);
        // "a=1%202&b" becomes ("a", "1 2") and ("b", ""). A '+' stays a plus, since percent
        // decoding does not touch it.
        for (const QByteArray &pair : request.rawQuery.split('&')) {
            const qsizetype equals = pair.indexOf('=');
            const QByteArray key = equals < 0 ? pair : pair.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            request.query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(
                lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing Content-Length reads as 0, so such a request is complete at its blank line. With
    // headerEnd at 100 and a length of 20, 124 bytes are needed.
    const qsizetype bodyLength = request.header("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + bodyLength)
        return;
    request.body = buffer.mid(headerEnd + 4, bodyLength);
    // `buffer` refers to this map entry and is invalid from here on; the body had to be copied out
    // first.
    buffers_.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

    CannedReply reply;
    if (!queue_.empty()) {
        reply = std::move(queue_.front());
        queue_.pop_front();
    } else if (handler_) {
        reply = handler_(request);
    } else {
        reply = CannedReply::text("no reply planned", 404, "Not Found");
    }
    // Recorded before respond(), whose Hold case copies the last request. A waitForRequests()
    // woken by the signal returns only after this function has finished, so the request is already
    // held by then.
    requests_.append(request);
    Q_EMIT requestReceived();
    respond(socket, reply);
}

void TestHttpServer::respond(QTcpSocket *socket, const CannedReply &reply)
{
    switch (reply.action) {
    case CannedReply::Action::Silent:
        return;
    case CannedReply::Action::Hold:
        held_.push_back(socket);
        heldRequests_.push_back(requests_.isEmpty() ? RecordedRequest {} : requests_.last());
        return;
    case CannedReply::Action::ResetMidBody: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 400\r\n\r\n{\"data\": [");
        // Ten of the 400 promised bytes are sent; the short delay lets them reach the client
        // before the connection is reset.
        socket->flush();
        QTimer::singleShot(50, socket, [socket] { socket->abort(); });
        return;
    }
    case CannedReply::Action::Endless: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n");
        // Sixteen megabytes without the last chunk: the body never ends.
        const QByteArray chunk
            = QByteArray::number(1 << 20, 16) + "\r\n" + QByteArray(1 << 20, ' ') + "\r\n";
        // Each size line reads "100000", a megabyte in hex. The socket is left open, so the client
        // keeps waiting for more.
        for (int i = 0; i < 16; ++i)
            socket->write(chunk);
        return;
    }
    case CannedReply::Action::Drip: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n");
        // As a child of the socket, the timer stops when the connection is gone.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("1\r\n \r\n"); });
        timer->start(reply.dripMs);
        return;
    }
    case CannedReply::Action::Answer:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n";
    if (!reply.chunked) {
        socket->write(head + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n"
            + reply.body);
    } else {
        socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        constexpr qsizetype chunkBytes = 1 << 20;
        // A body of 2.5 MB goes out as chunks sized 100000, 100000 and 80000 in hex. An empty body
        // skips the loop, leaving just the closing zero chunk.
        for (qsizetype at = 0; at < reply.body.size(); at += chunkBytes) {
            const QByteArray chunk = reply.body.mid(at, chunkBytes);
            socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        }
        socket->write("0\r\n\r\n");
    }
    // Closes only after the pending bytes are written, unlike abort(), which would drop them.
    socket->disconnectFromHost();
}

void TestHttpServer::answerHeld(int index, const CannedReply &reply)
{
    // Taken before the erase, and null if the client has gone. Both lists lose the same index, so
    // later held requests move down by one.
    QPointer<QTcpSocket> socket = held_.at(size_t(index));
    held_.erase(held_.begin() + index);
    heldRequests_.erase(heldRequests_.begin() + index);
    if (socket)
        respond(socket, reply);
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs)
{
    if (requests_.size() >= count)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With `loop` as context the connection ends with it, so the lambda cannot run after its
    // captured locals are gone.
    connect(this, &TestHttpServer::requestReceived, &loop, [&] {
        if (requests_.size() >= count)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return requests_.size() >= count;
}
