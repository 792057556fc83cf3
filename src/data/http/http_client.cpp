/*
 * Sends a request, waits for the reply in a coroutine and sorts the outcome into an HttpResponse
 * or an HttpClientError. send() loops, one network reply per pass, and goes round again after a
 * redirect or when a proxy failure is judged worth repeating. Each pass arms two timers and an
 * AnswerReader on its reply; these end a call through abort() and leave a flag that send() checks
 * after waking. The sets of waiting replies let cancelReads() and the destructor reach calls in
 * progress, and alive_ tells a woken call whether the client still exists.
 */
#include "data/http/http_client.h"
#include "core/done_notifier.h"
#include "data/http/http_client_error.h"
#include "data/http/proxy_choice.h"
#include "data/http/proxy_failure.h"
#include "data/http/reason_phrases.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Parameters and case are dropped first: "Application/Problem+JSON; charset=utf-8" becomes
// "application/problem+json" and matches by its suffix. An empty header splits into one empty
// part, so first() is valid and the result is false.
bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "application/json" || mediaType.endsWith("+json");
}

// Other 3xx codes, such as 304, are not followed and end in send() as BadStatus.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors after which an HTTP status line was received and is worth reading.
bool carriesHttpAnswer(QNetworkReply::NetworkError error)
{
    // Qt reports a 404 or 500 as a network error although the answer arrived in full. The range
    // tests lean on the order of Qt's enum, where content errors and server errors each form one
    // block.
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied
            && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
}

// The pairs ("q", "a&b") and ("p", "1 2") give "q=a%26b&p=1%202". Even an empty pair adds "=", so
// the isEmpty() test is true just before the first one.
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
    // The flag is set before abort(), because the abort itself looks like any other cancelled
    // reply; the flag is what lets send() report a timeout.
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // start() on a running timer begins the interval anew, so a slow but steady transfer is not
    // cut off here; armDeadline() bounds that one.
    auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    timer->start();
}

// The body as it arrives, drained from the reply at once so the network
// layer never holds a second copy; a body over the limit ends the call.
class AnswerReader
{
public:
    AnswerReader(QNetworkReply *reply, qint64 maxBytes)
        : reply_(reply)
        , maxBytes_(maxBytes)
    {
        // Bounded, so what comes faster than it is drained waits in the
        // socket: unbounded, the network thread hands a chunked answer over
        // in batches of up to hundreds of megabytes, a second copy beside
        // the body.
        reply->setReadBufferSize(readBufferBytes);
        // The connections live as long as this reader, not as the reply,
        // which may still signal after the call has ended.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &alive_, [this] {
            // A declared length over the limit is refused when the headers come, before the body
            // is collected. An undeclared one is caught by the running count in drain().
            const QVariant declared = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > maxBytes_)
                refuse();
            else if (declared.isValid() && declared.toLongLong() > 0)
                // Room for the JSON parser's padding too: it then reads in place.
                body_.reserve(qsizetype(declared.toLongLong()) + 64);
        });
        QObject::connect(reply, &QIODevice::readyRead, &alive_, [this] { drain(); });
    }

    // send() asks this before it looks at the reply's error, since refuse() ends the reply with
    // abort() and would otherwise pass for a plain transport failure.
    bool tooLarge() const { return tooLarge_; }
    // Whether fewer bytes came than the answer declared. Only a plain body is
    // compared: a compressed one is counted after it is unpacked.
    bool endedEarly()
    {
        // Bytes still waiting in the reply must be counted too, or a complete answer could look
        // short. With 1000 declared and 600 collected the result is true; without a declared
        // length it is false.
        drain();
        const QVariant declared = reply_->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
        return declared.isValid() && (encoding.isEmpty() || encoding == "identity")
            && body_.size() < declared.toLongLong();
    }
    // Moves the body out, so endedEarly() has to be asked before this, not after.
    QByteArray take()
    {
        drain();
        return std::move(body_);
    }

