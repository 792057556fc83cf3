#include "data/http/http_client.h"
#include "data/http/http_client_error.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "application/json" || mediaType.endsWith("+json");
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors after which an HTTP status line was received and is worth reading.
bool carriesHttpAnswer(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

QString encodeQuery(const QueryParams &query)
{
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QString::fromLatin1(encoded);
}

// Restarts on every sign of progress; fires when the transfer stalls.
void armTransferTimeout(QNetworkReply *reply, std::chrono::milliseconds timeout, bool *timedOut)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(timeout);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    timer->start();
}

HttpResponse readResponse(QNetworkReply *reply)
{
    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.rawBody = reply->readAll();
    if (isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()))
        response.json = JsonDocument::parse(response.rawBody);
    return response;
}

} // namespace

HttpClient::HttpClient(HttpClientSettings settings)
    : settings_(std::move(settings))
    , network_(std::make_unique<QNetworkAccessManager>())
{
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_->setAutoDeleteReplies(false);
    interceptors_.push_back(std::make_unique<Logging>());
}

HttpClient::~HttpClient()
{
    // Calls still waiting end now, as aborted, rather than never.
    const QSet<QNetworkReply *> waiting = inFlight_;
    for (QNetworkReply *reply : waiting)
        reply->abort();
}

QUrl HttpClient::urlFor(const HttpRequest &request) const
{
    QUrl url = settings_.baseUrl;
    url.setPath(request.path);
    if (!request.query.isEmpty())
        url.setQuery(encodeQuery(request.query), QUrl::StrictMode);
    return url;
}

bool HttpClient::isConfiguredOrigin(const QUrl &url) const
{
    const QUrl &base = settings_.baseUrl;
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    const int baseDefaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme() == base.scheme()
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort) == base.port(baseDefaultPort);
}

QNetworkRequest HttpClient::networkRequest(const HttpRequest &request, const QUrl &url) const
{
    QNetworkRequest networkRequest(url);
    const bool sameOrigin = isConfiguredOrigin(url);
    for (const auto &[name, value] : request.headers) {
        if (!sameOrigin && name.compare("Authorization", Qt::CaseInsensitive) == 0)
            continue;
        networkRequest.setRawHeader(name, value);
    }
    if (request.jsonBody)
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
            QByteArrayLiteral("application/json; charset=utf-8"));
    if (url.scheme() == QLatin1String("https") && !settings_.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings_.extraCaCertificates);
        networkRequest.setSslConfiguration(tls);
    }
    return networkRequest;
}

QNetworkReply *HttpClient::start(const HttpRequest &request, const QNetworkRequest &networkRequest)
{
    if (request.jsonBody)
        return network_->sendCustomRequest(networkRequest, request.method, *request.jsonBody);
    return network_->sendCustomRequest(networkRequest, request.method);
}

QCoro::Task<HttpResponse> HttpClient::send(const HttpRequest &original)
{
    HttpRequest request = original;
    for (auto &interceptor : interceptors_)
        interceptor->onRequest(request);

    auto fail = [this](HttpClientError error) -> HttpClientError {
        for (auto &interceptor : interceptors_)
            interceptor->onError(error);
        return error;
    };

    QUrl url = urlFor(request);
    for (int redirects = 0;; ++redirects) {
        // Deleted later, never from inside its own finished signal.
        std::unique_ptr<QNetworkReply, DeleteLater> reply(
            start(request, networkRequest(request, url)));
        reply->setParent(nullptr); // owned here, not by the network manager
        inFlight_.insert(reply.get());
        bool timedOut = false;
        armTransferTimeout(reply.get(), settings_.transferTimeout, &timedOut);
        co_await reply.get();
        inFlight_.remove(reply.get());

        if (timedOut || reply->error() == QNetworkReply::TimeoutError)
            throw fail({HttpClientError::Kind::ConnectionTimeout, {}, {}});
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid() || !carriesHttpAnswer(reply->error()))
            throw fail({HttpClientError::Kind::Transport, reply->errorString(), {}});

        const int statusCode = status.toInt();
        if (isRedirect(statusCode) && reply->hasRawHeader("Location")) {
            if (redirects >= settings_.maxRedirects)
                throw fail({HttpClientError::Kind::Transport,
                    QCoreApplication::translate(
                        "HttpClient", "The server redirected too many times."),
                    {}});
            const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            const bool downgrade = url.scheme() == QLatin1String("https")
                && target.scheme() != QLatin1String("https");
            if (downgrade
                || (target.scheme() != QLatin1String("http")
                    && target.scheme() != QLatin1String("https")))
                throw fail({HttpClientError::Kind::Transport,
                    QCoreApplication::translate("HttpClient",
                        "The server redirected to an insecure address (%1); "
                        "the redirect was refused.")
                        .arg(target.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
                    {}});
            if (statusCode == 303
                || ((statusCode == 301 || statusCode == 302) && request.method == "POST")) {
                request.method = "GET";
                request.jsonBody.reset();
            }
            url = target;
            continue;
        }

        HttpResponse response = readResponse(reply.get());
        if (statusCode < 200 || statusCode > 299)
            throw fail({HttpClientError::Kind::BadStatus, {}, std::move(response)});
        for (auto &interceptor : interceptors_)
            interceptor->onResponse(response);
        co_return response;
    }
}
