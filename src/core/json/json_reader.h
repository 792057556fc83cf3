#pragma once

#include "core/date_time.h"
#include "core/json/json_read_error.h"
#include "core/json/json_text.h"
#include "core/json/text_pool.h"
#include "core/utf8_code.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <bit>
#include <iterator>
#include <memory>
#include <optional>
#include <simdjson.h>
#include <string_view>

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// JSON answers are read in one forward pass over their bytes with simdjson's
// On-Demand API straight into records: no parsed document is built and then
// walked again. Each value is read once, where it stands in the text; fields
// are matched to a record's table of keys as they come. Only record readers'
// sources include this header; everything else sees `json_text.h`.

// The text is not well-formed JSON (simdjson's `code` says how), found where
// the reading got to. Readers of whole texts turn it into their own words.
class JsonSyntaxError : public JsonReadError
{
public:
    explicit JsonSyntaxError(simdjson::error_code code);
};

// Throws JsonSyntaxError unless `error` is SUCCESS.
inline void checkJson(simdjson::error_code error)
{
    if (error != simdjson::SUCCESS) [[unlikely]]
        throw JsonSyntaxError(error);
}

// One value of a text being read. It is read once: reading it, or skipping
// it, moves the reading on.
class JsonValue
{
public:
    explicit JsonValue(simdjson::ondemand::value value)
        : value_(value)
    { }
    // The root of a document; a root that is not an object or an array can
    // only be described.
    static JsonValue root(simdjson::ondemand::document &document);

    // "an object", "an integer", "a string", ... for error texts.
    const char *describe();
    bool isObject();
    // The value as an object; anything else fails with a text naming `what`.
    simdjson::ondemand::object object(const char *what);
    // Checks the value is well-formed JSON and moves past it.
    void skip();
    bool isScalarRoot() const { return scalarRoot_ != nullptr; }

private:
    JsonValue() = default;

    simdjson::ondemand::value value_;
    const char *scalarRoot_ = nullptr; // what a scalar root is
};

// The value of one field of a record, read with strict types: integers only
// from JSON integers, reals from any number, texts only from strings. Absent
// and null are alike. Every failure is a JsonReadError naming the record, the
// key and the type.
class JsonField
{
public:
    // The value is read where it lies in the object being walked.
    JsonField(simdjson::ondemand::value &value, simdjson::ondemand::json_type type,
        std::string_view key, const char *what, TextPool *pool)
        : value_(value)
        , type_(type)
        , key_(key)
        , what_(what)
        , pool_(pool)
    { }

    std::optional<qint64> optionalInt()
    {
        qint64 value;
        return readInt(value) ? std::optional(value) : std::nullopt;
    }
    std::optional<double> optionalDouble()
    {
        double value;
        return readDouble(value) ? std::optional(value) : std::nullopt;
    }
    // The same into `value`; false, leaving it, for absent or null. (A record
    // reads its fields so: an optional made and stored at once would cost a
    // stalled load of the flag just written.)
    bool readInt(qint64 &value);
    bool readDouble(double &value);
    bool readBool(bool &value);
    std::optional<QString> optionalString();
    // The same, for a text that repeats across records: shared through the
    // reading's pool.
    std::optional<QString> pooledString();
    // The same, kept as the answer's UTF-8 in `code` (left as it is when
    // absent or null): for short codes a record holds but does not show,
    // which then cost no conversion or shared text.
    void readCode(Utf8Code &code);
    std::optional<bool> optionalBool()
    {
        bool value;
        return readBool(value) ? std::optional(value) : std::nullopt;
    }
    std::optional<DateTime> optionalDateTime();
    bool isString();
    // Checks the value is well-formed JSON and moves past it.
    void skip();
    // An element that is known to be an object, ready for a record reader.
    std::optional<JsonValue> optionalObject();
    // Every element of an array that must hold objects, read in order by
    // `read(JsonValue, TextPool *)`; `elementName` names them in error texts.
    template <typename Record, typename Read>
    std::optional<QList<Record>> optionalObjectArray(const char *elementName, Read &&read);

    template <typename T> T present(std::optional<T> value) const
    {
        if (!value)
            failMissing();
        return std::move(*value);
    }
    [[noreturn]] void fail(const char *expected, const char *actual) const;
    [[noreturn]] void failMissing() const;

private:
    // False for null (checked to be a well-formed null).
    bool notNull();
    // False for null; otherwise the text, escapes undone.
    bool readUtf8(std::string_view &text);
    std::optional<simdjson::ondemand::array> optionalArray();
    [[noreturn]] static void failElement(const char *elementName, JsonValue element);

