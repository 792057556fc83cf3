#pragma once

#include "linux_program_path.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

// The demo server as a subprocess on a free port with fresh data.
class DemoServerProcess
{

public:
    // With no data file given, fresh data in a folder of its own.
    explicit DemoServerProcess(
        const QStringList &extraArguments = {}, const QString &dataFile = {}, bool reset = true)
    {
        // Under Wine the Linux demo server is named at run time.
        process_.setProgram(
            qEnvironmentVariable("VELMORA_DEMO_SERVER", QStringLiteral(VELMORA_DEMO_SERVER)));
#ifdef Q_OS_WIN
        // Wine gives a Linux program it starts the console, not this
        // process's pipes: the port is chosen here and tried until it answers.
        const quint16 port = freePort();
#else
        const quint16 port = 0; // the server prints the port it found
#endif
        QStringList arguments {QStringLiteral("--port"), QString::number(port),
            QStringLiteral("--data"),
            pathForLinuxProgram(
                dataFile.isEmpty() ? dir_.filePath(QStringLiteral("demo.sqlite")) : dataFile)};
        if (reset)
            arguments << QStringLiteral("--reset");
        process_.setArguments(arguments + extraArguments);
        process_.start();
#ifdef Q_OS_WIN
        const bool secure = extraArguments.contains(QStringLiteral("--tls-cert"));
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(500)) {
                url_ = QUrl(QStringLiteral("%1://127.0.0.1:%2")
                                .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                                .arg(port));
                break;
            }
            if (process_.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
#else
        const QRegularExpression urlLine(QStringLiteral("^(https?://127\\.0\\.0\\.1:\\d+)$"),
            QRegularExpression::MultilineOption);
        QByteArray output;
        while (process_.waitForReadyRead(20000)) {
            output += process_.readAllStandardOutput();
            const auto match = urlLine.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                url_ = QUrl(match.captured(1));
                break;
            }
        }
#endif
    }
    ~DemoServerProcess()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    QUrl url() const { return url_; }
    quint16 port() const { return quint16(url_.port()); }
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
    bool isReady() const { return url_.isValid(); }

private:
    static quint16 freePort()
    {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        return listener.serverPort();
    }

    QTemporaryDir dir_;
    QProcess process_;
    QUrl url_;
};
