#include "core/json/text_pool.h"

QString TextPool::text(std::string_view utf8)
{
    // Looked up without a copy; copied only when new.
    const QByteArray bytes = QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()));
    if (const auto found = texts_.constFind(bytes); found != texts_.cend())
        return *found;
    const QString text = QString::fromUtf8(bytes);
    texts_.insert(QByteArray(utf8.data(), qsizetype(utf8.size())), text);
    return text;
}
