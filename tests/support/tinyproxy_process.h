/*
 * Runs tinyproxy as a child process with a configuration written to a temporary folder. The
 * constructor picks a port, writes the file, starts the program and blocks until the port accepts
 * a connection. It does not throw when the proxy fails to start, so isReady() has to be checked
 * before the address is used. The log is read back from a file in the same folder.
 */
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

// A real forward proxy (Debian's tinyproxy) on a free loopback port, with
// its own config file and log in a folder of its own.
class TinyproxyProcess
{
public:
    // CONNECT may reach only `connectPorts` (any when empty); with a user
    // and password the proxy requires Basic authentication.
    explicit TinyproxyProcess(const QList<quint16> &connectPorts = {}, const QString &user = {},
        const QString &password = {})
    {
        port_ = freePort();
        QFile config(dir_.filePath(QStringLiteral("tinyproxy.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        QByteArray text = "Port " + QByteArray::number(port_)
            + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\nLogLevel Connect\nLogFile \""
            + logPath().toUtf8() + "\"\n";
        for (quint16 allowed : connectPorts)
            text += "ConnectPort " + QByteArray::number(allowed) + '\n';
        if (!user.isEmpty())
            text += "BasicAuth " + user.toUtf8() + ' ' + password.toUtf8() + '\n';
        config.write(text);
        config.close();

        const QString program = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
        if (program.isEmpty()) {
            problem_ = QStringLiteral("tinyproxy is not installed (scripts/setup-deps.sh)");
            return;
        }
        process_.setProgram(program);
        // -d keeps tinyproxy in the foreground, so process_ is the proxy itself and killing it
        // ends the proxy.
        process_.setArguments({QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
        // Error output joins standard output, so the readAll() below can put both into problem_.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        // An accepted connection is the sign of readiness. A try takes up to 200 ms, with 20 ms
        // between tries, for about ten seconds.
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(20)) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(200)) {
                ready_ = true;
                return;
            }
            // A program that has exited will not open the port, so the remaining time is not
            // waited out.
            if (process_.state() == QProcess::NotRunning)
                break;
        }
        problem_
            = QStringLiteral("tinyproxy did not start: ") + QString::fromUtf8(process_.readAll());
    }
    ~TinyproxyProcess()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    bool isReady() const { return ready_; }
    QString problem() const { return problem_; }
    quint16 port() const { return port_; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString url() const { return QStringLiteral("http://") + address(); }
    // Everything the proxy has logged so far.
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A loopback port nobody listens on.
    static quint16 freePort()
    {
        // The system picks the port, and the listener closes on return, which frees it for the
        // proxy to bind.
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        return listener.serverPort();
    }

private:
    QString logPath() const { return dir_.filePath(QStringLiteral("tinyproxy.log")); }

    // Declared before process_, so the folder is removed after the process object is destroyed.
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    bool ready_ = false;
    QString problem_;
};