private:
    static constexpr qint64 readBufferBytes = 4 << 20;

    void drain()
    {
        // refuse() has emptied the body, so without this check later data would start a new count
        // from zero.
        if (tooLarge_)
            return;
        const qint64 available = reply_->bytesAvailable();
        if (available <= 0)
            return;
        // The limit itself is allowed: a body of exactly maxBytes_ passes, one byte more is
        // refused.
        if (body_.size() + available > maxBytes_) {
            refuse();
            return;
        }
        const qsizetype start = body_.size();
        // Doubling keeps the number of copies low when no length was declared. With capacity 1000,
        // 900 bytes held and 200 available, 1164 are needed and 2000 are reserved. The 64 spare
        // bytes are the same padding room as above.
        if (body_.capacity() < start + qsizetype(available) + 64)
            body_.reserve(qMax(body_.capacity() * 2, start + qsizetype(available) + 64));
        // The array is grown first so read() can write straight into it, then cut to what was
        // really read. A failed read returns -1, which qMax turns into 0, leaving the body as it
        // was.
        body_.resize(start + qsizetype(available));
        const qint64 read = reply_->read(body_.data() + start, available);
        body_.resize(start + qsizetype(qMax<qint64>(0, read)));
    }

    void refuse()
    {
        // Set before abort(), so a drain() that follows from it returns at once.
        tooLarge_ = true;
        body_ = QByteArray();
        reply_->abort();
    }

    QNetworkReply *reply_;
    qint64 maxBytes_;
    QByteArray body_;
    bool tooLarge_ = false;
    // The context object of the connections. As the last member it is destroyed first, which
    // disconnects the lambdas before the body they use goes away.
    QObject alive_;
};

// Ends the call when it has lasted too long, whatever progress it makes.
void armDeadline(QNetworkReply *reply, std::chrono::milliseconds deadline, bool *timedOut)
{
    // With the reply as context, the timer does not fire once the reply is deleted. A deadline of
    // 0 ends the call at the next turn of the event loop.
    QTimer::singleShot(deadline, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
}

HttpResponse readResponse(QNetworkReply *reply, AnswerReader &reader)
{
    HttpResponse response;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // HTTP/2 sends no reason phrase, so the standard one for the code stands in.
    if (response.reasonPhrase.isEmpty())
        response.reasonPhrase = standardReasonPhrase(response.statusCode);
    response.rawBody = reader.take();
    response.jsonContent
        = isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    return response;
}

} // namespace

// Members are initialised in the order they are declared, so settings_ and proxyAuthentication_
// are ready when ProxyChoice receives them. setProxyFactory() then takes ownership of proxies_.
HttpClient::HttpClient(HttpClientSettings settings)
    : settings_(std::move(settings))
    , network_(std::make_unique<QNetworkAccessManager>())
    , proxies_(new ProxyChoice(settings_.proxy, proxyAuthentication_))
{
    network_->setProxyFactory(proxies_);
    // Qt must hand the 3xx answers over unfollowed, because send() applies its own rules to each
    // redirect.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_->setAutoDeleteReplies(false);
}

// The flag is cleared before the aborts. The waiting calls wake later, through their queued
// signal, and read it from their own shared copy, as the members are gone by then.
HttpClient::~HttpClient()
{
    *alive_ = false;
    // Calls still waiting end now, as aborted, rather than never.
    const QSet<QNetworkReply *> waiting = inFlight_;
    for (QNetworkReply *reply : waiting)
        reply->abort();
}

QNetworkProxy HttpClient::proxyFor(const QUrl &url) const
{
    return proxies_->proxyFor(url);
}

void HttpClient::cancelReads()
{
    const QSet<QNetworkReply *> waiting = inFlight_;
    for (QNetworkReply *reply : waiting) {
        if (writesInFlight_.contains(reply))
            continue;
        // Marked before the abort, so send() finds the reply here on waking and reports Cancelled
        // instead of a transport error.
        cancelled_.insert(reply);
        reply->abort();
    }
}

