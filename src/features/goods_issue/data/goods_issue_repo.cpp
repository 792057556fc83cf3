/*
 * Builds the two goods-issue requests, waits for their answers as coroutines and turns them into a
 * page or a message text. The BaseAPI is held by reference and must outlive the repository.
 */
#include "features/goods_issue/data/goods_issue_repo.h"
#include "core/json/json_reader.h"

GoodsIssueRepo::GoodsIssueRepo(BaseAPI &api)
    : api_(api)
{ }

QCoro::Task<PaginatedResultGoodsIssue> GoodsIssueRepo::getForSap(GoodsIssueQuery query)
{
    auto fetching = api_.getAll(query.params(), basePath + QStringLiteral("/get_for_sap/"));
    HttpResponse response = co_await std::move(fetching);
    co_return std::move(response).readJson(
        [](JsonValue page) { return PaginatedResultGoodsIssue::fromJson(page); },
        PaginatedResultGoodsIssue::issueList);
}

QCoro::Task<QString> GoodsIssueRepo::update(QList<qint64> ids, qint64 sapNumber)
{
    // An explicit array keeps "ids" an array even when no id is given.
    OrderedJson idList = OrderedJson::array();
    for (qint64 id : ids)
        idList.push_back(id);
    const OrderedJson body {{"ids", idList}, {"sap_number", sapNumber}};
    auto sending = api_.update(body, basePath + QStringLiteral("/update/sap_num/"));
    const HttpResponse response = co_await std::move(sending);
    co_return response.messageText();
}
