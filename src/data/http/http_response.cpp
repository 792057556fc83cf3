#include "data/http/http_response.h"
#include "data/json/json_object_reader.h"

#include <QCoreApplication>

simdjson::dom::object HttpResponse::jsonObject() const
{
    if (!json || !json->root().is_object())
        throw JsonReadError(QCoreApplication::translate("HttpResponse",
            "The server's answer is malformed: it should be a JSON "
            "object, but it is %1.")
                                .arg(json ? QLatin1String(describeJsonType(json->root()))
                                          : QLatin1String("not JSON")));
    return json->root().get_object().value_unsafe();
}

QString HttpResponse::messageText() const
{
    jsonObject();
    return JsonObjectReader(json->root(), "server's answer").requiredString("message");
}
