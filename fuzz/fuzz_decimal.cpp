// Typed and pasted numbers.
#include "core/formatters.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // NumberFormatError is the expected answer to bad text; any other exception escapes as a
    // finding.
    try {
        formatStringToDecimal(QString::fromUtf8(fuzzBytes(data, size)));
    } catch (const NumberFormatError &) { }
    return 0;
}
