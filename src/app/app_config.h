#pragma once

#include "app/machine_policy.h"
#include "data/http/http_client_settings.h"

#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <optional>

// What the program is started with. The server URL comes from the command
// line, then VELMORA_SERVER_URL, then the machine policy, then the user's
// settings, then the bundled demo server's address; `http.baseUrlOrigin`
// names which.
struct AppConfig
{
    HttpClientSettings http;
    QString initialRoute = QStringLiteral("/"); // where the first navigation goes
    QString caCertificateFile; // read by loadCaCertificates()
    bool showHelp = false;
    bool showVersion = false;
    QString helpText;

    static inline const QString defaultServerUrl = QStringLiteral("http://127.0.0.1:8765");
};

struct AppConfigResult
{
    std::optional<AppConfig> config;
    QString error; // one line for stderr when config is empty
};

AppConfigResult loadAppConfig(const QStringList &arguments, const QProcessEnvironment &environment,
    const QSettings &settings, const MachinePolicy &policy = {});

// Reads the PEM certificate authorities of `caCertificateFile` into the HTTP
// settings; an error text when the file holds none. Called once the
// application object exists: on Windows the TLS plugin that reads
// certificates is found next to the program only through it.
QString loadCaCertificates(AppConfig &config);

// The server URL as given, checked: http or https, a host, no path, query or
// user info, and plain http only to this machine, so the token never travels
// unencrypted. Returns the normalised URL or an error text.
std::pair<QUrl, QString> checkServerUrl(const QString &text);
