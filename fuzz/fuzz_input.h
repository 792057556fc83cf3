#pragma once

#include "core/json/json_reader.h"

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

// Runs `read` on the root of the input. A JsonReadError (a malformed text
// included) is the readers' documented answer to bad input; anything else
// escapes and is a finding.
template <typename Read> void readJson(const uint8_t *data, size_t size, Read read)
{
    try {
        JsonText text(fuzzBytes(data, size).toByteArray());
        text.read([&](JsonValue root) {
            read(root);
            return true;
        });
    } catch (const JsonReadError &) { }
}
