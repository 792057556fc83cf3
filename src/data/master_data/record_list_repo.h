#pragma once

#include "core/json/json_reader.h"
#include "data/http/base_api.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

// The records under "data" of a list answer; `recordName` names one of them
// in error texts, e.g. "product".
template <typename Record> QList<Record> readDataList(JsonValue answer, const char *recordName)
{
    static constexpr JsonKey data("data");
    static constexpr const JsonKey *keys[] = {&data};
    QList<Record> records;
    readJsonObject(answer, "server's answer", keys, 1, nullptr, [&](size_t, JsonField &list) {
        records = list.present(list.optionalObjectArray<Record>(
            recordName, [](JsonValue record, TextPool *) { return Record::fromJson(record); }));
    });
    return records;
}

// A repository that fetches one kind of record and keeps the list of its
// last successful fetch. A failed fetch leaves the list as it was.
template <typename Record> class RecordListRepo : public QObject
{
public:
    using RecordPtr = std::shared_ptr<const Record>;

    const QList<RecordPtr> &data() const { return data_; }
    const QString &path() const { return path_; }

    // GET path + "/get_all" (or "/getall"); throws ApiException or JsonReadError.
    QCoro::Task<> getAll()
    {
        QPointer<QObject> self(this);
        auto fetching = api_.getAll({}, path_ + getAllSuffix_);
        const HttpResponse response = co_await std::move(fetching);
        if (!self)
            co_return;
        const QList<Record> read = response.readJson(
            [this](JsonValue answer) { return readDataList<Record>(answer, recordName_); });
        QList<RecordPtr> records;
        records.reserve(read.size());
        for (const Record &record : read)
            records.append(std::make_shared<const Record>(record));
        data_ = std::move(records);
    }

protected:
    RecordListRepo(
        BaseAPI &api, QString path, QString getAllSuffix, const char *recordName, QObject *parent)
        : QObject(parent)
        , api_(api)
        , path_(std::move(path))
        , getAllSuffix_(std::move(getAllSuffix))
        , recordName_(recordName)
    { }

    BaseAPI &api_;

private:
    QString path_;
    QString getAllSuffix_;
    const char *recordName_;
    QList<RecordPtr> data_;
};
