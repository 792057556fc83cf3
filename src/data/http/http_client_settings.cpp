/*
 * Keeps the process defaults in one function-local object, which setProcessDefaults() replaces and
 * sharedClient() copies into the client on first use.
 */
#include "data/http/http_client_settings.h"
#include "data/http/http_client.h"

namespace {

HttpClientSettings &defaults()
{
    static HttpClientSettings settings
        = HttpClientSettings::forServer(QUrl(QStringLiteral("http://127.0.0.1:8765")));
    return settings;
}

} // namespace

void HttpClientSettings::setProcessDefaults(HttpClientSettings settings)
{
    // A change made after the first sharedClient() call does not reach that client.
    defaults() = std::move(settings);
}

const HttpClientSettings &HttpClientSettings::processDefaults()
{
    return defaults();
}

HttpClient &HttpClientSettings::sharedClient()
{
    // Never destroyed: replies may still finish while the process winds down.
    static HttpClient *client = new HttpClient(defaults());
    return *client;
}
