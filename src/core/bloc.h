#pragma once

#include <QObject>
#include <utility>

// The non-template half of every state holder, so that screens can connect
// to state changes with ordinary signals.
class BlocBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // After close() nothing more is published, even by handlers still waiting
    // for the server.
    void close() { closed_ = true; }
    bool isClosed() const { return closed_; }

Q_SIGNALS:
    void stateChanged();

private:
    bool closed_ = false;
};

// Holds one immutable state; events come in through the subclass's add() and
// new states go out through emitState(), which drops a state equal to the
// current one. Handlers that wait for the server guard themselves with a
// QPointer to the holder across every co_await.
template <typename State> class Bloc : public BlocBase
{
public:
    explicit Bloc(State initial, QObject *parent = nullptr)
        : BlocBase(parent)
        , state_(std::move(initial))
    { }

    const State &state() const { return state_; }

protected:
    void emitState(State next)
    {
        if (isClosed() || next == state_)
            return;
        state_ = std::move(next);
        Q_EMIT stateChanged();
    }

private:
    State state_;
};
