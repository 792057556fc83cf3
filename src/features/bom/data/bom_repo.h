#pragma once

#include "data/master_data/record_list_repo.h"
#include "features/bom/data/bom_model.h"

// Bills of materials: list, create and update.
class BomRepo : public RecordListRepo<BoMModel>
{
public:
    explicit BomRepo(BaseAPI &api, QObject *parent = nullptr);

    // Both return the server's "message" text.
    QCoro::Task<QString> create(OrderedJson body);
    QCoro::Task<QString> update(OrderedJson body, qint64 id);
};
