#include "core/json/text_pool.h"
#include "core/json/short_bytes.h"
#include "core/short_text_hash.h"

#include <algorithm>

size_t TextPool::hashOf(std::string_view utf8)
{
    ShortTextHasher hasher;
    hasher.add(utf8);
    return hasher.value();
}

QString TextPool::text(std::string_view utf8)
{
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
    std::vector<Entry> old(std::max<size_t>(64, entries_.size() * 2));
    old.swap(entries_);
    const size_t mask = entries_.size() - 1;
    for (Entry &entry : old) {
        if (!entry.occupied)
            continue;
        size_t i = entry.hash & mask;
        while (entries_[i].occupied)
            i = (i + 1) & mask;
        entries_[i] = std::move(entry);
    }
}