    simdjson::ondemand::value &value_;
    simdjson::ondemand::json_type type_;
    std::string_view key_;
    const char *what_;
    TextPool *pool_;
};

// How one key of a record is read.
template <typename Record> struct JsonFieldRule
{
    std::string_view key;
    void (*read)(Record &record, JsonField &field);
    bool required = false;
};

namespace json_detail {

// The index among `keys` of the field's key, unescaped, trying `keys[next]`
// first (records are mostly written in the order of their rules); `count`
// for none.
size_t findKey(
    simdjson::ondemand::field &field, const std::string_view *keys, size_t count, size_t next);
// Checks a value nobody reads and moves past it.
void skipValue(simdjson::ondemand::value &value);
[[noreturn]] void failMissing(const char *what, std::string_view key);

// The walk of one object's fields, made for each kind of record so that a
// field goes to its rule in one call.
template <typename Read>
void readFields(JsonValue value, const char *what, const std::string_view *keys, size_t count,
    quint64 required, TextPool *pool, Read &read)
{
    simdjson::ondemand::object object = value.object(what);
    quint64 seen = 0;
    size_t next = 0;
    for (auto member : object) {
        // Taken where it lies: a copy of a field just made costs a stalled
        // load of the bytes being written.
        checkJson(member.error());
        simdjson::ondemand::field &field = member.value_unsafe();
        const size_t index = findKey(field, keys, count, next);
        // A key met again is passed over: the first one counts.
        if (index == count || (seen >> index) & 1) {
            skipValue(field.value());
            continue;
        }
        seen |= quint64(1) << index;
        next = index + 1;
        simdjson::ondemand::value &fieldValue = field.value();
        simdjson::ondemand::json_type type;
        checkJson(fieldValue.type().get(type));
        JsonField json(fieldValue, type, keys[index], what, pool);
        read(index, json);
    }
    if (const quint64 missing = required & ~seen)
        failMissing(what, keys[std::countr_zero(missing)]);
}

template <typename T> struct MemberPointer;
template <typename C, typename T> struct MemberPointer<T C::*>
{
    using Class = C;
    using Type = T;
};

template <auto Member> using ClassOf = typename MemberPointer<decltype(Member)>::Class;
template <auto Member> using TypeOf = typename MemberPointer<decltype(Member)>::Type;

template <typename> inline constexpr bool unsupported = false;

} // namespace json_detail

// Reads the fields of the object `value` in the order of the text, calling
// `read(index, field)` for the first field under each of the keys; a key met
// again, or not among them, is checked and passed over. Throws for a key in
// `required` (bit i for key i) that is absent. `what` names the object in
// error texts, e.g. "goods issue".
template <size_t N, typename Read>
void readJsonObject(JsonValue value, const char *what, const std::string_view (&keys)[N],
    quint64 required, TextPool *pool, Read &&read)
{
    json_detail::readFields(value, what, keys, N, required, pool, read);
}

// A rule that reads the key into `Member`, by its type: an optional (or a
// Utf8Code) stays empty when the key is absent or null, a QString becomes
// empty and a bool false.
template <auto Member>
constexpr JsonFieldRule<json_detail::ClassOf<Member>> field(std::string_view key)
{
    using Record = json_detail::ClassOf<Member>;
    using Type = json_detail::TypeOf<Member>;
    return {key, [](Record &record, JsonField &json) {
                if constexpr (std::is_same_v<Type, std::optional<qint64>>) {
                    if (qint64 value; json.readInt(value))
                        record.*Member = value;
                } else if constexpr (std::is_same_v<Type, std::optional<double>>) {
                    if (double value; json.readDouble(value))
                        record.*Member = value;
                } else if constexpr (std::is_same_v<Type, std::optional<QString>>)
                    record.*Member = json.optionalString();
                else if constexpr (std::is_same_v<Type, QString>)
                    record.*Member = json.optionalString().value_or(QString());
                else if constexpr (std::is_same_v<Type, Utf8Code>)
                    json.readCode(record.*Member);
                else if constexpr (std::is_same_v<Type, std::optional<bool>>)
                    record.*Member = json.optionalBool();
                else if constexpr (std::is_same_v<Type, bool>)
                    record.*Member = json.optionalBool().value_or(false);
                else if constexpr (std::is_same_v<Type, std::optional<DateTime>>)
                    record.*Member = json.optionalDateTime();
                else
                    static_assert(json_detail::unsupported<Type>, "no JSON reading for this type");
            }};
}

