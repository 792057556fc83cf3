#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <simdjson.h>

// A parsed JSON text. Elements handed out stay valid as long as the document
// lives, so documents are shared rather than copied.
class JsonDocument
{
public:
    // Null when the bytes are not one well-formed JSON value.
    static std::shared_ptr<const JsonDocument> parse(QByteArrayView bytes);
    // The same, reading `bytes` in place when it has room for the parser's
    // padding after its end, so a large answer is not copied once more.
    static std::shared_ptr<const JsonDocument> parseInPlace(const QByteArray &bytes);

    simdjson::dom::element root() const { return root_; }

    JsonDocument(const JsonDocument &) = delete;
    JsonDocument &operator=(const JsonDocument &) = delete;
    ~JsonDocument();

private:
    // Texts above this size are parsed into a document of their own.
    static constexpr size_t largeDocumentBytes = size_t(8) << 20;

    explicit JsonDocument(std::unique_ptr<simdjson::dom::parser> parser);
    static std::shared_ptr<const JsonDocument> read(const char *bytes, size_t size, bool padded);

    std::unique_ptr<simdjson::dom::parser> parser_; // holds the values of a small text
    simdjson::dom::document ownValues_; // the values of a large text
    simdjson::dom::element root_;
};
