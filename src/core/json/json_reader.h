#pragma once

#include "core/date_time.h"
#include "core/json/json_read_error.h"
#include "core/json/text_pool.h"
#include "core/utf8_code.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <simdjson.h>
#include <string_view>

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// JSON answers are read in one forward pass over their bytes (simdjson's
// On-Demand API) straight into records: no parsed document is built and then
// walked again. Each value is read once, where it stands in the text; fields
// are matched to a record's table of keys as they come.

// A field name as written in the reading code, with the key and its closing
// quote packed into two words (as little-endian loads would read them) when
// the program is compiled: most keys are matched with one or two compares.
class JsonKey
{
public:
    template <size_t N>
    consteval JsonKey(const char (&text)[N])
        : text_(text, N - 1)
    {
        // Bytes 0 to N-2 are the key, byte N-1 its closing quote.
        for (size_t i = 0; i < N && i < 16; ++i) {
            const quint64 byte = i + 1 < N ? static_cast<unsigned char>(text[i]) : '"';
            words_[i / 8] |= byte << (8 * (i % 8));
            masks_[i / 8] |= quint64(0xff) << (8 * (i % 8));
        }
    }

    std::string_view text() const { return text_; }
    // Whether the key as it stands in the text, from the byte after its
    // opening quote, is this one. Reads up to sixteen bytes from there: the
    // text is padded, so they are there.
    [[gnu::always_inline]] bool matchesRaw(const char *raw) const
    {
        quint64 word;
        std::memcpy(&word, raw, sizeof word);
        if ((word & masks_[0]) != words_[0])
            return false;
        if (!masks_[1])
            return true;
        std::memcpy(&word, raw + 8, sizeof word);
        if ((word & masks_[1]) != words_[1])
            return false;
        const size_t size = text_.size();
        return size < 16
            || (std::memcmp(raw + 16, text_.data() + 16, size - 16) == 0 && raw[size] == '"');
    }

private:
    std::string_view text_;
    quint64 words_[2] = {};
    quint64 masks_[2] = {};
};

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

// A second way to read a text, straight from its bytes, for texts written
// plainly, as servers write their answers: texts without escapes, short
// numbers, records whose fields are all read by rules that can be read so.
// A page is read so in a fraction of the work of stage 1 and a walk through
// the parser's index. It is all or nothing: where a text holds anything
// else (an escape, a long number, a key met twice, a wrong type, anything
// malformed), the reader says `unread` and the whole text is read again
// through the index, which then says what is wrong. So what is read plainly
// is what the full reading reads, and every error is the full reading's.
// Readers start at a value's first byte and move `at` past it. The text has
// been checked to be UTF-8, ends in a NUL (a QByteArray's) and is padded: a
// scan stops at the NUL and reads at most sixteen bytes past it.
namespace json_plain {

enum class Read { value, null, unread };

[[gnu::always_inline]] inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[gnu::always_inline]] inline bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Moves past JSON's white space (and only it: a control character stops it).
[[gnu::always_inline]] inline void skipSpace(const char *&at)
{
    while (Q_UNLIKELY(static_cast<unsigned char>(*at) <= ' ' && isSpace(*at)))
        ++at;
}

// After a member or an element: true past a comma and the space after it,
// false at whatever else follows the space (the list's or object's end, or
// an error for the caller to find).
[[gnu::always_inline]] inline bool skipSeparator(const char *&at)
{
    skipSpace(at);
    if (*at != ',')
        return false;
    ++at;
    skipSpace(at);
    return true;
}

[[gnu::always_inline]] inline bool matchesWord(const char *at, const char (&word)[5])
{
    return std::memcmp(at, word, 4) == 0;
}

[[gnu::always_inline]] inline bool readNull(const char *&at)
{
    if (!matchesWord(at, "null"))
        return false;
    at += 4;
    return true;
}

// A number of up to fifteen digits without an exponent, read as the full
// reading reads short numbers (and so exactly as simdjson reads them).
struct ShortNumber
{
    quint64 digits; // all of them, the fraction's too
    int fractionDigits;
    bool negative;
    bool read; // false: not a short number, or malformed
};

