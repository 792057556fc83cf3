#pragma once

#include "data/http/http_client_error.h"

// Turns a failure of the HTTP client into the ApiException people see.
class CustomThrowError
{
public:
    [[noreturn]] static void throwError(const HttpClientError &error);
    static QString messageFor(const HttpClientError &error);
};
