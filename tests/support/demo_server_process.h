#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

// The demo server as a subprocess on a free port with fresh data.
class DemoServerProcess
{
public:
    // With no data file given, fresh data in a folder of its own.
    explicit DemoServerProcess(
        const QStringList &extraArguments = {}, const QString &dataFile = {}, bool reset = true)
    {
        process_.setProgram(QStringLiteral(VELMORA_DEMO_SERVER));
        QStringList arguments {QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--data"),
            dataFile.isEmpty() ? dir_.filePath(QStringLiteral("demo.sqlite")) : dataFile};
        if (reset)
            arguments << QStringLiteral("--reset");
        process_.setArguments(arguments + extraArguments);
        process_.start();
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
    QTemporaryDir dir_;
    QProcess process_;
    QUrl url_;
};
