#pragma once

#include "data/http/http_response.h"

#include <QString>
#include <QUrl>
#include <optional>

// A failure as the HTTP client reports it, before it is turned into the
// message people see.
struct HttpClientError
{
    enum class Kind { ConnectionTimeout, Transport, BadStatus, Cancelled };

    HttpClientError(Kind kind, QString cause = {}, std::optional<HttpResponse> response = {})
        : kind(kind)
        , cause(std::move(cause))
        , response(std::move(response))
    { }

    Kind kind;
    QString cause; // the transport's own text, if any
    std::optional<HttpResponse> response; // set for BadStatus
    // Set when the request surely never reached the server (refused, no such
    // host, TLS refused): a write that failed so was certainly not recorded.
    bool neverSent = false;
    // Where a redirect took the call to another server, which was not sent
    // the Authorization header; empty when the call stayed at home.
    QUrl tokenWithheldAt;
};
