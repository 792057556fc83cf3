/*
 * Turns one parsed JSON object into typed values, or into a JsonReadError that says what was
 * wrong. The constructor lists the object's fields once; each typed read then finds its field
 * through lookup, checks the JSON type and takes the value, and the required readers turn an empty
 * result into a "missing" error. Keys, strings and elements are views into the parsed document, so
 * it must outlive the reader and the views it hands out. Reads move a shared cursor although they
 * are const, so one reader must not serve two threads at once.
 */
#include "core/json/json_object_reader.h"
#include "core/json/short_bytes.h"
#include "core/short_text_hash.h"

#include <algorithm>
#include <cstring>

const char *describeJsonType(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        return "an array";
    case simdjson::dom::element_type::OBJECT:
        return "an object";
    // simdjson uses UINT64 only for integers above the signed 64-bit range, so both kinds get the
    // same word.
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
    // This must come first: value_unsafe below skips the error check. `what` is kept as a bare
    // pointer, so its text has to outlive the reader.
    if (!element.is_object())
        throw JsonReadError(
            QCoreApplication::translate(
                "JsonObjectReader", "The %1 is malformed: it should be an object, but it is %2.")
                .arg(QLatin1String(what), QLatin1String(describeJsonType(element))));
    const simdjson::dom::object object = element.get_object().value_unsafe();
    // A 128-bit filter of the keys seen so far, kept in two registers, finds
    // repeated keys cheaply; only a filter hit is checked against the earlier
    // fields.
    quint64 seenLow = 0;
    quint64 seenHigh = 0;
    for (const simdjson::dom::key_value_pair field : object) {
        // The prefix must pack bytes as JsonKey::pack does, or no lookup would match.
        const quint64 prefix = keyPrefix(field.key);
        if (!hasRepeatedKeys_) {
            // The top six bits of the hash pick one of 64 bits and the next one picks the word.
            // Equal keys have equal prefix and length, so they land on the same bit and a repeat
            // cannot slip past. Different keys may share a bit, which costs only one exact search.
            const quint64 hash = (prefix ^ field.key.size()) * 0x9E3779B97F4A7C15ull;
            const quint64 mask = quint64(1) << (hash >> 58);
            const bool high = (hash >> 57) & 1;
            if (((high ? seenHigh : seenLow) & mask)
                && indexOf(prefix, field.key, 0, fields_.size()) >= 0)
                hasRepeatedKeys_ = true;
            if (high)
                seenHigh |= mask;
            else
                seenLow |= mask;
        }
        // Added after the check, so that a field is not found as its own repeat. Repeated fields
        // are kept too.
        fields_.append({prefix, field.key, field.value});
    }
}

// Prefix and length settle keys of up to eight bytes; the length is needed because short prefixes
// are zero-padded. For a longer key only the tail is compared: for "created_at" that is "at".
inline bool JsonObjectReader::sameKey(const Field &field, quint64 prefix, std::string_view key)
{
    constexpr size_t prefixSize = sizeof prefix;
    return field.prefix == prefix && field.key.size() == key.size()
        && (key.size() <= prefixSize
            || equalBytes(field.key.substr(prefixSize), key.substr(prefixSize)));
}

// Searches from `from` up to but not including `to`, and gives -1 when nothing matches or the
// range is empty.
qsizetype JsonObjectReader::indexOf(
    quint64 prefix, std::string_view key, qsizetype from, qsizetype to) const
{
    for (qsizetype i = from; i < to; ++i)
        if (sameKey(fields_[i], prefix, key))
            return i;
    return -1;
}

