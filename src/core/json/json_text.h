#pragma once

#include "core/json/json_read_error.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// What a JSON text is to the code around its readers: a text read whole by
// one reading function. How the bytes are read, and the parser that reads
// them, stay in `core/json` and in the record readers' sources
// (`json_reader.h`), so screens and state holders do not compile them.

class JsonValue;
class JsonField;

// A list of records under one key of a text's root object, which may be
// long: an answer of hundreds of megabytes is nearly all one such list.
template <typename Root, typename Element> struct JsonLongList
{
    std::string_view key;
    QList<Element> Root::*list;
    const char *elementName; // for error texts, e.g. "goods issue"
    // The elements under the key (none for null), as the root's reading
    // reads them.
    std::optional<QList<Element>> (*readElements)(JsonField &field);
};

// How a long list is read: texts from `smallestText` bytes on a slice of
// about `sliceBytes` at a time.
struct JsonSlicing
{
    qsizetype smallestText = qsizetype(8) << 20;
    qsizetype sliceBytes = qsizetype(1) << 20;
};

// A whole JSON text being read: its bytes (read in place when their buffer
// has room for the parser's padding after the end, copied once otherwise).
class JsonText
{
public:
    explicit JsonText(QByteArray bytes);
    ~JsonText();
    JsonText(const JsonText &) = delete;
    JsonText &operator=(const JsonText &) = delete;

    // Reads the whole text with `read(JsonValue root)`, which must read or
    // skip all of the root. Throws JsonReadError (JsonSyntaxError when the
    // text is not one well-formed JSON value, whatever the reading met
    // before) or what `read` throws.
    template <typename Read> auto read(Read &&read)
    {
        using Result = decltype(read(std::declval<JsonValue &>()));
        if constexpr (std::is_void_v<Result>) {
            readWith([&](JsonValue &root) { read(root); });
        } else {
            std::optional<Result> result;
            readWith([&](JsonValue &root) { result.emplace(read(root)); });
            return std::move(*result);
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
        QList<Element> elements;
        std::optional<Root> root;
        const bool sliced = readSliced(
            list.key, slicing,
            [&](JsonField &field) {
                if (std::optional<QList<Element>> read = list.readElements(field))
                    elements.append(std::move(*read));
            },
            [&](JsonValue &value) { root.emplace(read(value)); });
        if (sliced)
            (*root).*list.list = std::move(elements);
        return std::move(*root);
    }

    // The bytes being read: after a failure in a slice, those not read yet.
    const QByteArray &bytes() const;

    // Whether the text is one well-formed JSON value; reads all of it.
    static bool isWellFormed(const QByteArray &bytes);

private:
    struct Reading;

    void readWith(const std::function<void(JsonValue &)> &read);
    // Reads the list under `key` a slice at a time with `elements` and the
    // rest of the root (the list left empty) with `whole`: true. False when
    // the text is small, or the list is not found so, and was read whole
    // with `whole`.
    bool readSliced(std::string_view key, JsonSlicing slicing,
        const std::function<void(JsonField &)> &elements,
        const std::function<void(JsonValue &)> &whole);

    std::unique_ptr<Reading> reading_;
};
