#include "core/json/json_reader.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

using simdjson::ondemand::json_type;
using simdjson::ondemand::number_type;

namespace {

// A parser's buffers for a 2 MB page come to megabytes; made afresh for every
// answer, the system hands them over page by page, and those page faults
// cost more than the reading itself. The parser of the last text is kept for
// the next one, unless it has grown for an unusually large answer, so what
// stays in memory is bounded.
class SpareParser
{
public:
    std::unique_ptr<simdjson::ondemand::parser> take()
    {
        const std::lock_guard lock(mutex_);
        return spare_ ? std::move(spare_) : std::make_unique<simdjson::ondemand::parser>();
    }

    void giveBack(std::unique_ptr<simdjson::ondemand::parser> parser)
    {
        if (!parser || parser->capacity() > largestKeptCapacity)
            return;
        const std::lock_guard lock(mutex_);
        if (!spare_)
            spare_ = std::move(parser);
    }

private:
    static constexpr size_t largestKeptCapacity = size_t(8) << 20;
    std::mutex mutex_;
    std::unique_ptr<simdjson::ondemand::parser> spare_;
};

SpareParser &spareParser()
{
    static SpareParser spare;
    return spare;
}

const char *describeNumber(number_type type)
{
    return type == number_type::floating_point_number ? "a decimal number" : "an integer";
}

const char *describeType(json_type type)
{
    switch (type) {
    case json_type::array:
        return "an array";
    case json_type::object:
        return "an object";
    case json_type::string:
        return "a string";
    case json_type::boolean:
        return "a boolean";
    case json_type::null:
        return "null";
    case json_type::number:
        return "a number";
    }
    return "an unknown value";
}

const char *describeValue(simdjson::ondemand::value &value)
{
    json_type type;
    checkJson(value.type().get(type));
    if (type != json_type::number)
        return describeType(type);
    number_type numberType;
    checkJson(value.get_number_type().get(numberType));
    return describeNumber(numberType);
}

// A number, parsed once: an integer beyond 64 bits or a real beyond a
// double's range is malformed, as a full parse of the text would say.
simdjson::ondemand::number readNumber(simdjson::ondemand::value &value)
{
    simdjson::ondemand::number number;
    checkJson(value.get_number().get(number));
    return number;
}

void checkNull(simdjson::ondemand::value &value)
{
    bool isNull = false;
    checkJson(value.is_null().get(isNull));
    if (!isNull)
        throw JsonSyntaxError(simdjson::N_ATOM_ERROR);
}

// A date-time is a short ASCII text: it is widened on the stack instead of
// being made into a QString (a page holds four per issue).
std::optional<DateTime> dateTimeFromUtf8(std::string_view utf8)
{
    const bool ascii = std::all_of(
        utf8.cbegin(), utf8.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return DateTime::parseIso8601(toQString(utf8));
    QVarLengthArray<char16_t, 48> wide(qsizetype(utf8.size()));
    std::copy(utf8.cbegin(), utf8.cend(), wide.begin());
    return DateTime::parseIso8601(QStringView(wide.constData(), wide.size()));
}

// The bytes themselves, with room after them for the parser's padding.
QByteArray padded(QByteArray bytes)
{
    const qsizetype size = bytes.size();
    if (bytes.capacity() - size >= qsizetype(simdjson::SIMDJSON_PADDING))
        return bytes;
    QByteArray copy;
    copy.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    copy.append(bytes);
    return copy;
}

} // namespace

void json_detail::skipValue(simdjson::ondemand::value &value)
{
    json_type type;
    checkJson(value.type().get(type));
    switch (type) {
    case json_type::array:
    case json_type::object:
        // As deep as a full parse of the text allows.
        if (size_t(value.current_depth()) >= simdjson::DEFAULT_MAX_DEPTH)
            throw JsonSyntaxError(simdjson::DEPTH_ERROR);
        if (type == json_type::array) {
            simdjson::ondemand::array array;
            checkJson(value.get_array().get(array));
            for (auto element : array) {
                simdjson::ondemand::value item;
                checkJson(element.get(item));
                skipValue(item);
            }
        } else {
            simdjson::ondemand::object object;
            checkJson(value.get_object().get(object));
            for (auto member : object) {
                checkJson(member.error());
                simdjson::ondemand::field &field = member.value_unsafe();
                checkJson(field.unescaped_key().error());
                skipValue(field.value());
            }
        }
        break;
    case json_type::number:
        readNumber(value);
        break;
    case json_type::string:
        checkJson(value.get_string().error());
        break;
    case json_type::boolean:
        checkJson(value.get_bool().error());
        break;
    case json_type::null:
        checkNull(value);
        break;
    }
}

JsonSyntaxError::JsonSyntaxError(simdjson::error_code code)
    : JsonReadError(
        QCoreApplication::translate("JsonReader", "The text is not well-formed JSON (%1).")
            .arg(QString::fromUtf8(simdjson::error_message(code))))
{ }

JsonValue JsonValue::root(simdjson::ondemand::document &document)
{
    json_type type;
    checkJson(document.type().get(type));
    if (type == json_type::object || type == json_type::array) {
        simdjson::ondemand::value value;
        checkJson(document.get_value().get(value));
        return JsonValue(value);
    }
    JsonValue root;
    if (type == json_type::number) {
        number_type numberType;
        checkJson(document.get_number_type().get(numberType));
        root.scalarRoot_ = describeNumber(numberType);
    } else {
        root.scalarRoot_ = describeType(type);
    }
    return root;
}

const char *JsonValue::describe()
{
    return scalarRoot_ ? scalarRoot_ : describeValue(value_);
}

bool JsonValue::isObject()
{
    if (scalarRoot_)
        return false;
    json_type type;
    checkJson(value_.type().get(type));
    return type == json_type::object;
}

simdjson::ondemand::object JsonValue::object(const char *what)
{
    simdjson::ondemand::object object;
    const simdjson::error_code error
        = scalarRoot_ ? simdjson::INCORRECT_TYPE : value_.get_object().get(object);
    if (error == simdjson::INCORRECT_TYPE)
        throw JsonReadError(QCoreApplication::translate(
            "JsonReader", "The %1 is malformed: it should be an object, but it is %2.")
                                .arg(QLatin1String(what), QLatin1String(describe())));
    checkJson(error);
    return object;
}

void JsonValue::skip()
{
    if (!scalarRoot_)
        json_detail::skipValue(value_);
}

size_t json_detail::findKey(
    simdjson::ondemand::field &field, const std::string_view *keys, size_t count, size_t next)
{
    // The key's bytes as they stand in the text are compared first: the
    // keys sought hold no quote or backslash, so an equal raw key is that
    // key, and unescaping every key cost a tenth of a page's reading.
    const simdjson::ondemand::raw_json_string raw = field.key();
    if (next < count && raw.unsafe_is_equal(keys[next]))
        return next;
    for (size_t i = 0; i < count; ++i) {
        if (raw.unsafe_is_equal(keys[i]))
            return i;
    }
    // A key written with escapes ("\u0069d") can still be one of them.
    const char *byte = raw.raw();
    while (*byte != '"' && *byte != '\\')
        ++byte;
    if (*byte == '"')
        return count;
    std::string_view key;
    checkJson(field.unescaped_key().get(key));
    return size_t(std::find(keys, keys + count, key) - keys);
}

void json_detail::failMissing(const char *what, std::string_view key)
{
    simdjson::ondemand::value none;
    const JsonField absent(none, json_type::null, key, what, nullptr);
    absent.failMissing();
}

void JsonField::fail(const char *expected, const char *actual) const
{
    throw JsonReadError(QCoreApplication::translate(
        "JsonReader", "The %1 is malformed: \"%2\" should be %3, but it is %4.")
                            .arg(QLatin1String(what_), toQString(key_), QLatin1String(expected),
                                QLatin1String(actual)));
}

void JsonField::failMissing() const
{
    throw JsonReadError(
        QCoreApplication::translate("JsonReader", "The %1 is malformed: \"%2\" is missing.")
            .arg(QLatin1String(what_), toQString(key_)));
}

void JsonField::failElement(const char *elementName, JsonValue element)
{
    throw JsonReadError(QCoreApplication::translate("JsonReader",
        "The %1 list is malformed: every element should be "
        "an object, but one is %2.")
                            .arg(QLatin1String(elementName), QLatin1String(element.describe())));
}

bool JsonField::notNull()
{
    if (type_ != json_type::null) [[likely]]
        return true;
    checkNull(value_);
    return false;
}

bool JsonField::readInt(qint64 &value)
{
    if (!notNull())
        return false;
    if (type_ != json_type::number)
        fail("an integer", describeType(type_));
    const simdjson::ondemand::number number = readNumber(value_);
    switch (number.get_number_type()) {
    case number_type::signed_integer:
        value = number.get_int64();
        return true;
    case number_type::unsigned_integer:
        fail("an integer of at most 64 bits", "an integer");
    case number_type::floating_point_number:
        break;
    }
    fail("an integer", "a decimal number");
}

bool JsonField::readDouble(double &value)
{
    if (!notNull())
        return false;
    if (type_ != json_type::number)
        fail("a number", describeType(type_));
    value = readNumber(value_).as_double();
    return true;
}

bool JsonField::readUtf8(std::string_view &text)
{
    if (!notNull())
        return false;
    if (type_ != json_type::string)
        fail("a string", describeValue(value_));
    checkJson(value_.get_string().get(text));
    return true;
}

std::optional<QString> JsonField::optionalString()
{
    std::string_view utf8;
    return readUtf8(utf8) ? std::optional(toQString(utf8)) : std::nullopt;
}

std::optional<QString> JsonField::pooledString()
{
    if (!pool_)
        return optionalString();
    std::string_view utf8;
    return readUtf8(utf8) ? std::optional(pool_->text(utf8)) : std::nullopt;
}

void JsonField::readCode(Utf8Code &code)
{
    std::string_view utf8;
    if (readUtf8(utf8))
        code.assign(utf8);
}

bool JsonField::readBool(bool &value)
{
    if (!notNull())
        return false;
    if (type_ != json_type::boolean)
        fail("true or false", describeValue(value_));
    checkJson(value_.get_bool().get(value));
    return true;
}

std::optional<DateTime> JsonField::optionalDateTime()
{
    std::string_view utf8;
    if (!readUtf8(utf8))
        return std::nullopt;
    const std::optional<DateTime> value = dateTimeFromUtf8(utf8);
    if (!value)
        throw JsonReadError(
            QCoreApplication::translate("JsonReader",
                "The %1 is malformed: \"%2\" should be an ISO-8601 "
                "date-time, but it is \"%3\".")
                .arg(QLatin1String(what_), toQString(key_), toQString(utf8).left(64)));
    return value;
}

bool JsonField::isString()
{
    return type_ == json_type::string;
}

void JsonField::skip()
{
    json_detail::skipValue(value_);
}

std::optional<JsonValue> JsonField::optionalObject()
{
    if (!notNull())
        return std::nullopt;
    if (type_ != json_type::object)
        fail("an object", describeValue(value_));
    return JsonValue(value_);
}

std::optional<simdjson::ondemand::array> JsonField::optionalArray()
{
    if (!notNull())
        return std::nullopt;
    if (type_ != json_type::array)
        fail("an array", describeValue(value_));
    simdjson::ondemand::array array;
    checkJson(value_.get_array().get(array));
    return array;
}

namespace {

// The text of a root object that holds a long list under one key, cut into
// slices of whole elements. Each slice becomes a small text of its own
// ({"key":[elements]}), so the parser's index covers one slice at a time, not
// the whole answer; the bytes of the slices already read are given back to
// the system. It only finds where elements begin and end (strings passed
// over whole, brackets counted); reading them is the parser's. The first key
// of the root that is the list's, written without escapes, is the one
// sliced; any other text is not found (and read whole).
class JsonListSlices
{
public:
    JsonListSlices(QByteArray &text, std::string_view key, qsizetype sliceBytes);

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

} // namespace

// The bytes and the index simdjson builds of them in one pass.
struct JsonText::Reading
{
    explicit Reading(QByteArray text)
        : bytes(padded(std::move(text)))
    { }
    ~Reading()
    {
        document = {};
        if (parser)
            spareParser().giveBack(std::move(parser));
    }

