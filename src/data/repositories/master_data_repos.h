#pragma once

#include "data/models/bom_model.h"
#include "data/repositories/record_list_repo.h"

// Bills of materials: list, create and update.
class BomRepo : public RecordListRepo<BoMModel>
{
public:
    BomRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent = nullptr);

    // Both return the server's "message" text.
    QCoro::Task<QString> create(const OrderedJson &body);
    QCoro::Task<QString> update(const OrderedJson &body, qint64 id);
};

class UoMRepo : public RecordListRepo<UoMModel>
{
public:
    UoMRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent = nullptr);
};

class ProductRepo : public RecordListRepo<ProductModel>
{
public:
    ProductRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent = nullptr);
};

// Branches: it keeps no list and hands back the answer's JSON object.
class BranchRepo : public QObject
{
public:
    BranchRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent = nullptr);

    // Throws JsonReadError when the answer is not a JSON object.
    QCoro::Task<HttpResponse> getAll(const QueryParams &query);

    // The branches under the answer's "data".
    static QList<BranchModel> readBranches(const HttpResponse &answer);

private:
    LocalStorageRepo &store_;
    BaseAPI &api_;
};
