/*
 * Reads typed fields out of one JSON object and throws a JsonReadError that names the object, the
 * key and the type found. Each optional getter looks the key up, checks the type and only then
 * takes the value; the required getters pass that result on to present. An absent key and a null
 * are the same to all of them, but a value of the wrong type throws even from an optional getter.
 */
#include "data/json/json_object_reader.h"

// The texts carry their article because they end the sentence "but it is ...".
const char *describeJsonType(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        return "an array";
    case simdjson::dom::element_type::OBJECT:
        return "an object";
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
        return "an integer";
    case simdjson::dom::element_type::DOUBLE:
        return "a decimal number";
    case simdjson::dom::element_type::STRING:
        return "a string";
    case simdjson::dom::element_type::BOOL:
        return "a boolean";
    case simdjson::dom::element_type::NULL_VALUE:
        return "null";
    }
    return "an unknown value";
}

JsonObjectReader::JsonObjectReader(simdjson::dom::element element, const char *what)
    : what_(what)
{
    if (!element.is_object())
        throw JsonReadError(
            QCoreApplication::translate(
                "JsonObjectReader", "The %1 is malformed: it should be an object, but it is %2.")
                .arg(QLatin1String(what), QLatin1String(describeJsonType(element))));
    // value_unsafe does not check for an error itself; the test above makes it valid. The getters
    // below rely on their type checks in the same way.
    object_ = element.get_object().value_unsafe();
}

void JsonObjectReader::fail(
    std::string_view key, const char *expected, simdjson::dom::element actual) const
{
    // For an object called "order" this reads: The order is malformed: "id" should be an integer,
    // but it is a string. All values go into one arg() call, so a "%1" inside a key is not
    // replaced in its turn.
    throw JsonReadError(QCoreApplication::translate(
        "JsonObjectReader", "The %1 is malformed: \"%2\" should be %3, but it is %4.")
                            .arg(QLatin1String(what_), toQString(key), QLatin1String(expected),
                                QLatin1String(describeJsonType(actual))));
}

void JsonObjectReader::failMissing(std::string_view key) const
{
    throw JsonReadError(
        QCoreApplication::translate("JsonObjectReader", "The %1 is malformed: \"%2\" is missing.")
            .arg(QLatin1String(what_), toQString(key)));
}

std::optional<simdjson::dom::element> JsonObjectReader::lookup(std::string_view key) const
{
    simdjson::dom::element element;
    // Both {} and {"id": null} give nullopt for "id". When a key occurs twice, at_key returns the
    // first one.
    if (object_.at_key(key).get(element) != simdjson::SUCCESS || element.is_null())
        return std::nullopt;
    return element;
}

std::optional<qint64> JsonObjectReader::optionalInt(std::string_view key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    // simdjson uses INT64 for whatever fits a signed 64-bit integer and UINT64 only above that:
    // 9223372036854775807 passes, 9223372036854775808 is refused. The second wording is needed
    // because the message would otherwise say that an integer should be an integer. A value
    // written as 5.0 is a decimal number and is refused too.
    if (element->type() != simdjson::dom::element_type::INT64)
        fail(key, element->is_uint64() ? "an integer of at most 64 bits" : "an integer", *element);
    return element->get_int64().value_unsafe();
}

qint64 JsonObjectReader::requiredInt(std::string_view key) const
{
    return present(optionalInt(key), key);
}

std::optional<double> JsonObjectReader::optionalDouble(std::string_view key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    // Integers are accepted as well, so 3 is read as 3.0. Above 2^53 the conversion may round:
    // 9007199254740993 becomes 9007199254740992.
    if (!element->is_number())
        fail(key, "a number", *element);
    return element->get_double().value_unsafe();
}

double JsonObjectReader::requiredDouble(std::string_view key) const
{
    return present(optionalDouble(key), key);
}

std::optional<QString> JsonObjectReader::optionalString(std::string_view key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    if (!element->is_string())
        fail(key, "a string", *element);
    // An empty string is a value like any other and does not come back as nullopt.
    return toQString(element->get_string().value_unsafe());
}

QString JsonObjectReader::requiredString(std::string_view key) const
{
    return present(optionalString(key), key);
}

std::optional<bool> JsonObjectReader::optionalBool(std::string_view key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    // There is no conversion: 0, 1 and "true" are refused.
    if (!element->is_bool())
        fail(key, "true or false", *element);
    return element->get_bool().value_unsafe();
}

bool JsonObjectReader::requiredBool(std::string_view key) const
{
    return present(optionalBool(key), key);
}

std::optional<DateTime> JsonObjectReader::optionalDateTime(std::string_view key) const
{
    // Goes through the string getter, so a number under this key is reported as not being a string
    // before any date is parsed.
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    auto value = DateTime::parseIso8601(*text);
    // Returning nullopt here would make an unreadable date look like an absent one. The message
    // quotes at most 64 characters, so a long value cannot swell it.
    if (!value)
        throw JsonReadError(QCoreApplication::translate("JsonObjectReader",
            "The %1 is malformed: \"%2\" should be an ISO-8601 "
            "date-time, but it is \"%3\".")
                                .arg(QLatin1String(what_), toQString(key), text->left(64)));
    return value;
}

DateTime JsonObjectReader::requiredDateTime(std::string_view key) const
{
    return present(optionalDateTime(key), key);
}

std::optional<simdjson::dom::array> JsonObjectReader::optionalArray(std::string_view key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    if (!element->is_array())
        fail(key, "an array", *element);
    // The array is a view into the parsed document and must not be used after the document is
    // gone.
    return element->get_array().value_unsafe();
}

// Returns the element and not a simdjson object, because that is what the constructor of a nested
// JsonObjectReader takes. Like the array, it is valid only as long as the document.
std::optional<simdjson::dom::element> JsonObjectReader::optionalObject(std::string_view key) const
{
    const auto element = lookup(key);
    // An absent key skips the type check and is returned as nullopt.
    if (element && !element->is_object())
        fail(key, "an object", *element);
    return element;
}

simdjson::dom::element JsonObjectReader::requiredObject(std::string_view key) const
{
    return present(optionalObject(key), key);
}
