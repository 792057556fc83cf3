/*
 * Works out the program's start settings from the command line, the environment, the machine
 * policy and the user's settings, and checks them before use. loadAppConfig() goes through them in
 * turn, and the first bad value ends it with an error text and no config. The server address
 * passes through checkServerUrl(), which also rebuilds it in a plain form. Certificates take two
 * steps: loadAppConfig() records a path it could open, and loadCaCertificates() later parses that
 * file into the HTTP settings.
 */
#include "app/app_config.h"
#include "data/storage/settings_place.h"
#include "ui/router/routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Either the list or the error text is filled, so callers can go by the text alone.
std::pair<QList<QSslCertificate>, QString> readCaCertificates(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{},
            QStringLiteral("Cannot read the CA certificate file %1: %2")
                .arg(path, file.errorString())};
    const QList<QSslCertificate> certificates = QSslCertificate::fromDevice(&file, QSsl::Pem);
    if (certificates.isEmpty())
        return {{}, QStringLiteral("The file %1 holds no PEM certificate.").arg(path)};
    return {certificates, {}};
}

} // namespace

// No configured file counts as success. On an error the HTTP settings keep the certificates they
// had.
QString loadCaCertificates(AppConfig &config)
{
    if (config.caCertificateFile.isEmpty())
        return {};
    auto [certificates, error] = readCaCertificates(config.caCertificateFile);
    if (error.isEmpty())
        config.http.extraCaCertificates = certificates;
    return error;
}

std::pair<QUrl, QString> checkServerUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Quotes the text as it was given, before trimming, so the user can recognise it.
    auto refuse = [&](const QString &why) {
        return std::pair<QUrl, QString> {
            QUrl(), QStringLiteral("Invalid server URL \"%1\": %2").arg(text, why)};
    };
    // An address without a scheme ends here too: "erp.example.com" has none, and in
    // "localhost:8765" the part before the colon is taken for one.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return refuse(QStringLiteral("it must start with https:// (or http:// for this machine)."));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("it names no host."));
    if (!url.userInfo().isEmpty())
        return refuse(QStringLiteral("it must not carry a user name or password."));
    // A lone slash is let through, since addresses are often copied with it; the rebuilding below
    // drops it.
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery()
        || url.hasFragment())
        return refuse(QStringLiteral("give only the scheme, host and port, without a path."));
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return refuse(QStringLiteral("plain http is allowed only to this machine; use https."));
    QUrl normalised;
    normalised.setScheme(scheme);
    normalised.setHost(url.host());
    normalised.setPort(url.port());
    return {normalised, {}};
}

