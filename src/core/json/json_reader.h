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
    bool matchesRaw(const char *raw) const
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

// How one key of a record is read.
template <typename Record> struct JsonFieldRule
{
    JsonKey key;
    void (*read)(Record &record, JsonField &field);
    bool required = false;
};

namespace json_detail {

// The index among `keys` of the field's key, which is not `keys[next]`;
// `count` for none. An escaped key is matched unescaped.
size_t findKey(simdjson::ondemand::field &field, const JsonKey *const *keys, size_t count);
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
        true};
}

// A rule for a text that repeats across the records of one answer.
template <auto Member> constexpr JsonFieldRule<json_detail::ClassOf<Member>> pooled(JsonKey key)
{
    using Record = json_detail::ClassOf<Member>;
    return {key, [](Record &record, JsonField &json) { record.*Member = json.pooledString(); }};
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

private:
    const char *what_;
    void (*rules_[N])(Record &, JsonField &) = {};
    const JsonKey *keys_[N] = {};
    quint64 required_ = 0;
};

template <typename Record, size_t N>
JsonRecordReader(const char *, const JsonFieldRule<Record> (&)[N]) -> JsonRecordReader<Record, N>;

template <typename Record, typename Read>
std::optional<QList<Record>> JsonField::optionalObjectArray(const char *elementName, Read &&read)
{
    std::optional<simdjson::ondemand::array> array = optionalArray();
    if (!array)
        return std::nullopt;
    // The count is known only at the end. A short list (an issue's rows) is
    // gathered on the stack and then made at its size: grown element by
    // element it would keep up to twice its room, and a large answer holds
    // hundreds of thousands of them. A long list grows in place (records
    // that Qt may move as bytes are remapped, not copied).
    constexpr qsizetype shortList = 16;
    QVarLengthArray<Record, shortList> first;
    QList<Record> records;
    for (auto element : *array) {
        simdjson::ondemand::value value;
        checkJson(element.get(value));
        JsonValue item(value);
        if (!item.isObject())
            failElement(elementName, item);
        if (first.size() < shortList) {
            first.append(read(item, pool_));
            continue;
        }
        if (records.isEmpty()) {
            records.reserve(4 * shortList);
            std::move(first.begin(), first.end(), std::back_inserter(records));
        }
        records.append(read(item, pool_));
    }
    if (records.isEmpty())
        return QList<Record>(
            std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
    return records;
}

// A list of records under one key of a text's root object, which may be
// long: an answer of hundreds of megabytes is nearly all one such list.
template <typename Root, typename Element> struct JsonLongList
{
    JsonKey key;
    QList<Element> Root::*list;
    const char *elementName; // for error texts, e.g. "goods issue"
    Element (*readElement)(JsonValue element, TextPool *pool);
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
        if (bytes_.size() < slicing.smallestText)
            return this->read(read);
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
                            if (auto read = field.optionalObjectArray<Element>(
                                    list.elementName, list.readElement))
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

private:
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

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
