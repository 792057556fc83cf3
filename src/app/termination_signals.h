#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the requests to end that the system sends (SIGTERM at logout or
// shutdown, SIGINT, SIGHUP) into an orderly end: the event loop is left
// with status 0, so whatever runs after it (the layout and the settings
// written, the credential store's last writes) still runs. No question is
// asked: the system is not waiting for an answer. One per process.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *notifier_ = nullptr;
};
