#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <deque>
#include <functional>
#include <utility>

class QTcpSocket;

// One request as it reached the server.
struct RecordedRequest
{
    QByteArray method;
    QString path;
    QByteArray rawQuery; // as sent, still percent-encoded
    QList<std::pair<QString, QString>> query; // decoded, in order
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// What the server does with one request.
struct CannedReply
{
    enum class Action {
        Answer, // status line, headers, body
        Silent, // accept and never answer
        ResetMidBody, // promise a body, send half of it, drop the connection
        Hold, // wait until the test releases it with answerHeld()
        Endless, // a chunked body of 16 MB that never sends its last chunk
        Drip, // a chunked body, one byte every `dripMs`, never ending
    };

    Action action = Action::Answer;
    int status = 200;
    QByteArray reason = "OK";
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int dripMs = 100;
    bool chunked = false; // the body sent in chunks of a megabyte, its length not declared

    static CannedReply json(QByteArray body, int status = 200, QByteArray reason = "OK");
    static CannedReply text(QByteArray body, int status, QByteArray reason);
    static CannedReply redirect(const QUrl &target, int status = 302);
    static CannedReply silent() { return withAction(Action::Silent); }
    static CannedReply resetMidBody() { return withAction(Action::ResetMidBody); }
    static CannedReply held() { return withAction(Action::Hold); }
    static CannedReply endless() { return withAction(Action::Endless); }
    static CannedReply drip(int everyMs)
    {
        CannedReply reply = withAction(Action::Drip);
        reply.dripMs = everyMs;
        return reply;
    }
    static CannedReply empty(int status, QByteArray reason);

private:
    static CannedReply withAction(Action action)
    {
        CannedReply reply;
        reply.action = action;
        return reply;
    }
};

// A real HTTP/1.1 server on a loopback port. Replies come from the queue, in
// order, then from the handler; with neither it answers 404.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    QUrl url() const;
    quint16 port() const { return port_; }

    void enqueue(CannedReply reply) { queue_.push_back(std::move(reply)); }
    void setHandler(std::function<CannedReply(const RecordedRequest &)> handler)
    {
        handler_ = std::move(handler);
    }

    const QList<RecordedRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    // Requests whose reply was CannedReply::held(), waiting in arrival order.
    int heldCount() const { return int(held_.size()); }
    // Held requests whose caller still waits (its connection is open); a
    // call the client gave up on is dropped from the held ones.
    int openHeldCount()
    {
        for (size_t i = held_.size(); i-- > 0;)
            if (!held_[i] || held_[i]->state() != QAbstractSocket::ConnectedState) {
                held_.erase(held_.begin() + qsizetype(i));
                heldRequests_.erase(heldRequests_.begin() + qsizetype(i));
            }
        return int(held_.size());
    }
    // Answers the held request at `index` (arrival order among those still held).
    void answerHeld(int index, const CannedReply &reply);
    // The held request at `index`: calls on several connections may arrive
    // in any order.
    const RecordedRequest &heldRequest(int index) const { return heldRequests_.at(size_t(index)); }

    // Stops accepting and drops every open connection, so the next call is
    // refused; resumeListening() opens the same port again.
    void stopListening();
    bool resumeListening();

    // Waits, running the event loop, until `count` requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const CannedReply &reply);

    QTcpServer server_;
    quint16 port_ = 0;
    std::deque<CannedReply> queue_;
    std::function<CannedReply(const RecordedRequest &)> handler_;
    QList<RecordedRequest> requests_;
    QMap<QTcpSocket *, QByteArray> buffers_;
    std::deque<QPointer<QTcpSocket>> held_;
    std::deque<RecordedRequest> heldRequests_; // beside held_
};

Q_DECLARE_METATYPE(CannedReply)