[[gnu::always_inline]] inline ShortNumber readShortNumber(const char *&at)
{
    const bool negative = *at == '-';
    at += negative;
    const char *const first = at;
    quint64 digits = 0;
    if (*at == '0')
        ++at; // a leading zero stands alone
    else
        for (; isDigit(*at); ++at)
            digits = digits * 10 + quint64(*at - '0');
    if (at == first)
        return {0, 0, negative, false};
    int fractionDigits = 0;
    if (*at == '.') {
        const char *const fraction = ++at;
        for (; isDigit(*at); ++at)
            digits = digits * 10 + quint64(*at - '0');
        fractionDigits = int(at - fraction);
        if (fractionDigits == 0)
            return {0, 0, negative, false};
    }
    const bool read
        = at - first - (fractionDigits > 0) <= 15 && !isDigit(*at) && *at != 'e' && *at != 'E';
    return {digits, fractionDigits, negative, read};
}

// A short number's double: both the digits and the power of ten are exact,
// so the quotient is the double nearest the decimal, as simdjson makes it;
// "-0" is an integer, and so 0.
[[gnu::always_inline]] inline double shortNumberValue(ShortNumber number)
{
    static constexpr double powersOfTen[]
        = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (number.fractionDigits == 0) {
        const auto digits = qint64(number.digits);
        return double(number.negative ? -digits : digits);
    }
    const double quotient = double(number.digits) / powersOfTen[number.fractionDigits];
    return number.negative ? -quotient : quotient;
}

[[gnu::always_inline]] inline Read readInt(const char *&at, qint64 &value)
{
    if (readNull(at))
        return Read::null;
    const ShortNumber number = readShortNumber(at);
    if (!number.read || number.fractionDigits > 0)
        return Read::unread;
    const auto digits = qint64(number.digits);
    value = number.negative ? -digits : digits;
    return Read::value;
}

[[gnu::always_inline]] inline Read readDouble(const char *&at, double &value)
{
    if (readNull(at))
        return Read::null;
    const ShortNumber number = readShortNumber(at);
    if (!number.read)
        return Read::unread;
    value = shortNumberValue(number);
    return Read::value;
}

Read readBool(const char *&at, bool &value);

// The bytes of the text from the quote at `at` to its closing quote; no
// data where an escape or a control character comes first (or the text
// ends). Read eight at a time.
static_assert(std::endian::native == std::endian::little, "words are read little-endian");

[[gnu::always_inline]] inline std::string_view plainText(const char *quote)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    const char *const start = quote + 1;
    for (const char *at = start;; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        // Bit 8i+7 set where byte i is a quote, a backslash or below 0x20;
        // exact up to the first such byte, which is all that is asked.
        const quint64 quotes = word ^ (ones * '"');
        const quint64 escapes = word ^ (ones * '\\');
        const quint64 stops = (((quotes - ones) & ~quotes) | ((escapes - ones) & ~escapes)
                                  | ((word - ones * 0x20) & ~word))
            & (ones * 0x80);
        if (!stops)
            continue;
        const char *const stop = at + std::countr_zero(stops) / 8;
        if (*stop != '"')
            return {};
        return std::string_view(start, size_t(stop - start));
    }
}

[[gnu::always_inline]] inline Read readString(const char *&at, std::string_view &text)
{
    if (*at != '"')
        return readNull(at) ? Read::null : Read::unread;
    text = plainText(at);
    if (!text.data())
        return Read::unread;
    at = text.data() + text.size() + 1;
    return Read::value;
}

// A date-time as records hold it; `unread` for a text that is not one too.
Read readDateTime(const char *&at, std::optional<DateTime> &value);
// Moves past a string, number, true, false or null; false for anything else.
bool skipScalar(const char *&at);

} // namespace json_plain

// How one key of a record is read: through the parser's index, and, for the
// kinds of field that can be, straight from a plain text (false: the text is
// not plain there, or wrong; it is then read through the index).
template <typename Record> struct JsonFieldRule
{
    JsonKey key;
    void (*read)(Record &record, JsonField &field);
    bool required = false;
    // From the value at `at`: where it ends, or null.
    const char *(*readPlain)(Record &record, const char *at, TextPool *pool) = nullptr;
};

