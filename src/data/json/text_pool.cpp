/*
 * Turns repeated UTF-8 texts into shared QStrings through an open-addressed hash table with linear
 * probing. The bytes are converted on first sight; later requests for the same bytes get a copy of
 * the stored QString, which shares its data.
 */
#include "data/json/text_pool.h"
#include "data/json/short_bytes.h"

#include <algorithm>
#include <cstring>

size_t TextPool::hashOf(std::string_view utf8)
{
    // Codes are short: eight bytes at a time, the tail gathered in a register.
    quint64 hash = 0x243F6A8885A308D3ull ^ utf8.size();
    const auto mix = [&hash](quint64 word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 32;
    };
    size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, utf8.data() + i, sizeof word);
        mix(word);
    }
    quint64 tail = 0;
    for (size_t shift = 0; i < utf8.size(); ++i, shift += 8)
        tail |= quint64(static_cast<unsigned char>(utf8[i])) << shift;
    // Mixed in even when zero. The length in the seed keeps "a" apart from "a" followed by a zero
    // byte, whose tails are equal.
    mix(tail);
    return size_t(hash);
}

QString TextPool::text(std::string_view utf8)
{
    // Keeps at least half of the slots free, so the probe below ends. With 64 slots and 32 used,
    // 33 * 2 = 66 > 64 doubles the table.
    if ((used_ + 1) * 2 > entries_.size())
        grow();
    const size_t hash = hashOf(utf8);
    const size_t mask = entries_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Entry &entry = entries_[i];
        if (!entry.occupied) {
            entry = {true, hash, utf8, QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))};
            ++used_;
            return entry.text;
        }
        if (entry.hash == hash && equalBytes(entry.utf8, utf8))
            return entry.text;
    }
}

void TextPool::grow()
{
    // From empty the sizes run 64, 128, 256, so size - 1 works as a bit mask.
    std::vector<Entry> old(std::max<size_t>(64, entries_.size() * 2));
    old.swap(entries_);
    const size_t mask = entries_.size() - 1;
    for (Entry &entry : old) {
        if (!entry.occupied)
            continue;
        // Entries are already distinct, so the stored hash is enough and no bytes are compared.
        size_t i = entry.hash & mask;
        while (entries_[i].occupied)
            i = (i + 1) & mask;
        entries_[i] = std::move(entry);
    }
}