QUrl HttpClient::urlFor(const HttpRequest &request) const
{
    QUrl url = settings_.baseUrl;
    url.setPath(request.path);
    // encodeQuery() has already escaped the text, so StrictMode takes it as it stands and a "%26"
    // inside a value stays part of that value.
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
        // Compared without regard to case, as header names are. The other headers still go to the
        // other origin.
        if (!sameOrigin && name.compare("Authorization", Qt::CaseInsensitive) == 0)
            continue;
        networkRequest.setRawHeader(name, value);
    }
    if (request.jsonBody)
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
            QByteArrayLiteral("application/json; charset=utf-8"));
    if (url.scheme() == QLatin1String("https") && !settings_.extraCaCertificates.isEmpty()) {
        // Starts from the default configuration so the extra certificates add to the system's
        // rather than replace them.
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

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{

    // Built once, before the loop: a redirect replaces the whole address, and the original query
    // is not added to it again.
    QUrl url = urlFor(request);
    // The deadline covers the whole call, redirects included.
    auto began = std::chrono::steady_clock::now();
    int redirects = 0;
    int proxyRefusals = 0;
    for (;;) {
        // Chosen anew on each pass, as a redirect may lead to a host with another proxy and a
        // repeat may have new credentials.
        const QNetworkProxy proxy = proxies_->proxyFor(url);
        const bool viaProxy = proxy.type() != QNetworkProxy::NoProxy;
        const std::optional<ProxyCredentials> proxyCredentialsSent = proxy.user().isEmpty()
            ? std::nullopt
            : std::optional(ProxyCredentials {proxy.user(), proxy.password()});
        // Deleted later, never from inside its own finished signal.
        std::unique_ptr<QNetworkReply, DeleteLater> reply(
            start(request, networkRequest(request, url)));
        reply->setParent(nullptr); // owned here, not by the network manager
        inFlight_.insert(reply.get());
        if (request.isWrite())
            writesInFlight_.insert(reply.get());
        bool timedOut = false;
        armTransferTimeout(reply.get(), settings_.transferTimeout, &timedOut);
        // What earlier passes used is taken off: with a deadline of 300000 ms and 120000 ms spent,
        // this pass gets 180000. The maximum with 0 keeps the interval from going negative.
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - began);
        armDeadline(reply.get(), std::max(std::chrono::milliseconds(0), settings_.deadline - spent),
            &timedOut);
        AnswerReader reader(reply.get(), settings_.maxAnswerBytes);
        // The finished signal, rather than QCoro's compiled reply awaiter:
        // the same code on every platform, QCoro used header-only. Queued,
        // so an abort() (which finishes the reply at once) never resumes
        // this call inside whoever aborted it.
        if (!reply->isFinished()) {
            // Copied into the coroutine, because the member cannot be read after the client is
            // destroyed.
            const std::shared_ptr<const bool> alive = alive_;
            DoneNotifier finished;
            QObject::connect(reply.get(), &QNetworkReply::finished, &finished,
                &DoneNotifier::notify, Qt::QueuedConnection);
            auto waiting = qCoro(&finished, &DoneNotifier::done);
            co_await std::move(waiting);
            if (!*alive) // the client is gone: nothing of it may be touched
                throw HttpClientError {HttpClientError::Kind::Cancelled};
        }
        // Removed before any of the throws below, so callsInFlight() and writeInFlight() do not
        // count a call that has ended.
        inFlight_.remove(reply.get());
        writesInFlight_.remove(reply.get());

        // Cancelling, an oversized answer and a timeout all end in abort() and share one network
        // error. Their flags are therefore checked before the reply's own error is read.
        if (cancelled_.remove(reply.get()))
            throw HttpClientError {HttpClientError::Kind::Cancelled, {}, {}};
        if (reader.tooLarge())
            throw HttpClientError {HttpClientError::Kind::Transport,
                QCoreApplication::translate("HttpClient", "The server's answer is too large."), {}};
        if (timedOut || reply->error() == QNetworkReply::TimeoutError) {
            HttpClientError error(HttpClientError::Kind::ConnectionTimeout);
            error.neverSent = neverReachedServer(reply->error());
            throw error;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Both tests are needed: a reply can have a status and still break off during the body,
        // which the error code shows.
        const bool unanswered = !status.isValid() || !carriesHttpAnswer(reply->error());
        if (viaProxy && unanswered) {
            const std::shared_ptr<const bool> alive = alive_;
            const auto askedAt = std::chrono::steady_clock::now();
            auto judging = judgeProxyFailure(&proxyAuthentication_, alive,
                {reply->error(), proxy, url, proxyCredentialsSent}, proxyRefusals);
            const ProxyFailure failure = co_await std::move(judging);
            // The tally runs across passes and goes into the next judging.
            proxyRefusals += failure.credentialsRefused;
            if (!*alive)
                throw HttpClientError {HttpClientError::Kind::Cancelled};
            // The time a person takes to answer is not the server's.
            began += std::chrono::steady_clock::now() - askedAt;
            if (failure.repeat)
                continue;
            // An empty text means there is nothing to say about the proxy, and the general
            // transport error below is used.
            if (!failure.text.isEmpty()) {
                HttpClientError error(HttpClientError::Kind::Transport, failure.text);
                error.neverSent = failure.neverSent;
                throw error;
            }
        }
        if (unanswered) {
            HttpClientError error(HttpClientError::Kind::Transport, reply->errorString());
            error.neverSent = neverReachedServer(reply->error());
            throw error;
        }

        const int statusCode = status.toInt();
        if (isRedirect(statusCode) && reply->hasRawHeader("Location")) {
            // With maxRedirects at 5 the fifth redirect is still followed (4 >= 5 is false) and
            // the sixth ends the call.
            if (redirects++ >= settings_.maxRedirects)
                throw HttpClientError {HttpClientError::Kind::Transport,
                    QCoreApplication::translate(
                        "HttpClient", "The server redirected too many times."),
                    {}};
            // Location may be relative: "/api/b" is resolved against the address just called.
            const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            // Going from http to https is allowed; the reverse, and schemes other than these two,
            // are refused.
            const bool downgrade = url.scheme() == QLatin1String("https")
                && target.scheme() != QLatin1String("https");
            if (downgrade
                || (target.scheme() != QLatin1String("http")
                    && target.scheme() != QLatin1String("https")))
                throw HttpClientError {HttpClientError::Kind::Transport,
                    QCoreApplication::translate("HttpClient",
                        "The server redirected to an insecure address (%1); "
                        "the redirect was refused.")
                        .arg(target.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
                    {}};
            // 303 asks for a GET in place of the former method, and 301 and 302 do so for POST.
            // 307 and 308 repeat method and body, as does a PUT answered with 301.
            if (statusCode == 303
                || ((statusCode == 301 || statusCode == 302) && request.method == "POST")) {
                request.method = "GET";
                request.jsonBody.reset();
            }
            url = target;
            continue;
        }

        // A connection closed part-way can end a reply without an error; an
        // answer shorter than it declared is broken, never a success.
        if (request.method != "HEAD" && reader.endedEarly())
            throw HttpClientError {HttpClientError::Kind::Transport,
                QCoreApplication::translate(
                    "HttpClient", "The connection closed before the whole answer arrived."),
                {}};
        HttpResponse response = readResponse(reply.get(), reader);
        if (statusCode < 200 || statusCode > 299) {
            // Recorded because a refusal by another origin, such as a 401, may come from the
            // missing token rather than from a bad one.
            const bool tokenWithheld = !isConfiguredOrigin(url)
                && std::any_of(request.headers.cbegin(), request.headers.cend(), [](const auto &h) {
                       return h.first.compare("Authorization", Qt::CaseInsensitive) == 0;
                   });
            HttpClientError error(HttpClientError::Kind::BadStatus, {}, std::move(response));
            if (tokenWithheld)
                error.tokenWithheldAt = url;
            throw error;
        }
        co_return response;
    }
}
