#include "data/http/http_response.h"
#include "core/json/json_object_reader.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <simdjson.h>

namespace {

// Why a body that should be JSON could not be read, when a number too large
// for a double is the cause: names the field holding it.
std::optional<QString> numberTooLarge(const QByteArray &body)
{
    simdjson::dom::parser parser;
    const simdjson::error_code error = parser.parse(body.constData(), size_t(body.size())).error();
    if (error != simdjson::NUMBER_ERROR && error != simdjson::NUMBER_OUT_OF_RANGE)
        return std::nullopt;
    static const QRegularExpression keyedNumber(
        QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*:\s*(-?[0-9][0-9.eE+-]*))re"));
    const QString text = QString::fromUtf8(body);
    for (auto it = keyedNumber.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::string number = match.captured(2).toStdString();
        double value = 0;
        const auto [end, status]
            = std::from_chars(number.data(), number.data() + number.size(), value);
        if (status == std::errc::result_out_of_range || !std::isfinite(value))
            return QCoreApplication::translate("HttpResponse",
                "The server's answer is malformed: the number in \"%1\" is too large to read.")
                .arg(match.captured(1).left(64));
    }
    return QCoreApplication::translate(
        "HttpResponse", "The server's answer is malformed: it holds a number too large to read.");
}

} // namespace

simdjson::dom::object HttpResponse::jsonObject() const
{
    if (!json && !rawBody.isEmpty())
        if (const std::optional<QString> why = numberTooLarge(rawBody))
            throw JsonReadError(*why);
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