    JsonValue root()
    {
        if (!parser)
            parser = spareParser().take();
        checkJson(parser->iterate(bytes.constData(), size_t(bytes.size()), size_t(bytes.capacity()))
                      .get(document));
        JsonValue root = JsonValue::root(document);
        scalarRoot = root.isScalarRoot();
        return root;
    }

    void checkEnd()
    {
        if (scalarRoot) {
            checkJson(jsonWellFormedError(bytes));
            return;
        }
        // Past the root, only the end of the text may come.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            throw JsonSyntaxError(simdjson::TRAILING_CONTENT);
    }

    // Reads `text` from now on instead.
    void rereadWhole(QByteArray text)
    {
        document = {};
        bytes = padded(std::move(text));
        scalarRoot = false;
    }

    QByteArray bytes;
    std::unique_ptr<simdjson::ondemand::parser> parser;
    simdjson::ondemand::document document;
    bool scalarRoot = false;
};

JsonText::JsonText(QByteArray bytes)
    : reading_(std::make_unique<Reading>(std::move(bytes)))
{ }

JsonText::~JsonText() = default;

const QByteArray &JsonText::bytes() const
{
    return reading_->bytes;
}

void JsonText::readWith(const std::function<void(JsonValue &)> &read)
{
    try {
        JsonValue root = reading_->root();
        read(root);
        reading_->checkEnd();
    } catch (const JsonSyntaxError &) {
        throw;
    } catch (const JsonReadError &) {
        // A text can be wrong in its shape and malformed further on: it is
        // then malformed, as a reading of all of it first would say.
        checkJson(jsonWellFormedError(reading_->bytes));
        throw;
    }
}

bool JsonText::readSliced(std::string_view key, JsonSlicing slicing,
    const std::function<void(JsonField &)> &elements, const std::function<void(JsonValue &)> &whole)
{
    if (reading_->bytes.size() < slicing.smallestText) {
        readWith(whole);
        return false;
    }
    JsonListSlices slices(reading_->bytes, key, slicing.sliceBytes);
    if (!slices.found()) {
        readWith(whole);
        return false;
    }
    TextPool pool;
    try {
        const std::string_view keys[] = {key};
        QByteArray sliceText;
        while (slices.next(sliceText)) {
            JsonText slice(std::move(sliceText));
            slice.readWith([&](JsonValue &root) {
                readJsonObject(root, "list", keys, 0, &pool,
                    [&](size_t, JsonField &field) { elements(field); });
            });
            slices.done();
        }
    } catch (const JsonReadError &) {
        // What a reading of the whole text would say: the elements read so
        // far were well-formed and right, so it is said by the text without
        // them.
        reading_->rereadWhole(slices.unread());
        readWith(whole);
        throw;
    }
    reading_->rereadWhole(slices.rest());
    readWith(whole);
    return true;
}

simdjson::error_code jsonWellFormedError(const QByteArray &bytes)
{
    simdjson::dom::parser parser;
    return parser.parse(bytes.constData(), size_t(bytes.size()), true).error();
}

bool JsonText::isWellFormed(const QByteArray &bytes)
{
    return jsonWellFormedError(bytes) == simdjson::SUCCESS;
}

QString describeFailure(const std::exception &failure)
{
    if (const auto *readError = dynamic_cast<const JsonReadError *>(&failure))
        return readError->description();
    return QString::fromUtf8(failure.what());
}

JsonListSlices::JsonListSlices(QByteArray &text, std::string_view key, qsizetype sliceBytes)
    : text_(text)
    , key_(key)
    , sliceBytes_(sliceBytes)
    , ownsText_(text.isDetached())
{
    // The root object's keys, up to the list's: a key with an escape might
    // be the list's written otherwise, so such a text is read whole.
    const char *bytes = text_.constData();
    const qsizetype size = text_.size();
    qsizetype at = skipSpace(0);
    if (at >= size || bytes[at] != '{')
        return;
    at = skipSpace(at + 1);
    while (at < size && bytes[at] == '"') {
        const qsizetype keyEnd = endOfValue(at);
        if (keyEnd < 0)
            return;
        const std::string_view rawKey(bytes + at + 1, size_t(keyEnd - at - 2));
        if (rawKey.find('\\') != std::string_view::npos)
            return;
        at = skipSpace(keyEnd);
        if (at >= size || bytes[at] != ':')
            return;
        at = skipSpace(at + 1);
        if (rawKey == key_) {
            if (at < size && bytes[at] == '[') {
                open_ = at;
                next_ = at + 1;
                released_ = at + 1;
            }
            return;
        }
        at = skipSpace(endOfValue(at));
        if (at <= 0 || at >= size || bytes[at] != ',')
            return;
        at = skipSpace(at + 1);
    }
}

qsizetype JsonListSlices::skipSpace(qsizetype at) const
{
    const char *bytes = text_.constData();
    const qsizetype size = text_.size();
    while (at >= 0 && at < size
        && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t'))
        ++at;
    return at;
}

// Strings are passed over whole and brackets counted; whether the value is
// well-formed is for the parser to say when it reads the slice.
qsizetype JsonListSlices::endOfValue(qsizetype at) const
{
    const char *bytes = text_.constData();
    const qsizetype size = text_.size();
    int depth = 0;
    for (qsizetype i = at; i < size; ++i) {
        switch (bytes[i]) {
        case '"':
            for (++i; i < size && bytes[i] != '"'; ++i)
                if (bytes[i] == '\\')
                    ++i;
            if (i >= size)
                return -1;
            if (depth == 0)
                return i + 1;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
            break;
        case ',':
        case ' ':
        case '\n':
        case '\r':
        case '\t':
            if (depth == 0)
                return i;
            break;
        default:
            break;
        }
    }
    return depth == 0 ? size : -1;
}

bool JsonListSlices::next(QByteArray &slice)
{
    if (close_ >= 0)
        return false;
    const char *bytes = text_.constData();
    const qsizetype size = text_.size();
    sliceStart_ = skipSpace(next_);
    if (sliceStart_ < size && bytes[sliceStart_] == ']' && next_ == open_ + 1) {
        close_ = sliceStart_;
        return false;
    }
    qsizetype at = sliceStart_;
    for (;;) {
        sliceEnd_ = endOfValue(at);
        if (sliceEnd_ <= at)
            throw JsonSyntaxError(simdjson::TAPE_ERROR);
        const qsizetype after = skipSpace(sliceEnd_);
        if (after >= size)
            throw JsonSyntaxError(simdjson::TAPE_ERROR);
        if (bytes[after] == ']') {
            close_ = after;
            break;
        }
        if (bytes[after] != ',')
            throw JsonSyntaxError(simdjson::TAPE_ERROR);
        next_ = after + 1;
        if (sliceEnd_ - sliceStart_ >= sliceBytes_)
            break;
        at = skipSpace(next_);
    }
    const qsizetype elements = sliceEnd_ - sliceStart_;
    slice.clear();
    slice.reserve(qsizetype(key_.size()) + elements + 8 + qsizetype(simdjson::SIMDJSON_PADDING));
    slice.append("{\"").append(key_.data(), qsizetype(key_.size())).append("\":[");
    slice.append(bytes + sliceStart_, elements).append("]}");
    return true;
}

void JsonListSlices::done()
{
#if defined(Q_OS_LINUX)
    // Whole pages only: the bytes around them are still the allocation's.
    if (!ownsText_)
        return;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto base = quintptr(text_.data());
    const quintptr from = (base + quintptr(released_) + page - 1) & ~(page - 1);
    const quintptr to = (base + quintptr(sliceEnd_)) & ~(page - 1);
    if (to > from) {
        // Page addresses are computed as numbers; the cast back is the point.
        void *const start = reinterpret_cast<void *>(from); // NOLINT(performance-no-int-to-ptr)
        madvise(start, to - from, MADV_DONTNEED);
        released_ = qsizetype(to - base);
    }
#endif
}

QByteArray JsonListSlices::rest() const
{
    return text_.first(open_) + "[]" + text_.sliced(close_ + 1);
}

QByteArray JsonListSlices::unread() const
{
    return text_.first(open_ + 1) + text_.sliced(sliceStart_);
}
