#pragma once

#include "data/http/http_client.h"
#include "data/http/sign_in_renewal.h"
#include "data/json/json_write.h"

#include <QCoroTask>

// Authorised calls: every request carries the bearer token and asks for JSON.
class BaseAPI
{
public:
    explicit BaseAPI(HttpClient &client)
        : client_(client)
    { }

    // The process-wide instance on the shared client.
    static BaseAPI &instance();

    HttpClient &client() { return client_; }
    // Who is asked for a new token when a call answers 401; without one the
    // 401 ends the call like any other refusal.
    void setSignInRenewal(SignInRenewal *renewal) { renewal_ = renewal; }

    QCoro::Task<HttpResponse> getAll(
        const QString &token, const QueryParams &query, const QString &path);
    QCoro::Task<HttpResponse> create(
        const QString &token, const OrderedJson &body, const QString &path);
    QCoro::Task<HttpResponse> update(
        const QString &token, const OrderedJson &body, const QString &path);

private:
    QCoro::Task<HttpResponse> call(const HttpRequest &request, const QString &token);

    HttpClient &client_;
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
