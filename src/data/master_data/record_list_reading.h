#pragma once

#include "core/json/json_reader.h"
#include "data/http/http_response.h"

#include <QList>

// The records under "data" of a list answer; `recordName` names one of them
// in error texts, e.g. "product".
template <typename Record> QList<Record> readDataList(JsonValue answer, const char *recordName)
{
    static constexpr std::string_view keys[] = {"data"};
    QList<Record> records;
    readJsonObject(answer, "server's answer", keys, 1, nullptr, [&](size_t, JsonField &list) {
        records = list.present(list.optionalObjectArray<Record>(
            recordName, [](JsonValue record, TextPool *) { return Record::fromJson(record); }));
    });
    return records;
}

// The same from a whole answer.
template <typename Record>
QList<Record> readDataList(const HttpResponse &answer, const char *recordName)
{
    return answer.readJson(
        [recordName](JsonValue root) { return readDataList<Record>(root, recordName); });
}
