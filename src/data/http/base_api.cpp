#include "data/http/base_api.h"
#include "data/http/api_exception.h"
#include "data/http/custom_throw_error.h"
#include "data/http/http_client_settings.h"
#include "data/storage/local_storage_repo.h"

#include <QCoreApplication>

namespace {

QCoro::Task<HttpResponse> sendMappingErrors(HttpClient &client, HttpRequest request)
{
    try {
        auto sending = client.send(request);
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
    static BaseAPI *api = new BaseAPI(HttpClientSettings::sharedClient(),
        [] { return LocalStorageRepo::instance().tokenText(); });
    return *api;
}

QCoro::Task<HttpResponse> BaseAPI::call(HttpRequest request)
{
    QString token = token_ ? token_() : QStringLiteral("null");
    for (bool repeated = false;; repeated = true) {
        request.headers
            = {{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"}};
        std::optional<HttpClientError> failure;
        try {
            auto sending = client_.send(request);
            co_return co_await std::move(sending);
        } catch (const HttpClientError &error) {
            failure = error;
        }
        const bool signInExpired = failure->kind == HttpClientError::Kind::BadStatus
            && failure->response && failure->response->statusCode == 401;
        if (!signInExpired || repeated || !renewal_)
            CustomThrowError::throwError(*failure);
        // The user signs in again and the call is repeated once, so nothing
        // on screen is lost to an expired sign-in.
        auto renewing = renewal_->renewedToken();
        const std::optional<QString> renewed = co_await std::move(renewing);
        if (!renewed)
            throw CallCancelled(
                QCoreApplication::translate("BaseAPI", "The call ended: you signed out."));
        token = *renewed;
    }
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
    return sendMappingErrors(client_, request);
}