namespace json_detail {

// The index among `keys` of the field's key, which is not `keys[next]`;
// `count` for none. An escaped key is matched unescaped.
size_t findKey(simdjson::ondemand::field &field, const JsonKey *const *keys, size_t count);
// The same for a key in a plain text, from the byte after its quote.
size_t findPlainKey(const char *raw, const JsonKey *const *keys, size_t count);
// Checks a value nobody reads and moves past it.
void skipValue(simdjson::ondemand::value &value);
[[noreturn]] void failMissing(const char *what, std::string_view key);

// The walk of one object's fields, made for each kind of record so that a
// field goes to its rule in one call.
template <typename Read>
void readFields(JsonValue value, const char *what, const JsonKey *const *keys, size_t count,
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
        // Records are mostly written in the order of their rules: the key
        // after the last one found is tried first.
        const size_t index = next < count && keys[next]->matchesRaw(field.key().raw())
            ? next
            : findKey(field, keys, count);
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
        JsonField json(fieldValue, type, keys[index]->text(), what, pool);
        read(index, json);
    }
    if (const quint64 missing = required & ~seen)
        failMissing(what, keys[std::countr_zero(missing)]->text());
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
void readJsonObject(JsonValue value, const char *what, const JsonKey *const (&keys)[N],
    quint64 required, TextPool *pool, Read &&read)
{
    json_detail::readFields(value, what, keys, N, required, pool, read);
}

// A rule that reads the key into `Member`, by its type: an optional (or a
// Utf8Code) stays empty when the key is absent or null, a QString becomes
// empty and a bool false.
template <auto Member> constexpr JsonFieldRule<json_detail::ClassOf<Member>> field(JsonKey key)
{
    using Record = json_detail::ClassOf<Member>;
    using Type = json_detail::TypeOf<Member>;
    return {key,
        [](Record &record, JsonField &json) {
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
        },
        false,
        // The same, from a plain text: null leaves or clears the member as above.
        [](Record &record, const char *at, TextPool *) -> const char * {
            using json_plain::Read;
            Read read = Read::unread;
            if constexpr (std::is_same_v<Type, std::optional<qint64>>) {
                qint64 value;
                if ((read = json_plain::readInt(at, value)) == Read::value)
                    record.*Member = value;
            } else if constexpr (std::is_same_v<Type, std::optional<double>>) {
                double value;
                if ((read = json_plain::readDouble(at, value)) == Read::value)
                    record.*Member = value;
            } else if constexpr (std::is_same_v<Type, std::optional<bool>>
                || std::is_same_v<Type, bool>) {
                bool value;
                if ((read = json_plain::readBool(at, value)) != Read::unread)
                    record.*Member = read == Read::value ? Type(value) : Type();
            } else if constexpr (std::is_same_v<Type, std::optional<DateTime>>) {
                read = json_plain::readDateTime(at, record.*Member);
            } else {
                std::string_view text;
                read = json_plain::readString(at, text);
                if constexpr (std::is_same_v<Type, Utf8Code>) {
                    if (read == Read::value)
                        (record.*Member).assign(text);
                } else if (read != Read::unread) {
                    record.*Member = read == Read::value ? Type(toQString(text)) : Type();
                }
            }
            return read != Read::unread ? at : nullptr;
        }};
}

// A rule for a key that must be present and not null.
template <auto Member> constexpr JsonFieldRule<json_detail::ClassOf<Member>> required(JsonKey key)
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
        true,
        // Null is left to the full reading, which says the key is missing.
        [](Record &record, const char *at, TextPool *) -> const char * {
            using json_plain::Read;
            bool read;
            if constexpr (std::is_same_v<Type, qint64>)
                read = json_plain::readInt(at, record.*Member) == Read::value;
            else if constexpr (std::is_same_v<Type, double>)
                read = json_plain::readDouble(at, record.*Member) == Read::value;
            else if constexpr (std::is_same_v<Type, bool>)
                read = json_plain::readBool(at, record.*Member) == Read::value;
            else if constexpr (std::is_same_v<Type, DateTime>) {
                std::optional<DateTime> value;
                if ((read = json_plain::readDateTime(at, value) == Read::value))
                    record.*Member = *value;
            } else {
                std::string_view text;
                if ((read = json_plain::readString(at, text) == Read::value))
                    record.*Member = toQString(text);
            }
            return read ? at : nullptr;
        }};
}

