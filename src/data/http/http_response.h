#pragma once

#include "core/json/json_document.h"

#include <QByteArray>
#include <QString>
#include <memory>

// A received answer: status line and body. A body with a JSON content type
// that parses is kept decoded; any other body stays text.
struct HttpResponse
{
    int statusCode = 0;
    QString reasonPhrase;
    QByteArray rawBody; // the body as received, unless it was parsed into `json`
    std::shared_ptr<const JsonDocument> json;

    bool isJson() const { return json != nullptr; }
    // The decoded body as an object; throws JsonReadError when it is not one.
    simdjson::dom::object jsonObject() const;
    // The text under "message"; throws JsonReadError when there is none.
    QString messageText() const;
};
