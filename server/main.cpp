// velmora-demo-server: the business server's calls, on loopback, with demo data.
#include "demo_routes.h"
#include "demo_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QSslKey>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The VELMORA demo server, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("Port to listen on (default 8765)."), QStringLiteral("N"),
        QStringLiteral("8765"));
    const QCommandLineOption dataFile(
        QStringLiteral("data"), QStringLiteral("The SQLite file."), QStringLiteral("FILE"));
    const QCommandLineOption reset(
        QStringLiteral("reset"), QStringLiteral("Rebuild the demo data."));
    const QCommandLineOption password(QStringLiteral("demo-password"),
        QStringLiteral("Password of the user demo (default demo)."), QStringLiteral("PASS"),
        QStringLiteral("demo"));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"),
        QStringLiteral("Serve HTTPS with this PEM certificate."), QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"),
        QStringLiteral("The PEM key of --tls-cert."), QStringLiteral("FILE"));
    parser.addOptions({port, dataFile, reset, password, tlsCert, tlsKey});
    parser.process(app);

    bool portOk = false;
    const int portNumber = parser.value(port).toInt(&portOk);
    if (!portOk || portNumber < 0 || portNumber > 65535) {
        std::fprintf(stderr, "velmora-demo-server: --port must be a number from 0 to 65535\n");
        return 2;
    }
    QString path = parser.value(dataFile);
    if (path.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        path = folder + QStringLiteral("/demo.sqlite");
    }

    try {
        DemoStore store(path, parser.isSet(reset), parser.value(password));
        QHttpServer server;
        installDemoRoutes(server, store);
        const bool tls = parser.isSet(tlsCert) || parser.isSet(tlsKey);
        if (tls) {
            QFile certFile(parser.value(tlsCert));
            QFile keyFile(parser.value(tlsKey));
            if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr,
                    "velmora-demo-server: --tls-cert and --tls-key must both name readable "
                    "files\n");
                return 2;
            }
            const QSslCertificate certificate(&certFile, QSsl::Pem);
            const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
            if (certificate.isNull() || key.isNull()) {
                std::fprintf(
                    stderr, "velmora-demo-server: the TLS certificate or key could not be read\n");
                return 2;
            }
            server.sslSetup(certificate, key);
        }
        const quint16 listening = server.listen(QHostAddress::LocalHost, quint16(portNumber));
        if (listening == 0) {
            std::fprintf(
                stderr, "velmora-demo-server: cannot listen on 127.0.0.1:%d\n", portNumber);
            return 1;
        }
        std::printf("velmora-demo-server: user \"demo\", password from --demo-password (default "
                    "\"demo\"); data in %s\n",
            qPrintable(QDir::toNativeSeparators(path)));
        std::printf("%s://127.0.0.1:%u\n", tls ? "https" : "http", unsigned(listening));
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "velmora-demo-server: %s\n", error.what());
        return 1;
    }
}
