#pragma once

#include "core/json/json_reader.h"

#include <QByteArray>
#include <QString>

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
        if (!jsonContent)
            failNotJson(rawBody);
        JsonText text(rawBody);
        return readObject(
            text, [&](auto &&object) { return text.read(object); }, read);
    }

    // The same for an answer whose root holds a long `list`: a large one is
    // read a slice at a time, its bytes given back as they are read, so the
    // answer is used up.
    template <typename Read, typename Root, typename Element>
    Root readJson(Read &&read, const JsonLongList<Root, Element> &list, JsonSlicing slicing = {}) &&
    {
        if (!jsonContent)
            failNotJson(rawBody);
        JsonText text(std::move(rawBody));
        return readObject(
            text, [&](auto &&object) { return text.read(object, list, slicing); }, read);
    }

    // The text under "message"; throws JsonReadError when there is none.
    QString messageText() const;
    // The same, or nothing when the body is not a JSON object with a text
    // there.
    std::optional<QString> optionalMessageText() const;

private:
    // Reads the text with `reading(object)`, where `object` is `read` for a
    // root that must be an object.
    template <typename Reading, typename Read>
    static auto readObject(JsonText &text, Reading &&reading, Read &&read)
    {
        try {
            return reading([&](JsonValue root) {
                if (!root.isObject())
                    failNotObject(root.describe());
                return read(root);
            });
        } catch (const JsonSyntaxError &) {
            failNotJson(text.bytes());
        }
    }
    [[noreturn]] static void failNotJson(const QByteArray &body);
    [[noreturn]] static void failNotObject(const char *actual);
};
