#pragma once

#include "data/http/base_api.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "features/goods_issue/data/goods_issue_query.h"

#include <QCoroTask>

// Goods issues still to be posted to SAP (or already posted), and recording
// a SAP number on them.
class GoodsIssueRepo
{
public:
    static inline const QString basePath = QStringLiteral("/api/production/issue_for_prod");

    explicit GoodsIssueRepo(BaseAPI &api);

    // The page `query` names; throws ApiException, or JsonReadError for an
    // answer of another shape.
    QCoro::Task<PaginatedResultGoodsIssue> getForSap(GoodsIssueQuery query);
    // The server's "message"; throws JsonReadError when there is none.
    QCoro::Task<QString> update(QList<qint64> ids, qint64 sapNumber);

private:
    BaseAPI &api_;
};
