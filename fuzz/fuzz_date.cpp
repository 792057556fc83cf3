// Dates and times as the server writes them.
#include "core/date_time.h"
#include "core/formatters.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    if (const std::optional<DateTime> parsed = DateTime::parseIso8601(text)) {
        // What is written back must read again as the same moment.
        const std::optional<DateTime> again = DateTime::parseIso8601(parsed->toIso8601());
        if (!again || *again != *parsed)
            __builtin_trap();
        dateFormatter(*parsed);
    }
    return 0;
}
