/*
 * Parses JSON bytes into a shared document and turns exceptions into text.
 */
#include "data/json/json_document.h"
#include "data/json/json_read_error.h"

std::shared_ptr<const JsonDocument> JsonDocument::parse(QByteArrayView bytes)
{
    std::shared_ptr<JsonDocument> document(new JsonDocument);
    // The last argument lets simdjson copy input that lacks the padding it needs.
    const auto result = document->parser_.parse(bytes.data(), size_t(bytes.size()), true);
    if (result.error() != simdjson::SUCCESS)
        return nullptr;
    // The root points into memory owned by parser_, so both must live in the same document.
    document->root_ = result.value_unsafe();
    return document;
}

QString describeFailure(const std::exception &failure)
{
    if (const auto *readError = dynamic_cast<const JsonReadError *>(&failure))
        return readError->description();
    return QString::fromUtf8(failure.what());
}
