/*
 * Sends the two goods issue requests through the API object, with the stored token and a path
 * under basePath, and checks the answer's shape before handing it on.
 */
#include "views/goods_issue/data/goods_issue_repo.h"
#include "data/repositories/local_storage_repo.h"

GoodsIssueRepo::GoodsIssueRepo(LocalStorageRepo &store, BaseAPI &api)
    : store_(store)
    , api_(api)
{ }

QCoro::Task<HttpResponse> GoodsIssueRepo::getForSap(const QueryParams &query)
{
    auto fetching
        = api_.getAll(store_.tokenText(), query, basePath + QStringLiteral("/get_for_sap/"));
    HttpResponse response = co_await std::move(fetching);
    // Called only for its check; the result is not used.
    response.jsonObject();
    co_return response;
}

QCoro::Task<QString> GoodsIssueRepo::update(const OrderedJson &body)
{
    auto sending
        = api_.update(store_.tokenText(), body, basePath + QStringLiteral("/update/sap_num/"));
    const HttpResponse response = co_await std::move(sending);
    co_return response.messageText();
}
