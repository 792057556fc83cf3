#pragma once

#include <QtGlobal>
#include <cstring>
#include <string_view>

// Keys and codes in JSON answers are a few bytes long; for them a library
// call costs more than the comparison itself.
inline bool equalBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto load64 = [](const char *bytes) {
        quint64 word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    };
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8)
        if (load64(a.data() + i) != load64(b.data() + i))
            return false;
    for (; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