AppConfigResult loadAppConfig(const QStringList &arguments, const QProcessEnvironment &environment,
    const QSettings &settings, const MachinePolicy &policy)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("VELMORA: goods issues for SAP and bills of materials."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption serverOption(QStringLiteral("server"),
        QStringLiteral("Base URL of the server, for example https://erp.example.com."),
        QStringLiteral("URL"));
    const QCommandLineOption caOption(QStringLiteral("ca-cert"),
        QStringLiteral("A PEM certificate authority to trust besides the system's."),
        QStringLiteral("FILE"));
    const QCommandLineOption routeOption(QStringLiteral("route"),
        QStringLiteral("Open this page first, for example bom (sign-in still comes first)."),
        QStringLiteral("PATH"));
    const QCommandLineOption proxyOption(QStringLiteral("proxy"),
        QStringLiteral("The proxy for calls to the server: system (the default), none, or "
                       "http://host:port."),
        QStringLiteral("PROXY"));
    parser.addOption(serverOption);
    parser.addOption(proxyOption);
    parser.addOption(caOption);
    parser.addOption(routeOption);

    // parse() reports a bad option through its result, where process() would print and exit; the
    // caller decides how to show the error.
    if (!parser.parse(arguments))
        return {std::nullopt, parser.errorText()};

    AppConfig config;
    config.showHelp = parser.isSet(helpOption);
    config.showVersion = parser.isSet(versionOption);
    // Qt puts this placeholder in the usage line when no application object exists yet to supply
    // the program's name.
    config.helpText
        = parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("velmora"));
    // Returns before the other sources are read, so help and version work even when a setting is
    // broken.
    if (config.showHelp || config.showVersion)
        return {config, {}};

    if (parser.isSet(routeOption)) {
        config.initialRoute = parser.value(routeOption);
        // Without --route the initial route stays "/" and is not checked here. The pages named in
        // the message are written out by hand and must follow the routes that fromPath() accepts.
        if (!RouteTarget::fromPath(config.initialRoute))
            return {std::nullopt,
                QStringLiteral("Unknown page \"%1\" for --route; known pages: "
                               "goods_issue, products, bom, "
                               "bom/bill-of-material-form-page, login.")
                    .arg(config.initialRoute)};
    }

    // The first source that is present wins, not the first that is valid. VELMORA_SERVER_URL set
    // to an empty text is still used and then refused, rather than passed over for the policy. The
    // origin is set together with the text, so the error below can say where to correct it.
    QString serverText = AppConfig::defaultServerUrl;
    QString origin = QStringLiteral("the built-in default");
    if (parser.isSet(serverOption)) {
        serverText = parser.value(serverOption);
        origin = QStringLiteral("the command line (--server)");
    } else if (environment.contains(QStringLiteral("VELMORA_SERVER_URL"))) {
        serverText = environment.value(QStringLiteral("VELMORA_SERVER_URL"));
        origin = QStringLiteral("the environment (VELMORA_SERVER_URL)");
    } else if (policy.serverUrl) {
        serverText = *policy.serverUrl;
        origin = QStringLiteral("the machine policy (%1, ServerUrl)").arg(policy.place);
    } else if (settings.contains(QStringLiteral("server/url"))) {
        serverText = settings.value(QStringLiteral("server/url")).toString();
        origin = QStringLiteral("the user's settings (%1, server/url)")
                     .arg(displayedSettingsPlace(settings.fileName()));
    }
    auto [url, urlError] = checkServerUrl(serverText);
    if (!urlError.isEmpty())
        return {std::nullopt, urlError + QStringLiteral(" It was set in %1.").arg(origin)};
    config.http.baseUrl = url;
    config.http.baseUrlOrigin = origin;

    // Chosen by presence like the server address, but the machine policy has no say here.
    QString proxyText = QStringLiteral("system");
    if (parser.isSet(proxyOption))
        proxyText = parser.value(proxyOption);
    else if (environment.contains(QStringLiteral("VELMORA_PROXY")))
        proxyText = environment.value(QStringLiteral("VELMORA_PROXY"));
    else if (settings.contains(QStringLiteral("network/proxy")))
        proxyText = settings.value(QStringLiteral("network/proxy")).toString();
    auto [proxy, proxyError] = ProxySetting::parse(proxyText);
    if (!proxyError.isEmpty())
        return {std::nullopt, proxyError};
    config.http.proxy = proxy;

    // Here an empty value counts as not given: an empty --ca-cert falls back to the environment,
    // and an empty variable means no extra certificate.
    QString caPath = parser.value(caOption);
    if (caPath.isEmpty())
        caPath = environment.value(QStringLiteral("VELMORA_CA_CERT"));
    if (!caPath.isEmpty()) {
        // Opened just to report an unreadable file early; its contents are not looked at yet.
        QFile file(caPath);
        if (!file.open(QIODevice::ReadOnly))
            return {std::nullopt,
                QStringLiteral("Cannot read the CA certificate file %1: %2")
                    .arg(caPath, file.errorString())};
        config.caCertificateFile = caPath;
    }

    // Whole numbers from 1 to `most`; anything else stops the start with a clear line.
    auto positive = [&settings](const QString &key, int fallback, int most,
                        const QString &unit) -> std::pair<int, QString> {
        bool ok = false;
        // The fallback applies when the key is absent. A value that is present but wrong, such as
        // "abc", 0 or one above the maximum, is an error and is not replaced by it.
        const int value = settings.value(key, fallback).toInt(&ok);
        if (!ok || value <= 0 || value > most)
            return {0,
                QStringLiteral("%1 in the config file must be a whole number of %2 from 1 to %3.")
                    .arg(key, unit)
                    .arg(most)};
        return {value, {}};
    };
    // Up to a day, 86400 seconds, is accepted, and 60 seconds apply when the key is absent.
    const auto [timeoutSeconds, timeoutError]
        = positive(QStringLiteral("network/timeout_seconds"), 60, 86400, QStringLiteral("seconds"));
    if (!timeoutError.isEmpty())
        return {std::nullopt, timeoutError};
    config.http.transferTimeout = std::chrono::seconds(timeoutSeconds);
    const auto [deadlineSeconds, deadlineError] = positive(
        QStringLiteral("network/deadline_seconds"), 300, 86400, QStringLiteral("seconds"));
    if (!deadlineError.isEmpty())
        return {std::nullopt, deadlineError};
    config.http.deadline = std::chrono::seconds(deadlineSeconds);
    const auto [maxAnswerMb, sizeError]
        = positive(QStringLiteral("network/max_answer_mb"), 256, 4096, QStringLiteral("megabytes"));
    if (!sizeError.isEmpty())
        return {std::nullopt, sizeError};
    // Widened before the shift because the largest value, 4096, gives 4294967296 bytes, more than
    // a 32-bit int holds. The default of 256 gives 268435456.
    config.http.maxAnswerBytes = qint64(maxAnswerMb) << 20;
    return {config, {}};
}
