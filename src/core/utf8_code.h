#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// A code a record holds but seldom shows (an item, warehouse or unit code),
// kept as the UTF-8 it arrived in, or absent. A page holds tens of thousands
// of them: up to 15 bytes live inside the value, so reading one makes no
// allocation. Longer codes are kept whole on the heap.
class Utf8Code
{
public:
    Utf8Code() noexcept { setAbsent(); }
    Utf8Code(std::nullopt_t) noexcept
        : Utf8Code()
    { }
    Utf8Code(std::string_view utf8)
    {
        if (utf8.size() <= maxInlineSize)
            setInline(utf8);
        else
            setHeap(utf8);
    }
    Utf8Code(const char *utf8)
        : Utf8Code(std::string_view(utf8))
    { }
    Utf8Code(const std::string &utf8)
        : Utf8Code(std::string_view(utf8))
    { }

    Utf8Code(const Utf8Code &other)
    {
        if (other.isHeap())
            setHeap(other.view());
        else
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
    Utf8Code(Utf8Code &&other) noexcept
    {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.setAbsent();
    }
    Utf8Code &operator=(const Utf8Code &other)
    {
        if (this != &other)
            *this = Utf8Code(other);
        return *this;
    }
    Utf8Code &operator=(Utf8Code &&other) noexcept
    {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.setAbsent();
        }
        return *this;
    }
    ~Utf8Code() { release(); }

    // Becomes `utf8`, in place.
    void assign(std::string_view utf8)
    {
        release();
        if (utf8.size() <= maxInlineSize)
            setInline(utf8);
        else
            setHeap(utf8);
    }

    explicit operator bool() const { return tag() != absentTag; }
    // The bytes; empty when absent.
    std::string_view view() const
    {
        if (isHeap())
            return {heap().data, heap().size};
        return {bytes_, tag() == absentTag ? 0 : size_t(tag())};
    }
    // The code as a text for the screen or a sum; none when absent.
    std::optional<QString> text() const
    {
        if (!*this)
            return std::nullopt;
        const std::string_view utf8 = view();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    static Utf8Code fromText(const std::optional<QString> &text)
    {
        if (!text)
            return {};
        const QByteArray utf8 = text->toUtf8();
        return Utf8Code(std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    friend bool operator==(const Utf8Code &a, const Utf8Code &b)
    {
        if (!a.isHeap() && !b.isHeap())
            return std::memcmp(a.bytes_, b.bytes_, sizeof a.bytes_) == 0;
        return a.isHeap() && b.isHeap() && a.view() == b.view();
    }

private:
    // The last byte tells what the value holds: the size of an inline code,
    // or one of these.
    static constexpr size_t maxInlineSize = 15;
    static constexpr unsigned char heapTag = 0x40;
    static constexpr unsigned char absentTag = 0x80;
    struct Heap
    {
        char *data;
        quint32 size;
    };

    unsigned char tag() const { return static_cast<unsigned char>(bytes_[maxInlineSize]); }
    void setTag(unsigned char tag) { bytes_[maxInlineSize] = static_cast<char>(tag); }
    bool isHeap() const { return tag() == heapTag; }
    Heap heap() const
    {
        Heap heap;
        std::memcpy(static_cast<void *>(&heap.data), bytes_, sizeof heap.data);
        std::memcpy(&heap.size, bytes_ + sizeof heap.data, sizeof heap.size);
        return heap;
    }

    // Bytes past the code are zero, so two inline codes compare as two words.
    void setAbsent()
    {
        std::memset(bytes_, 0, sizeof bytes_);
        setTag(absentTag);
    }
    void setInline(std::string_view utf8)
    {
        std::memset(bytes_, 0, sizeof bytes_);
        if (!utf8.empty())
            std::memcpy(bytes_, utf8.data(), utf8.size());
        setTag(static_cast<unsigned char>(utf8.size()));
    }
    void setHeap(std::string_view utf8)
    {
        // A JSON answer is far below 4 GB, so the size fits beside the pointer.
        const Heap heap {new char[utf8.size()], quint32(utf8.size())};
        std::memcpy(heap.data, utf8.data(), utf8.size());
        std::memcpy(bytes_, static_cast<const void *>(&heap.data), sizeof heap.data);
        std::memcpy(bytes_ + sizeof heap.data, &heap.size, sizeof heap.size);
        setTag(heapTag);
    }
    void release()
    {
        if (isHeap())
            delete[] heap().data;
    }

    alignas(8) char bytes_[maxInlineSize + 1];
};

inline size_t qHash(const Utf8Code &code, size_t seed = 0) noexcept
{
    return qHash(QByteArrayView(code.view()), seed);
}
