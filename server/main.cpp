// velmora-demo-server: the business server's calls, on loopback, with demo data.
#include "demo_routes.h"
#include "demo_store.h"
#include "http_front.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslKey>
#include <QStandardPaths>
#include <cstdio>
#include <sys/resource.h>

// Exits with 2 for a bad option or unusable TLS files, and with 1 when listening or the setup
// fails; otherwise with the event loop's result.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Both names become part of AppDataLocation, so they must be set before the default data path
    // is worked out below.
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
    const QCommandLineOption idleTimeout(QStringLiteral("idle-timeout-seconds"),
        QStringLiteral("Close connections idle this long (default 30)."), QStringLiteral("S"),
        QStringLiteral("30"));
    const QCommandLineOption handshakeTimeout(QStringLiteral("handshake-timeout-seconds"),
        QStringLiteral("Drop TLS handshakes not done in this time (default 10)."),
        QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption maxConnections(QStringLiteral("max-connections"),
        QStringLiteral("Open connections at most (default 512, kept below the open-file "
                       "limit)."),
        QStringLiteral("N"), QStringLiteral("512"));
    const QCommandLineOption maxBody(QStringLiteral("max-body-mb"),
        QStringLiteral("Largest request body in MB (default 8)."), QStringLiteral("MB"),
        QStringLiteral("8"));
    const QCommandLineOption tokenLifetime(QStringLiteral("token-lifetime"),
        QStringLiteral("Seconds a sign-in stays valid (default 43200, 12 hours)."),
        QStringLiteral("SECONDS"), QStringLiteral("43200"));
    parser.addOptions({port, dataFile, reset, password, tlsCert, tlsKey, idleTimeout,
        handshakeTimeout, maxConnections, maxBody, tokenLifetime});
    // Prints and exits by itself for --help and for options it does not know.
    parser.process(app);

    HttpLimits limits;
    // Fails on text, fractions, zero, negatives and numbers beyond 64 bits, and names the option
    // on stderr. The value is written even on failure, so the caller must look at the result
    // first.
    auto positive = [&parser](const QCommandLineOption &option, qint64 *value) {
        bool ok = false;
        *value = parser.value(option).toLongLong(&ok);
        if (!ok || *value < 1) {
            std::fprintf(stderr, "velmora-demo-server: --%s must be a whole number above 0\n",
                qPrintable(option.names().first()));
            return false;
        }
        return true;
    };
    qint64 idleSeconds = 0, handshakeSeconds = 0, connectionCap = 0, bodyMb = 0, tokenSeconds = 0;
    // The checks stop at the first bad option, so one message is printed per start.
    if (!positive(idleTimeout, &idleSeconds) || !positive(handshakeTimeout, &handshakeSeconds)
        || !positive(maxConnections, &connectionCap) || !positive(maxBody, &bodyMb)
        || !positive(tokenLifetime, &tokenSeconds))
        return 2;
    // Values above the ceilings are cut without a message: 100000 idle seconds become 86400, one
    // day, and a handshake gets an hour at most.
    limits.idleTimeout = std::chrono::seconds(qMin<qint64>(idleSeconds, 24 * 3600));
    limits.handshakeTimeout = std::chrono::seconds(qMin<qint64>(handshakeSeconds, 3600));
    // The shift turns megabytes into bytes: 8 becomes 8388608. The ceiling of 1024 makes 1 GiB.
    limits.maxBodyBytes = qMin<qint64>(bodyMb, 1024) << 20;
    // Room for the data file, the log and a margin below the open-file limit,
    // so that accepting never fails for want of a handle.
    rlimit files {};
    // The handle limit can lower the requested number but not raise it. A limit of 256 gives 256 -
    // 64 = 192, while 1024 gives 960 and leaves the default of 512 as it is. A limit of 70 would
    // leave 6, so the floor of 8 applies. With no limit, or when it cannot be read, the ceiling of
    // 100000 stands, which also keeps the cast to int below in range.
    qint64 cap = qMin<qint64>(connectionCap, 100000);
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        cap = qMin<qint64>(cap, qMax<qint64>(8, qint64(files.rlim_cur) - 64));
    limits.maxConnections = int(cap);

    bool portOk = false;
    const int portNumber = parser.value(port).toInt(&portOk);
    // Port 0 is allowed: the system then picks a free port, and the URL printed below shows which.
    if (!portOk || portNumber < 0 || portNumber > 65535) {
        std::fprintf(stderr, "velmora-demo-server: --port must be a number from 0 to 65535\n");
        return 2;
    }
    QString path = parser.value(dataFile);
    if (path.isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The folder may not exist yet on a first start.
        QDir().mkpath(folder);
        path = folder + QStringLiteral("/demo.sqlite");
    }

    try {
        // The store, the sign-in desk and the server are declared in this order so that they are
        // destroyed in reverse: the server goes first, while what its routes were built from still
        // exists.
        DemoStore store(path, parser.isSet(reset), parser.value(password));
        // The ceiling is ten years of 365 days, 315360000 seconds.
        store.setTokenLifetime(qMin<qint64>(tokenSeconds, qint64(10) * 365 * 24 * 3600));
        SignInDesk signIns(store);
        HttpFront server(limits, demoRoutes(store, signIns));
        // Either option alone asks for TLS. The missing one then gives an empty file name, which
        // fails to open and ends the start, so half a setting does not fall back to plain http.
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
            // The key is read as RSA in PEM form; one that does not parse as such is null and ends
            // the start below.
            const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
            if (certificate.isNull() || key.isNull()) {
                std::fprintf(
                    stderr, "velmora-demo-server: the TLS certificate or key could not be read\n");
                return 2;
            }
            // Comes before listen(), so that no connection is accepted without TLS when it was
            // asked for.
            server.useTls(certificate, key);
        }
        server.setMaxPendingConnections(128);
        // A port of 0 can stand for failure here, because a listening server reports its real
        // port, even when 0 was requested.
        const quint16 listening
            = server.listen(QHostAddress::LocalHost, quint16(portNumber)) ? server.serverPort() : 0;
        if (listening == 0) {
            std::fprintf(
                stderr, "velmora-demo-server: cannot listen on 127.0.0.1:%d\n", portNumber);
            return 1;
        }
        std::printf("velmora-demo-server: user \"demo\", password from --demo-password (default "
                    "\"demo\"); data in %s\n",
            qPrintable(QDir::toNativeSeparators(path)));
        std::printf("%s://127.0.0.1:%u\n", tls ? "https" : "http", unsigned(listening));
        // Output to a pipe is held back in a buffer, and exec() does not return while the server
        // runs; without the flush, a program waiting for the URL would not see it.
        std::fflush(stdout);
        // Runs inside the try block because the store and the server live in its scope.
        return app.exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "velmora-demo-server: %s\n", error.what());
        return 1;
    }
}
