#pragma once

#include "data/http/base_api.h"

#include <QCoroTask>

// Calls made as BaseAPI makes them, each carrying the token the test names:
// for tests that act as several users at once or send a token on purpose.
class TokenAPI
{
public:
    explicit TokenAPI(HttpClient &client)
        : client_(client)
    { }

    QCoro::Task<HttpResponse> getAll(QString token, QueryParams query, QString path)
    {
        BaseAPI api(client_, [token] { return token; });
        co_return co_await api.getAll(query, path);
    }
    QCoro::Task<HttpResponse> create(QString token, OrderedJson body, QString path)
    {
        BaseAPI api(client_, [token] { return token; });
        co_return co_await api.create(body, path);
    }
    QCoro::Task<HttpResponse> update(QString token, OrderedJson body, QString path)
    {
        BaseAPI api(client_, [token] { return token; });
        co_return co_await api.update(body, path);
    }

private:
    HttpClient &client_;
};
