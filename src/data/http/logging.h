#pragma once

#include "data/http/http_client_error.h"
#include "data/http/http_request.h"
#include "data/http/http_response.h"

// A stage that sees every request, answer and failure of the HTTP client.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;
    virtual void onRequest(HttpRequest &) { }
    virtual void onResponse(HttpResponse &) { }
    virtual void onError(HttpClientError &) { }
};

// Installed on the shared client. It passes everything on unchanged and
// records nothing: requests carry passwords and tokens.
class Logging final : public HttpInterceptor
{ };
