#pragma once

#include <QStringView>
#include <QtGlobal>
#include <cstring>
#include <string_view>

// Up to eight bytes as a little-endian word, zero-padded, without a byte
// loop: two overlapping reads hold the same bytes where they overlap.
inline quint64 loadUpTo8(const char *bytes, size_t size)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "words are packed as little-endian loads");
    const auto load = [bytes]<typename Word>(Word, size_t at) {
        Word word;
        std::memcpy(&word, bytes + at, sizeof word);
        return quint64(word);
    };
    if (size >= 8)
        return load(quint64(), 0);
    if (size >= 4)
        return load(quint32(), 0) | (load(quint32(), size - 4) << (8 * (size - 4)));
    if (size >= 2)
        return load(quint16(), 0) | (load(quint16(), size - 2) << (8 * (size - 2)));
    return size == 1 ? quint64(static_cast<unsigned char>(bytes[0])) : 0;
}

// A quick, unkeyed hash for the short codes that tables in this program are
// keyed by (item codes, warehouses, units): eight bytes at a time, the tail
// gathered in a register (a short copy through memory would stall the load
// that follows it). Not for texts an attacker chooses to collide.
class ShortTextHasher
{
public:
    void add(std::string_view bytes) { addBytes(bytes.data(), bytes.size()); }
    void add(QStringView text)
    {
        addBytes(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2);
    }
    size_t value() const { return size_t(hash_ ^ (hash_ >> 29)); }

private:
    void addBytes(const char *bytes, size_t size)
    {
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            quint64 word;
            std::memcpy(&word, bytes + i, sizeof word);
            mix(word);
        }
        // The length goes in too, so "AB" + "C" and "A" + "BC" differ.
        mix(loadUpTo8(bytes + i, size - i) ^ (quint64(size) << 56));
    }
    void mix(quint64 word)
    {
        hash_ = (hash_ ^ word) * 0x9E3779B97F4A7C15ull;
        hash_ ^= hash_ >> 32;
    }

    quint64 hash_ = 0x243F6A8885A308D3ull;
};