// One arg call fills all the places in a single pass, so a "%1" inside a key is left as it stands.
void JsonObjectReader::fail(
    std::string_view key, const char *expected, simdjson::dom::element actual) const
{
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

std::optional<simdjson::dom::element> JsonObjectReader::lookup(const JsonKey &key) const
{
    const quint64 prefix = key.prefix();
    const std::string_view text = key.text();
    qsizetype found;
    // The cursor is not used here: a search starting from it could land on a later field with the
    // same key.
    if (hasRepeatedKeys_) {
        // The first field with the key counts, as in a search of the document.
        found = indexOf(prefix, text, 0, fields_.size());
    } else if (nextField_ < fields_.size() && sameKey(fields_[nextField_], prefix, text)) {
        // Keys are unique, and records are mostly read in the order the
        // server writes them: the field after the last one found is checked
        // first, then the search goes on from there.
        found = nextField_++;
    } else {
        // With three fields read in order the cursor stands at 3. Reading the first again finds
        // nothing from 3 on, then finds index 0 in the second search and sets the cursor to 1.
        found = indexOf(prefix, text, nextField_, fields_.size());
        if (found < 0)
            found = indexOf(prefix, text, 0, nextField_);
        // A miss leaves the cursor alone, so an absent optional key does not lose the place in the
        // record.
        if (found >= 0)
            nextField_ = found + 1;
    }
    if (found < 0 || fields_[found].value.is_null())
        return std::nullopt;
    return fields_[found].value;
}

std::optional<qint64> JsonObjectReader::optionalInt(const JsonKey &key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    // 9223372036854775807 is the largest value accepted; one more is typed UINT64 and refused with
    // its own wording. 5.0 is a decimal number and is refused too.
    if (element->type() != simdjson::dom::element_type::INT64)
        fail(key.text(), element->is_uint64() ? "an integer of at most 64 bits" : "an integer",
            *element);
    return element->get_int64().value_unsafe();
}

// A null is reported as missing, since lookup has already made it the same as an absent key.
qint64 JsonObjectReader::requiredInt(const JsonKey &key) const
{
    return present(optionalInt(key), key);
}

std::optional<double> JsonObjectReader::optionalDouble(const JsonKey &key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    if (!element->is_number())
        fail(key.text(), "a number", *element);
    // Integers are converted, so 5 gives 5.0; beyond 2^53 they may be rounded, as 9007199254740993
    // becomes 9007199254740992.
    return element->get_double().value_unsafe();
}

double JsonObjectReader::requiredDouble(const JsonKey &key) const
{
    return present(optionalDouble(key), key);
}

// The view is the unescaped text held by the document, not a copy. An empty string counts as
// present.
std::optional<std::string_view> JsonObjectReader::optionalUtf8(const JsonKey &key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    if (!element->is_string())
        fail(key.text(), "a string", *element);
    return element->get_string().value_unsafe();
}

std::optional<QString> JsonObjectReader::optionalString(const JsonKey &key) const
{
    const auto utf8 = optionalUtf8(key);
    return utf8 ? std::optional(toQString(*utf8)) : std::nullopt;
}

std::optional<QString> JsonObjectReader::optionalString(const JsonKey &key, TextPool &pool) const
{
    const auto utf8 = optionalUtf8(key);
    return utf8 ? std::optional(pool.text(*utf8)) : std::nullopt;
}

// Absent and null give a default-made code instead of an empty optional; a value that is not a
// string still fails.
Utf8Code JsonObjectReader::optionalCode(const JsonKey &key) const
{
    const auto utf8 = optionalUtf8(key);
    return utf8 ? Utf8Code(*utf8) : Utf8Code();
}

QString JsonObjectReader::requiredString(const JsonKey &key) const
{
    return present(optionalString(key), key);
}

std::optional<bool> JsonObjectReader::optionalBool(const JsonKey &key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    if (!element->is_bool())
        fail(key.text(), "true or false", *element);
    return element->get_bool().value_unsafe();
}

bool JsonObjectReader::requiredBool(const JsonKey &key) const
{
    return present(optionalBool(key), key);
}

std::optional<DateTime> JsonObjectReader::optionalDateTime(const JsonKey &key) const
{
    const auto utf8 = optionalUtf8(key);
    if (!utf8)
        return std::nullopt;
    // A date-time is a short ASCII text: it is widened on the stack instead of
    // being made into a QString (a page holds four per issue).
    const bool ascii = std::all_of(
        utf8->cbegin(), utf8->cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::optional<DateTime> value;
    if (ascii) {
        // ASCII bytes have the same values in UTF-16, so copying them is the whole conversion.
        // Texts over 48 characters move to the heap.
        QVarLengthArray<char16_t, 48> wide(qsizetype(utf8->size()));
        std::copy(utf8->cbegin(), utf8->cend(), wide.begin());
        value = DateTime::parseIso8601(QStringView(wide.constData(), wide.size()));
    } else {
        value = DateTime::parseIso8601(toQString(*utf8));
    }
    // At most 64 UTF-16 units of the bad text are quoted, which keeps the message short.
    if (!value)
        throw JsonReadError(
            QCoreApplication::translate("JsonObjectReader",
                "The %1 is malformed: \"%2\" should be an ISO-8601 "
                "date-time, but it is \"%3\".")
                .arg(QLatin1String(what_), toQString(key.text()), toQString(*utf8).left(64)));
    return value;
}

DateTime JsonObjectReader::requiredDateTime(const JsonKey &key) const
{
    return present(optionalDateTime(key), key);
}

// Only the array itself is checked; its elements are left to the caller, as in readObjectArray.
std::optional<simdjson::dom::array> JsonObjectReader::optionalArray(const JsonKey &key) const
{
    const auto element = lookup(key);
    if (!element)
        return std::nullopt;
    if (!element->is_array())
        fail(key.text(), "an array", *element);
    return element->get_array().value_unsafe();
}

std::optional<simdjson::dom::element> JsonObjectReader::optionalObject(const JsonKey &key) const
{
    // An empty result passes through unchecked, so only a present value of another type fails.
    const auto element = lookup(key);
    if (element && !element->is_object())
        fail(key.text(), "an object", *element);
    return element;
}

simdjson::dom::element JsonObjectReader::requiredObject(const JsonKey &key) const
{
    return present(optionalObject(key), key);
}
