/*
 * Turns a client failure into a text and throws it as the exception that callers catch. Both
 * functions branch on the error's kind, and messageFor() supplies the words for either exception
 * type.
 */
#include "data/http/custom_throw_error.h"
#include "data/http/api_exception.h"

#include <QCoreApplication>

namespace {

QString statusLine(const HttpResponse &response)
{
    // A 404 with "Not Found" reads "Error Code 404: Not Found".
    return QCoreApplication::translate("CustomThrowError", "Error Code %1: %2")
        .arg(response.statusCode)
        .arg(response.reasonPhrase);
}

} // namespace

QString CustomThrowError::messageFor(const HttpClientError &error)
{
    switch (error.kind) {
    case HttpClientError::Kind::ConnectionTimeout:
        return QCoreApplication::translate("CustomThrowError", "Connection timed out");
    case HttpClientError::Kind::Transport:
        return error.cause;
    case HttpClientError::Kind::Cancelled:
        return QCoreApplication::translate("CustomThrowError", "The call was cancelled.");
    case HttpClientError::Kind::BadStatus:
        break;
    }
    // Just BadStatus gets this far, and it must carry a response, since the optional is
    // dereferenced unchecked.
    const HttpResponse &response = *error.response;
    // A JSON error without a text "message" still needs words for people.
    return response.optionalMessageText().value_or(statusLine(response));
}

void CustomThrowError::throwError(const HttpClientError &error)
{
    if (error.kind == HttpClientError::Kind::Cancelled)
        throw CallCancelled(messageFor(error));
    throw ApiException(messageFor(error));
}
