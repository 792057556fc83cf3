#pragma once

#include "http_front.h"

#include <QObject>
#include <QThreadPool>
#include <deque>

class DemoStore;

// Checks passwords on worker threads, so that slow hashing never holds up
// the other calls, and answers 429 for a user name after five wrong
// passwords within a minute.
class SignInDesk : public QObject
{
    Q_OBJECT

public:
    explicit SignInDesk(DemoStore &store, QObject *parent = nullptr);
    ~SignInDesk() override;

    void signIn(const QString &username, const QString &password, ServerReply reply);

    static constexpr int allowedFailures = 5;
    static constexpr qint64 failureWindowMs = 60 * 1000;

private:
    std::optional<qint64> lockedForMs(const QString &username);
    void recordFailure(const QString &username);

    DemoStore &store_;
    QThreadPool hashing_;
    QHash<QString, std::deque<qint64>> failures_; // times of recent wrong passwords
};

// Every call of the server contract, each authorised one checking its token
// before the request's body is read.
ServerRoutes demoRoutes(DemoStore &store, SignInDesk &signIns);
