#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <optional>

// How much a client may ask of the server, and for how long it may hold a
// connection without using it.
struct HttpLimits
{
    qint64 maxBodyBytes = qint64(8) << 20;
    int maxTargetBytes = 16 * 1024; // the request line's path and query
    int maxHeaderBytes = 64 * 1024; // every header line together
    std::chrono::milliseconds idleTimeout {30000};
    std::chrono::milliseconds handshakeTimeout {10000};
    int maxConnections = 512; // kept below the open-file limit at start
};

// One request as the routes see it: names of headers in lower case, the
// path and query decoded ("+" in the query is a space).
struct ServerRequest
{
    QByteArray method;
    QString path;
    QList<std::pair<QString, QString>> query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QString queryValue(const QString &key) const;
    QByteArray header(const QByteArray &lowerCaseName) const
    {
        return headers.value(lowerCaseName);
    }
};

// An answer: a status and a JSON object.
struct ServerAnswer
{
    int status = 200;
    QJsonObject json;
    QList<std::pair<QByteArray, QByteArray>> headers;

    static ServerAnswer message(int status, const QString &text);
};

using ServerReply = std::function<void(ServerAnswer)>;

// The routes' side of the server: a look at a request's head before its body
// is read (an answer refuses it there), and the handling of the whole request,
// which answers through the reply once, at once or later.
struct ServerRoutes
{
    std::function<std::optional<ServerAnswer>(const ServerRequest &head)> screenHead;
    std::function<void(const ServerRequest &request, ServerReply reply)> handle;
};

class HttpConnection;

// A small HTTP/1.1 server: keep-alive, requests bounded in size and time,
// a cap on open connections, and TLS when a certificate is given.
class HttpFront : public QTcpServer
{
    Q_OBJECT

public:
    HttpFront(HttpLimits limits, ServerRoutes routes, QObject *parent = nullptr);
    ~HttpFront() override;

    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    int openConnections() const { return int(connections_.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void forget(HttpConnection *connection);
    bool makeRoom();

    HttpLimits limits_;
    ServerRoutes routes_;
    std::optional<std::pair<QSslCertificate, QSslKey>> tls_;
    QSet<HttpConnection *> connections_;
};
