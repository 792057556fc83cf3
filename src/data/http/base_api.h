#pragma once

#include "core/json/json_write.h"
#include "data/http/http_client.h"
#include "data/http/sign_in_renewal.h"

#include <QCoroTask>
#include <functional>

// Authorised calls: every request carries the bearer token and asks for JSON.
// This is the one place the Authorization header is made.
class BaseAPI
{
public:
    // The text sent after "Bearer ", read afresh for every call.
    using TokenSource = std::function<QString()>;

    // Without a source every call carries "Bearer null", as a signed-out client does.
    explicit BaseAPI(HttpClient &client, TokenSource token = {});

    // The process-wide instance on the shared client.
    static BaseAPI &instance();

    HttpClient &client() { return client_; }
    // Who is asked for a new token when a call answers 401; without one the
    // 401 ends the call like any other refusal.
    void setSignInRenewal(SignInRenewal *renewal) { renewal_ = renewal; }

    QCoro::Task<HttpResponse> getAll(const QueryParams &query, const QString &path);
    QCoro::Task<HttpResponse> create(const OrderedJson &body, const QString &path);
    QCoro::Task<HttpResponse> update(const OrderedJson &body, const QString &path);

private:
    QCoro::Task<HttpResponse> call(HttpRequest request);
    QString currentToken() const;
    [[noreturn]] static void throwFailure(const HttpRequest &request, const HttpClientError &error);

    HttpClient &client_;
    TokenSource token_;
    SignInRenewal *renewal_ = nullptr;
};

struct Credentials
{
    QString username;
    QString password;
};

// The sign-in call: no token, no accept header.
class LoginAPI
{
public:
    explicit LoginAPI(HttpClient &client)
        : client_(client)
    { }

    static LoginAPI &instance();

    QCoro::Task<HttpResponse> login(const Credentials &credentials);

private:
    HttpClient &client_;
};
