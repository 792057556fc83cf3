#pragma once

#include "data/http/http_client_error.h"
#include "data/http/http_client_settings.h"
#include "data/http/http_request.h"
#include "data/http/http_response.h"
#include "data/http/proxy_authentication.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QSet>
#include <memory>
#include <vector>

class ProxyChoice;
class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkRequest;

// Sends requests to the configured server and waits for their answers.
// A status outside 200-299, a transport failure or a silent server ends the
// call with HttpClientError. It follows redirects itself so that the
// Authorization header never reaches another origin and https never
// falls back to http.
class HttpClient
{
public:
    explicit HttpClient(HttpClientSettings settings);
    ~HttpClient();

    // Coroutines here take their arguments by reference and copy them before
    // the first suspension: GCC 12 may destroy by-value coroutine arguments
    // twice when they are temporaries inside a co_await expression.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Ends every read (GET, HEAD) still waiting for its answer with a
    // Cancelled error, at once; calls started later are not affected. Writes
    // are left to finish: once sent, the server may already have recorded
    // one, and only its answer tells.
    void cancelReads();
    // Whether a write (POST, PUT, ...) is waiting for its answer.
    bool writeInFlight() const { return !writesInFlight_.isEmpty(); }
    // Calls sent and not yet answered, reads and writes alike.
    int callsInFlight() const { return int(inFlight_.size()); }

    const HttpClientSettings &settings() const { return settings_; }

    // The user names and passwords for proxies, and who is asked for them.
    ProxyAuthentication &proxyAuthentication() { return proxyAuthentication_; }
    // The proxy a call to `url` goes through now; NoProxy when it goes direct.
    QNetworkProxy proxyFor(const QUrl &url) const;

private:
    QUrl urlFor(const HttpRequest &request) const;
    QNetworkRequest networkRequest(const HttpRequest &request, const QUrl &url) const;
    QNetworkReply *start(const HttpRequest &request, const QNetworkRequest &networkRequest);
    bool isConfiguredOrigin(const QUrl &url) const;

    HttpClientSettings settings_;
    ProxyAuthentication proxyAuthentication_; // outlives the network manager
    std::unique_ptr<QNetworkAccessManager> network_;
    ProxyChoice *proxies_; // owned by network_
    QSet<QNetworkReply *> inFlight_;
    QSet<QNetworkReply *> writesInFlight_;
    QSet<QNetworkReply *> cancelled_;
    // Read by calls that wake after the client has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
