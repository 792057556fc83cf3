#pragma once

#include "data/json/json_read_error.h"
#include "data/json/text_pool.h"
#include "utils/date_time.h"

#include <QCoreApplication>
#include <QString>
#include <QVarLengthArray>
#include <optional>
#include <simdjson.h>
#include <string_view>

// Reads the fields of one JSON object with strict types: integers only from
// JSON integers, reals from any number, texts only from strings. Absent and
// null are alike. Every failure is a JsonReadError naming the key and the type.
class JsonObjectReader
{
public:
    // `what` names the record in error texts, e.g. "goods issue".
    JsonObjectReader(simdjson::dom::element element, const char *what);

    std::optional<qint64> optionalInt(std::string_view key) const;
    qint64 requiredInt(std::string_view key) const;
    std::optional<double> optionalDouble(std::string_view key) const;
    double requiredDouble(std::string_view key) const;
    std::optional<QString> optionalString(std::string_view key) const;
    // The same, for a text that repeats across records: shared through `pool`.
    std::optional<QString> optionalString(std::string_view key, TextPool &pool) const;
    QString requiredString(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    bool requiredBool(std::string_view key) const;
    std::optional<DateTime> optionalDateTime(std::string_view key) const;
    DateTime requiredDateTime(std::string_view key) const;
    std::optional<simdjson::dom::array> optionalArray(std::string_view key) const;
    // An element that is known to be an object, ready for a record reader.
    std::optional<simdjson::dom::element> optionalObject(std::string_view key) const;
    simdjson::dom::element requiredObject(std::string_view key) const;

    [[noreturn]] void fail(
        std::string_view key, const char *expected, simdjson::dom::element actual) const;
    [[noreturn]] void failMissing(std::string_view key) const;

private:
    std::optional<simdjson::dom::element> lookup(std::string_view key) const;
    std::optional<std::string_view> optionalUtf8(std::string_view key) const;
    template <typename T> T present(std::optional<T> value, std::string_view key) const
    {
        if (!value)
            failMissing(key);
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
    static quint64 keyPrefix(std::string_view key);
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
