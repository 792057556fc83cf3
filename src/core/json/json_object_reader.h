#pragma once

#include "core/date_time.h"
#include "core/json/json_read_error.h"
#include "core/json/text_pool.h"
#include "core/short_text_hash.h"
#include "core/utf8_code.h"

#include <QCoreApplication>
#include <QString>
#include <QVarLengthArray>
#include <algorithm>
#include <optional>
#include <simdjson.h>
#include <string_view>

// A field name as written in the reading code, with its first eight bytes
// packed (as a little-endian load would) when the program is compiled.
class JsonKey
{
public:
    template <size_t N>
    consteval JsonKey(const char (&text)[N])
        : text_(text, N - 1)
        , prefix_(pack(text_))
    { }

    // The first eight bytes, zero-padded, byte i in bits 8i to 8i+7.
    static constexpr quint64 pack(std::string_view key)
    {
        quint64 prefix = 0;
        for (size_t i = 0; i < key.size() && i < 8; ++i)
            prefix |= quint64(static_cast<unsigned char>(key[i])) << (8 * i);
        return prefix;
    }

    std::string_view text() const { return text_; }
    quint64 prefix() const { return prefix_; }

private:
    std::string_view text_;
    quint64 prefix_;
};

// Reads the fields of one JSON object with strict types: integers only from
// JSON integers, reals from any number, texts only from strings. Absent and
// null are alike. Every failure is a JsonReadError naming the key and the type.
class JsonObjectReader
{
public:
    // `what` names the record in error texts, e.g. "goods issue".
    JsonObjectReader(simdjson::dom::element element, const char *what);

    std::optional<qint64> optionalInt(const JsonKey &key) const;
    qint64 requiredInt(const JsonKey &key) const;
    std::optional<double> optionalDouble(const JsonKey &key) const;
    double requiredDouble(const JsonKey &key) const;
    std::optional<QString> optionalString(const JsonKey &key) const;
    // The same, for a text that repeats across records: shared through `pool`.
    std::optional<QString> optionalString(const JsonKey &key, TextPool &pool) const;
    QString requiredString(const JsonKey &key) const;
    // The same, kept as the answer's UTF-8: for short codes a record holds
    // but does not show, which then cost no conversion or shared text.
    Utf8Code optionalCode(const JsonKey &key) const;
    std::optional<bool> optionalBool(const JsonKey &key) const;
    bool requiredBool(const JsonKey &key) const;
    std::optional<DateTime> optionalDateTime(const JsonKey &key) const;
    DateTime requiredDateTime(const JsonKey &key) const;
    std::optional<simdjson::dom::array> optionalArray(const JsonKey &key) const;
    // An element that is known to be an object, ready for a record reader.
    std::optional<simdjson::dom::element> optionalObject(const JsonKey &key) const;
    simdjson::dom::element requiredObject(const JsonKey &key) const;

    [[noreturn]] void fail(
        std::string_view key, const char *expected, simdjson::dom::element actual) const;
    [[noreturn]] void failMissing(std::string_view key) const;

private:
    std::optional<simdjson::dom::element> lookup(const JsonKey &key) const;
    std::optional<std::string_view> optionalUtf8(const JsonKey &key) const;
    template <typename T> T present(std::optional<T> value, const JsonKey &key) const
    {
        if (!value)
            failMissing(key.text());
        return std::move(*value);
    }

    // The object's fields, read once: a record looks up twenty-odd keys, and
    // comparing a key's length and first eight bytes in this compact list is
    // far cheaper than walking the parsed document for each of them.
    struct Field
    {
        quint64 prefix;
        std::string_view key;
        simdjson::dom::element value;
    };
    static quint64 keyPrefix(std::string_view key)
    {
        return loadUpTo8(key.data(), std::min<size_t>(key.size(), 8));
    }
    static bool sameKey(const Field &field, quint64 prefix, std::string_view key);
    qsizetype indexOf(quint64 prefix, std::string_view key, qsizetype from, qsizetype to) const;

    QVarLengthArray<Field, 24> fields_;
    bool hasRepeatedKeys_ = false;
    mutable qsizetype nextField_ = 0;
    const char *what_;
};

// "an integer", "a string", ... for error texts.
const char *describeJsonType(simdjson::dom::element element);

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Reads every element of a JSON array that must hold objects, in order.
template <typename Record, typename Reader>
QList<Record> readObjectArray(simdjson::dom::array array, const char *what, Reader &&read)
{
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (simdjson::dom::element element : array) {
        if (!element.is_object())
            throw JsonReadError(
                QCoreApplication::translate("JsonObjectReader",
                    "The %1 list is malformed: every element should be "
                    "an object, but one is %2.")
                    .arg(QLatin1String(what), QLatin1String(describeJsonType(element))));
        records.append(read(element));
    }
    return records;
}
