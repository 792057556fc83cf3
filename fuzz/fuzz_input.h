#pragma once

#include "core/json/json_document.h"
#include "core/json/json_read_error.h"

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <memory>

// libFuzzer's entry point; the replay runner in the test suite calls the same one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

inline QByteArrayView fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs `read` on the input when it is JSON. A JsonReadError is the readers'
// documented answer to bad input; anything else escapes and is a finding.
template <typename Read> void readJson(const uint8_t *data, size_t size, Read read)
{
    const std::shared_ptr<const JsonDocument> document = JsonDocument::parse(fuzzBytes(data, size));
    if (!document)
        return;
    try {
        read(document->root());
    } catch (const JsonReadError &) { }
}