// A rule for a key that must be present and not null.
template <auto Member>
constexpr JsonFieldRule<json_detail::ClassOf<Member>> required(std::string_view key)
{
    using Record = json_detail::ClassOf<Member>;
    using Type = json_detail::TypeOf<Member>;
    return {key,
        [](Record &record, JsonField &json) {
            if constexpr (std::is_same_v<Type, qint64>)
                record.*Member = json.present(json.optionalInt());
            else if constexpr (std::is_same_v<Type, double>)
                record.*Member = json.present(json.optionalDouble());
            else if constexpr (std::is_same_v<Type, QString>)
                record.*Member = json.present(json.optionalString());
            else if constexpr (std::is_same_v<Type, bool>)
                record.*Member = json.present(json.optionalBool());
            else if constexpr (std::is_same_v<Type, DateTime>)
                record.*Member = json.present(json.optionalDateTime());
            else
                static_assert(json_detail::unsupported<Type>, "no JSON reading for this type");
        },
        true};
}

// A rule for a text that repeats across the records of one answer.
template <auto Member>
constexpr JsonFieldRule<json_detail::ClassOf<Member>> pooled(std::string_view key)
{
    using Record = json_detail::ClassOf<Member>;
    return {key, [](Record &record, JsonField &json) { record.*Member = json.pooledString(); }};
}

// Reads one kind of record from a JSON object with a table of rules, one per
// key, best written in the order the server writes the keys (each is looked
// for first after the one before).
template <typename Record, size_t N> class JsonRecordReader
{
    static_assert(N <= 64, "a record reads at most 64 keys");

public:
    constexpr JsonRecordReader(const char *what, const JsonFieldRule<Record> (&rules)[N])
        : what_(what)
    {
        for (size_t i = 0; i < N; ++i) {
            rules_[i] = rules[i].read;
            keys_[i] = rules[i].key;
            if (rules[i].required)
                required_ |= quint64(1) << i;
        }
    }

    Record read(JsonValue value, TextPool *pool = nullptr) const
    {
        Record record {};
        readInto(value, record, pool);
        return record;
    }

    void readInto(JsonValue value, Record &record, TextPool *pool = nullptr) const
    {
        readJsonObject(value, what_, keys_, required_, pool,
            [this, &record](size_t index, JsonField &field) { rules_[index](record, field); });
    }

private:
    const char *what_;
    void (*rules_[N])(Record &, JsonField &) = {};
    std::string_view keys_[N] = {};
    quint64 required_ = 0;
};

template <typename Record, size_t N>
JsonRecordReader(const char *, const JsonFieldRule<Record> (&)[N]) -> JsonRecordReader<Record, N>;

namespace json_detail {

// The records of one list as they are read. The count is known only at the
// end. A short list (an issue's rows) is gathered on the stack and then made
// at its size: grown element by element it would keep up to twice its room,
// and a large answer holds hundreds of thousands of them. A long list grows
// in place (records that Qt may move as bytes are remapped, not copied).
template <typename Record> class ListGathering
{
public:
    void add(Record &&record)
    {
        if (first_.size() < shortList)
            first_.push_back(std::move(record));
        else
            spilled().push_back(std::move(record));
    }

    QList<Record> take()
    {
        if (records_.isEmpty())
            return QList<Record>(
                std::make_move_iterator(first_.begin()), std::make_move_iterator(first_.end()));
        return std::move(records_);
    }

private:
    static constexpr qsizetype shortList = 16;

    // The list once the first records no longer fit beside it.
    QList<Record> &spilled()
    {
        if (records_.isEmpty()) {
            records_.reserve(4 * shortList);
            std::move(first_.begin(), first_.end(), std::back_inserter(records_));
        }
        return records_;
    }

    QVarLengthArray<Record, shortList> first_;
    QList<Record> records_;
};

} // namespace json_detail

template <typename Record, typename Read>
std::optional<QList<Record>> JsonField::optionalObjectArray(const char *elementName, Read &&read)
{
    std::optional<simdjson::ondemand::array> array = optionalArray();
    if (!array)
        return std::nullopt;
    json_detail::ListGathering<Record> records;
    for (auto element : *array) {
        simdjson::ondemand::value value;
        checkJson(element.get(value));
        JsonValue item(value);
        if (!item.isObject())
            failElement(elementName, item);
        records.add(read(item, pool_));
    }
    return records.take();
}

// Why the text is not one well-formed JSON value (SUCCESS when it is).
simdjson::error_code jsonWellFormedError(const QByteArray &bytes);