// A rule for a text that repeats across the records of one answer.
template <auto Member> constexpr JsonFieldRule<json_detail::ClassOf<Member>> pooled(JsonKey key)
{
    using Record = json_detail::ClassOf<Member>;
    return {key, [](Record &record, JsonField &json) { record.*Member = json.pooledString(); },
        false,
        [](Record &record, const char *at, TextPool *pool) -> const char * {
            std::string_view text;
            const json_plain::Read read = json_plain::readString(at, text);
            if (read == json_plain::Read::value)
                record.*Member = pool ? pool->text(text) : toQString(text);
            else if (read == json_plain::Read::null)
                record.*Member = std::nullopt;
            return read != json_plain::Read::unread ? at : nullptr;
        }};
}

// Reads one kind of record from a JSON object with a table of rules, one per
// key, best written in the order the server writes the keys (each is looked
// for first after the one before). The keys are kept by address: the rules
// must outlive the reader (both are static where they are used).
template <typename Record, size_t N> class JsonRecordReader
{
    static_assert(N <= 64, "a record reads at most 64 keys");

public:
    constexpr JsonRecordReader(const char *what, const JsonFieldRule<Record> (&rules)[N])
        : what_(what)
    {
        for (size_t i = 0; i < N; ++i) {
            rules_[i] = rules[i].read;
            plainRules_[i] = rules[i].readPlain;
            keys_[i] = &rules[i].key;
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

    // Reads a new record from the plain object at `at` (its '{'): where it
    // ends, or null where the object is not plain, or is wrong in any way.
    // Keys it does not know are passed over when their values are plain; a
    // key met twice is left to the full reading.
    const char *readPlain(const char *at, Record &record, TextPool *pool) const
    {
        using json_plain::skipSpace;
        ++at;
        skipSpace(at);
        if (*at == '}')
            return required_ == 0 ? at + 1 : nullptr;
        quint64 seen = 0;
        size_t next = 0;
        for (;;) {
            if (*at != '"')
                return nullptr;
            const size_t index = next < N && keys_[next]->matchesRaw(at + 1)
                ? next
                : json_detail::findPlainKey(at + 1, keys_, N);
            if (index == N) {
                const std::string_view key = json_plain::plainText(at);
                if (!key.data())
                    return nullptr;
                at = key.data() + key.size() + 1;
            } else {
                if ((seen >> index) & 1)
                    return nullptr;
                seen |= quint64(1) << index;
                next = index + 1;
                at += keys_[index]->text().size() + 2;
            }
            skipSpace(at);
            if (*at++ != ':')
                return nullptr;
            skipSpace(at);
            if (index < N)
                at = plainRules_[index] ? plainRules_[index](record, at, pool) : nullptr;
            else if (!json_plain::skipScalar(at))
                return nullptr;
            if (!at)
                return nullptr;
            if (json_plain::skipSeparator(at))
                continue;
            if (*at != '}' || (required_ & ~seen))
                return nullptr;
            return at + 1;
        }
    }

private:
    const char *what_;
    void (*rules_[N])(Record &, JsonField &) = {};
    const char *(*plainRules_[N])(Record &, const char *, TextPool *) = {};
    const JsonKey *keys_[N] = {};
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

    // A new record at the end, made in place.
    Record &addNew()
    {
        if (first_.size() < shortList)
            return first_.emplace_back();
        return spilled().emplace_back();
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

namespace json_plain {

// Reads the plain list at `at` (its '[') of records `reader` reads into
// `records`: where it ends, or null where the list is not plain.
template <typename Record, size_t N>
const char *readRecords(const char *at, const JsonRecordReader<Record, N> &reader, TextPool *pool,
    QList<Record> &records)
{
    json_detail::ListGathering<Record> gathered;
    ++at;
    skipSpace(at);
    if (*at == ']') {
        records = {};
        return at + 1;
    }
    for (;;) {
        if (*at != '{' || !(at = reader.readPlain(at, gathered.addNew(), pool)))
            return nullptr;
        if (skipSeparator(at))
            continue;
        if (*at != ']')
            return nullptr;
        records = gathered.take();
        return at + 1;
    }
}

// The same for a list that may be null.
template <typename Record, size_t N>
Read readOptionalRecords(const char *&at, const JsonRecordReader<Record, N> &reader, TextPool *pool,
    QList<Record> &records)
{
    if (readNull(at))
        return Read::null;
    if (*at != '[' || !(at = readRecords(at, reader, pool, records)))
        return Read::unread;
    return Read::value;
}

// The same for one record that may be null.
template <typename Record, size_t N>
Read readOptionalRecord(
    const char *&at, const JsonRecordReader<Record, N> &reader, TextPool *pool, Record &record)
{
    if (readNull(at))
        return Read::null;
    if (*at != '{' || !(at = reader.readPlain(at, record, pool)))
        return Read::unread;
    return Read::value;
}

} // namespace json_plain

// A list of records under one key of a text's root object, which may be
// long: an answer of hundreds of megabytes is nearly all one such list.
template <typename Root, typename Element> struct JsonLongList
{
    JsonKey key;
    QList<Element> Root::*list;
    const char *elementName; // for error texts, e.g. "goods issue"
    // The elements under the key (none for null), as the root's reading
    // reads them.
    std::optional<QList<Element>> (*readElements)(JsonField &field);
    // The whole root from a plain text (see json_plain), where it can be.
    const char *(*readRootPlain)(const char *at, Root &root, TextPool *pool) = nullptr;
};

// How a long list is read: texts from `smallestText` bytes on a slice of
// about `sliceBytes` at a time.
struct JsonSlicing
{
    qsizetype smallestText = qsizetype(8) << 20;
    qsizetype sliceBytes = qsizetype(1) << 20;
};

// The text of a root object that holds a long list under one key, cut into
// slices of whole elements. Each slice becomes a small text of its own
// ({"key":[elements]}), so the parser's index covers one slice at a time, not
// the whole answer; the bytes of the slices already read are given back to
// the system. The first key of the root that is the list's, written without
// escapes, is the one sliced; any other text is not found (and read whole).
class JsonListSlices
{
public:
    JsonListSlices(QByteArray &text, const JsonKey &key, qsizetype sliceBytes);

    bool found() const { return open_ >= 0; }
    // The next slice's text, false after the last. Throws JsonSyntaxError
    // where the list's elements cannot be told apart.
    bool next(QByteArray &slice);
    // The slice last given has been read: its bytes are not needed again.
    void done();
    // The text with the list left empty, to read the rest of the root.
    QByteArray rest() const;
    // The text from where the reading stopped: the root up to the list, and
    // from the first element not yet read to the end.
    QByteArray unread() const;

private:
    // Where the value starting at `at` ends, or -1 where the text ends first.
    qsizetype endOfValue(qsizetype at) const;
    qsizetype skipSpace(qsizetype at) const;

    QByteArray &text_;
    std::string_view key_;
    qsizetype sliceBytes_;
    bool ownsText_;
    qsizetype open_ = -1; // the list's '['
    qsizetype close_ = -1; // its ']', once found
    qsizetype sliceStart_ = -1; // the first element of the slice last given
    qsizetype sliceEnd_ = -1; // the end of its last element
    qsizetype next_ = -1; // where the element after it may start
    qsizetype released_ = 0; // bytes before this have been given back
};

// A whole JSON text being read: its bytes (read in place when their buffer
// has room for the parser's padding after the end, copied once otherwise)
// and the index simdjson builds of them in one pass.
class JsonText
{
public:
    explicit JsonText(QByteArray bytes);
    ~JsonText();
    JsonText(const JsonText &) = delete;
    JsonText &operator=(const JsonText &) = delete;

    // Reads the whole text with `read(JsonValue root)`, which must read or
    // skip all of the root. Throws JsonSyntaxError when the text is not one
    // well-formed JSON value, whatever the reading met before; otherwise
    // what `read` throws.
    template <typename Read> auto read(Read &&read) -> decltype(read(std::declval<JsonValue>()))
    {
        try {
            auto result = read(root());
            checkEnd();
            return result;
        } catch (const JsonSyntaxError &) {
            throw;
        } catch (const JsonReadError &) {
            // A text can be wrong in its shape and malformed further on: it
            // is then malformed, as a reading of all of it first would say.
            checkWellFormed();
            throw;
        }
    }

    // The same for a root that holds `list`; the reading is the one `read`
    // makes of the whole text, and so are its errors. A large text is read a
    // slice at a time, the rest of the root after the list, in a peak of
    // memory near the records' own: its bytes are given up to the reading
    // (when they are this text's alone, as when the text was made from an
    // rvalue) and must not be read again.
    template <typename Read, typename Root, typename Element>
    Root read(Read &&read, const JsonLongList<Root, Element> &list, JsonSlicing slicing = {})
    {
        if (bytes_.size() < slicing.smallestText) {
            if (std::optional<Root> root = readPlain(list))
                return std::move(*root);
            return this->read(read);
        }
        JsonListSlices slices(bytes_, list.key, slicing.sliceBytes);
        if (!slices.found())
            return this->read(read);
        QList<Element> elements;
        TextPool pool;
        try {
            const JsonKey *const keys[] = {&list.key};
            QByteArray sliceText;
            while (slices.next(sliceText)) {
                JsonText slice(std::move(sliceText));
                slice.read([&](JsonValue root) {
                    readJsonObject(
                        root, list.elementName, keys, 0, &pool, [&](size_t, JsonField &field) {
                            if (auto read = list.readElements(field))
                                elements.append(std::move(*read));
                        });
                    return 0;
                });
                slices.done();
            }
        } catch (const JsonReadError &) {
            // What a reading of the whole text would say: the elements read
            // so far were well-formed and right, so it is said by the text
            // without them.
            elements = {};
            rereadWhole(slices.unread());
            this->read(read);
            throw;
        }
        rereadWhole(slices.rest());
        Root root = this->read(read);
        root.*list.list = std::move(elements);
        return root;
    }

    // The bytes being read: after a failure in a slice, those not read yet.
    const QByteArray &bytes() const { return bytes_; }

    // Whether the text is one well-formed JSON value; reads all of it.
    static bool isWellFormed(const QByteArray &bytes);
    // Why the text is not well-formed (SUCCESS when it is).
    static simdjson::error_code wellFormedError(const QByteArray &bytes);

    // The whole text read straight from its bytes as the root `list` is in
    // (see json_plain); none, with nothing said of the text, where it is not
    // plain throughout. What it reads is what `read` above reads.
    template <typename Root, typename Element>
    std::optional<Root> readPlain(const JsonLongList<Root, Element> &list)
    {
        if (!list.readRootPlain || !readsPlain())
            return std::nullopt;
        TextPool pool;
        Root root {};
        const char *at = bytes_.constData();
        json_plain::skipSpace(at);
        if (*at != '{' || !(at = list.readRootPlain(at, root, &pool)))
            return std::nullopt;
        json_plain::skipSpace(at);
        if (at != bytes_.constData() + bytes_.size()) // something after the root
            return std::nullopt;
        return root;
    }

private:
    // Whether the bytes can be read plainly: UTF-8 ending in a NUL.
    bool readsPlain() const;
    JsonValue root();
    void checkEnd();
    void checkWellFormed() const;
    // Reads `bytes` from now on instead of the text.
    void rereadWhole(QByteArray bytes);

    QByteArray bytes_;
    std::unique_ptr<simdjson::ondemand::parser> parser_;
    simdjson::ondemand::document document_;
    bool scalarRoot_ = false;
};
