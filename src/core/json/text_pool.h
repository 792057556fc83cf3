#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <string_view>

// Texts that repeat throughout one answer (item codes, warehouses,
// units) are made once and shared: a repeat costs a hash lookup instead of
// an allocation, a conversion and, later, a free. The pool keeps its own
// copy of each distinct text's bytes (a few hundred codes), so it may span
// readings whose buffers are reused, as the slices of a large answer are.
class TextPool
{
public:
    QString text(std::string_view utf8);

private:
    QHash<QByteArray, QString> texts_;
};
