#pragma once

#include "data/http/http_response.h"

#include <QString>
#include <optional>

// A failure as the HTTP client reports it, before it is turned into the
// message people see.
struct HttpClientError
{
    enum class Kind { ConnectionTimeout, Transport, BadStatus, Cancelled };

    Kind kind;
    QString cause; // the transport's own text, if any
    std::optional<HttpResponse> response; // set for BadStatus
};
