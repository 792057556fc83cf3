#pragma once

#include "data/http/proxy_setting.h"

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>

class HttpClient;

// How the one HTTP client of the process talks to the server.
struct HttpClientSettings
{
    QUrl baseUrl; // scheme, host and port only
    QString baseUrlOrigin; // where baseUrl was set, as About names it
    std::chrono::milliseconds transferTimeout {60000}; // no progress for this long ends a call
    std::chrono::milliseconds deadline {300000}; // no call lasts longer, progress or not
    qint64 maxAnswerBytes = qint64(256) << 20; // a larger answer is refused as it arrives
    QList<QSslCertificate> extraCaCertificates; // trusted besides the system's
    int maxRedirects = 5;
    ProxySetting proxy; // the system's unless the user names one

    static HttpClientSettings forServer(const QUrl &baseUrl)
    {
        HttpClientSettings settings;
        settings.baseUrl = baseUrl;
        return settings;
    }

    // The settings the shared client is made with; set once at start-up.
    static void setProcessDefaults(HttpClientSettings settings);
    static const HttpClientSettings &processDefaults();
    // The process-wide client, made on first use from the process defaults.
    static HttpClient &sharedClient();
};
