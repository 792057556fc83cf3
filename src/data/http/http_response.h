#pragma once

#include "core/json/json_text.h"

#include <QByteArray>
#include <QString>
#include <functional>

// A received answer: status line and body. A JSON body is read when a
// repository asks for its records, in one pass over the bytes as received.
struct HttpResponse
{
    int statusCode = 0;
    QString reasonPhrase;
    // The body as received; when it could be, with room after its end for
    // the JSON reader's padding, so it is read where it lies.
    QByteArray rawBody;
    bool jsonContent = false; // the content type says JSON

    // Whether the body is JSON: its content type says so and it is one
    // well-formed JSON value. Reads all of it: for small answers.
    bool isJson() const;

    // Reads the body, which must be a JSON object, with `read(JsonValue)`.
    // Throws JsonReadError, with words for people, when it is not.
    template <typename Read> auto readJson(Read &&read) const
    {
        using Result = decltype(read(std::declval<JsonValue &>()));
        std::optional<Result> result;
        readObject(JsonText(rawBody), [&](JsonText &text) {
            text.read([&](JsonValue &root) {
                checkObject(root);
                result.emplace(read(root));
            });
        });
        return std::move(*result);
    }

    // The same for an answer whose root holds a long `list`: a large one is
    // read a slice at a time, its bytes given back as they are read, so the
    // answer is used up.
    template <typename Read, typename Root, typename Element>
    Root readJson(Read &&read, const JsonLongList<Root, Element> &list, JsonSlicing slicing = {}) &&
    {
        std::optional<Root> root;
        readObject(JsonText(std::move(rawBody)), [&](JsonText &text) {
            root.emplace(text.read(
                [&](JsonValue &value) {
                    checkObject(value);
                    return read(value);
                },
                list, slicing));
        });
        return std::move(*root);
    }

    // The text under "message"; throws JsonReadError when there is none.
    QString messageText() const;
    // The same, or nothing when the body is not a JSON object with a text
    // there.
    std::optional<QString> optionalMessageText() const;

private:
    // Runs `reading(text)` on a JSON body, with the failures said in words
    // for people.
    void readObject(JsonText &&text, const std::function<void(JsonText &)> &reading) const;
    // Throws unless the root is an object.
    static void checkObject(JsonValue &root);
    [[noreturn]] static void failNotJson(const QByteArray &body);
    [[noreturn]] static void failNotObject(const char *actual);
};
