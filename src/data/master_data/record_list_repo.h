#pragma once

#include "data/http/base_api.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

// A repository that fetches one kind of record and keeps the list of its
// last successful fetch. A failed fetch leaves the list as it was.
template <typename Record> class RecordListRepo : public QObject
{
public:
    using RecordPtr = std::shared_ptr<const Record>;
    // Reads the records of an answer (in the repository's source, where the
    // JSON reader is compiled).
    using ReadList = QList<Record> (*)(const HttpResponse &answer);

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
        const QList<Record> read = readList_(response);
        QList<RecordPtr> records;
        records.reserve(read.size());
        for (const Record &record : read)
            records.append(std::make_shared<const Record>(record));
        data_ = std::move(records);
    }

protected:
    RecordListRepo(
        BaseAPI &api, QString path, QString getAllSuffix, ReadList readList, QObject *parent)
        : QObject(parent)
        , api_(api)
        , path_(std::move(path))
        , getAllSuffix_(std::move(getAllSuffix))
        , readList_(readList)
    { }

    BaseAPI &api_;

private:
    QString path_;
    QString getAllSuffix_;
    ReadList readList_;
    QList<RecordPtr> data_;
};
