#pragma once

#include "data/master_data/branch_model.h"
#include "data/master_data/product_model.h"
#include "data/master_data/record_list_repo.h"
#include "data/master_data/uom_model.h"

// Units of measure, kept from the last fetch.
class UoMRepo : public RecordListRepo<UoMModel>
{
public:
    explicit UoMRepo(BaseAPI &api, QObject *parent = nullptr);
};

// Products, kept from the last fetch.
class ProductRepo : public RecordListRepo<ProductModel>
{
public:
    explicit ProductRepo(BaseAPI &api, QObject *parent = nullptr);
};

// Branches, searched by text; it keeps no list.
class BranchRepo : public QObject
{
public:
    explicit BranchRepo(BaseAPI &api, QObject *parent = nullptr);

    // The branches whose code or name holds `search` (all for an empty one,
    // not sent then). Throws ApiException or JsonReadError.
    QCoro::Task<QList<BranchModel>> getAll(QString search);

    // The branches under the answer's "data".
    static QList<BranchModel> readBranches(const HttpResponse &answer);

private:
    BaseAPI &api_;
};
