/*
 * Reads the body of an answer as JSON and puts its failures into words. Reading goes through
 * readObject(), which checks the content type, runs the parse and sends a syntax error to
 * failNotJson(). checkObject() is called from inside that reading and refuses a root that is not
 * an object.
 */
#include "data/http/http_response.h"
#include "core/json/json_reader.h"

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
    // Other parse errors are left to the general words of failNotJson().
    const simdjson::error_code error = jsonWellFormedError(body);
    if (error != simdjson::NUMBER_ERROR && error != simdjson::NUMBER_OUT_OF_RANGE)
        return std::nullopt;
    static const QRegularExpression keyedNumber(
        QStringLiteral(R"re("((?:[^"\\]|\\.)*)"\s*:\s*(-?[0-9][0-9.eE+-]*))re"));
    const QString text = QString::fromUtf8(body);
    // Stops at the first keyed number that does not fit a finite double: {"total": 1e999} names
    // "total". In {"a": [1e999]} no key stands right before the number, so the text without a name
    // is used.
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

// The answer that says something: its "message" when that is a text.
struct MessageAnswer
{
    std::optional<QString> message;
};

} // namespace

void HttpResponse::readObject(JsonText &&text, const std::function<void(JsonText &)> &reading) const
{
    // The content type decides first: a body labelled otherwise fails even if its bytes are JSON.
    if (!jsonContent)
        failNotJson(text.bytes());
    // Just the syntax error is reworded; other exceptions from the reading reach the caller as
    // thrown.
    try {
        reading(text);
    } catch (const JsonSyntaxError &) {
        failNotJson(text.bytes());
    }
}

void HttpResponse::checkObject(JsonValue &root)
{
    if (!root.isObject())
        failNotObject(root.describe());
}

bool HttpResponse::isJson() const
{
    return jsonContent && JsonText::isWellFormed(rawBody);
}

void HttpResponse::failNotJson(const QByteArray &body)
{
    // An empty body holds no number to name, so it goes straight to "not JSON".
    if (!body.isEmpty())
        if (const std::optional<QString> why = numberTooLarge(body))
            throw JsonReadError(*why);
    failNotObject("not JSON");
}

void HttpResponse::failNotObject(const char *actual)
{
    throw JsonReadError(QCoreApplication::translate("HttpResponse",
        "The server's answer is malformed: it should be a JSON "
        "object, but it is %1.")
                            .arg(QLatin1String(actual)));
}

QString HttpResponse::messageText() const
{
    static constexpr JsonFieldRule<MessageAnswer> rules[] = {
        {"message",
            [](MessageAnswer &answer, JsonField &message) {
                answer.message = message.present(message.optionalString());
            },
            true},
    };
    static constexpr JsonRecordReader reader("server's answer", rules);
    return *readJson([](JsonValue root) { return reader.read(root); }).message;
}

std::optional<QString> HttpResponse::optionalMessageText() const
{
    static constexpr JsonFieldRule<MessageAnswer> rules[] = {
        {"message",
            [](MessageAnswer &answer, JsonField &message) {
                // {"message": 5} is passed over instead of failing, so the result is empty and the
                // caller can use other words.
                if (message.isString())
                    answer.message = message.optionalString();
                else
                    message.skip();
            }},
    };
    static constexpr JsonRecordReader reader("server's answer", rules);
    if (!jsonContent)
        return std::nullopt;
    try {
        return readJson([](JsonValue root) { return reader.read(root); }).message;
    } catch (const JsonReadError &) {
        // A malformed body counts as having no message, which keeps the original failure in view.
        return std::nullopt;
    }
}
