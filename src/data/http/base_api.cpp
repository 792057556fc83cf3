/*
 * Sends the program's HTTP calls and turns client errors into the exceptions callers handle.
 * getAll, create and update build a request and pass it to call, which adds the bearer token and
 * sends it. On a 401, call first tries a token that changed in the store, then asks once for a
 * renewed sign-in, and repeats the request. Signing in goes through sendMappingErrors instead, so
 * a refused password does not start a renewal.
 */
#include "data/http/base_api.h"
#include "data/http/api_exception.h"
#include "data/http/custom_throw_error.h"
#include "data/http/http_client_settings.h"
#include "data/storage/local_storage_repo.h"

#include <QCoreApplication>

namespace {

// The request is taken by value because login returns this task while its own local request is
// about to end; the copy lives in the coroutine's frame.
QCoro::Task<HttpResponse> sendMappingErrors(HttpClient *client, HttpRequest request)
{
    try {
        auto sending = client->send(request);
        co_return co_await std::move(sending);
    } catch (const HttpClientError &error) {
        CustomThrowError::throwError(error);
    }
}

} // namespace

BaseAPI::BaseAPI(HttpClient &client, TokenSource token)
    : client_(client)
    , token_(std::move(token))
{ }

BaseAPI &BaseAPI::instance()
{
    // Made once and never deleted. The token is read from the store through the lambda at each
    // use, so a later sign-in is picked up.
    static BaseAPI *api = new BaseAPI(HttpClientSettings::sharedClient(),
        [] { return LocalStorageRepo::instance().tokenText(); });
    return *api;
}

QString BaseAPI::currentToken() const
{
    // Without a token source the header reads "Bearer null".
    return token_ ? token_() : QStringLiteral("null");
}

QCoro::Task<HttpResponse> BaseAPI::call(HttpRequest request)
{
    QString token = currentToken();
    bool askedUser = false;
    // Bounded: a token that changes under every attempt must not loop forever.
    for (int attempt = 0;; ++attempt) {
        // Set again on each pass, since the token may have changed; this replaces whatever headers
        // the request came with.
        request.headers
            = {{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"}};
        // The error is copied out because co_await is not allowed inside a catch handler, and the
        // renewal below has to wait.
        std::optional<HttpClientError> failure;
        try {
            auto sending = client_.send(request);
            co_return co_await std::move(sending);
        } catch (const HttpClientError &error) {
            failure = error;
        }
        const bool signInRefused = failure->kind == HttpClientError::Kind::BadStatus
            && failure->response && failure->response->statusCode == 401;
        // Attempts count from 0, so a request is sent at most four times: a 401 at attempt 3 is
        // thrown.
        if (!signInRefused || attempt >= 3)
            throwFailure(request, *failure);
        if (!failure->tokenWithheldAt.isEmpty())
            // The refusal came from a server the token was never sent to:
            // a new password would not change its answer.
            throw ApiException(
                QCoreApplication::translate("BaseAPI",
                    "The server redirected the call to %1, another server, which was not sent "
                    "the sign-in and refused the call (Error Code 401). Ask the server's "
                    "administrator about the redirect.")
                    .arg(failure->tokenWithheldAt.toDisplayString(
                        QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery)));
        // Signed in again meanwhile (another call asked first): the newer
        // token, without asking again.
        const QString stored = currentToken();
        // For example, two calls go out with token A and both get 401. The first renews it to B;
        // the second finds B stored and repeats with it, without a second prompt.
        if (!askedUser && stored != token) {
            token = stored;
            continue;
        }
        // A 401 that follows a renewal ends the call here, so the user is asked at most once per
        // call.
        if (askedUser || !renewal_)
            throwFailure(request, *failure);
        // The user signs in again and the call is repeated, so nothing on
        // screen is lost to an expired sign-in.
        askedUser = true;
        auto renewing = renewal_->renewedToken();
        const SignInRenewalOutcome outcome = co_await std::move(renewing);
        // Only a renewed sign-in goes round the loop again; the other outcomes leave by exceptions
        // of their own, so screens can tell them from server failures.
        switch (outcome.kind) {
        case SignInRenewalOutcome::Kind::renewed:
            token = outcome.token;
            break;
        case SignInRenewalOutcome::Kind::notNow:
            throw NotSignedIn(QCoreApplication::translate(
                "BaseAPI", "Not signed in: the server refused the call until you sign in again."));
        case SignInRenewalOutcome::Kind::signedOut:
            throw CallCancelled(
                QCoreApplication::translate("BaseAPI", "The call ended: you signed out."));
        }
    }
}

void BaseAPI::throwFailure(const HttpRequest &request, const HttpClientError &error)
{
    const bool unanswered = error.kind == HttpClientError::Kind::ConnectionTimeout
        || error.kind == HttpClientError::Kind::Transport;
    // A POST that times out after it may have been sent becomes WriteOutcomeUnknown. A GET that
    // times out, or a POST answered with an error status, takes the ordinary path below.
    if (request.isWrite() && unanswered && !error.neverSent)
        throw WriteOutcomeUnknown(CustomThrowError::messageFor(error));
    CustomThrowError::throwError(error);
}

QCoro::Task<HttpResponse> BaseAPI::getAll(const QueryParams &query, const QString &path)
{
    return call(HttpRequest {"GET", path, query, std::nullopt, {}});
}

QCoro::Task<HttpResponse> BaseAPI::create(const OrderedJson &body, const QString &path)
{
    return call(HttpRequest {"POST", path, {}, QByteArray::fromStdString(body.dump()), {}});
}

QCoro::Task<HttpResponse> BaseAPI::update(const OrderedJson &body, const QString &path)
{
    return call(HttpRequest {"PUT", path, {}, QByteArray::fromStdString(body.dump()), {}});
}

LoginAPI &LoginAPI::instance()
{
    static LoginAPI *api = new LoginAPI(HttpClientSettings::sharedClient());
    return *api;
}

QCoro::Task<HttpResponse> LoginAPI::login(const Credentials &credentials)
{
    HttpRequest request {"GET", QStringLiteral("/api/auth/login"),
        {{QStringLiteral("username"), credentials.username},
            {QStringLiteral("password"), credentials.password}},
        std::nullopt, {}};
    return sendMappingErrors(&client_, request);
}
