#pragma once

#include <QString>
#include <string_view>
#include <vector>

// Texts that repeat throughout one answer (item codes, warehouses,
// units) are made once and shared: a repeat costs a hash lookup instead of
// an allocation, a conversion and, later, a free. The pool's keys view the
// bytes of the text being read, so it must not outlive that reading.
class TextPool
{
public:
    QString text(std::string_view utf8);

private:
    struct Entry
    {
        bool occupied = false;
        size_t hash = 0;
        std::string_view utf8;
        QString text;
    };

    static size_t hashOf(std::string_view utf8);
    void grow();

    // Open addressing with linear probing.
    std::vector<Entry> entries_;
    size_t used_ = 0;
};
