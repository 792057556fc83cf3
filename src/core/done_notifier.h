#pragma once

#include <QObject>

// Something a coroutine can wait for that it owns itself: waiting on the
// signal of an object that may be deleted first would never wake up.
class DoneNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void notify() { Q_EMIT done(); }

Q_SIGNALS:
    void done();
};
