#pragma once

#include "data/http/base_api.h"

#include <QCoroTask>

class LocalStorageRepo;

// Goods issues still to be posted to SAP, and recording a SAP number on them.
class GoodsIssueRepo
{
public:
    static inline const QString basePath = QStringLiteral("/api/production/issue_for_prod");

    GoodsIssueRepo(LocalStorageRepo &store, BaseAPI &api);

    // The answer's JSON object, unread; throws JsonReadError for another shape.
    QCoro::Task<HttpResponse> getForSap(const QueryParams &query);
    // The server's "message"; throws JsonReadError when there is none.
    QCoro::Task<QString> update(const OrderedJson &body);

private:
    LocalStorageRepo &store_;
    BaseAPI &api_;
};
