/*
 * Sets up the repositories for bills of materials, units, products and branches, and sends their
 * own requests. Each request takes the token text from the store at the moment it is sent. The
 * list repositories leave fetching to RecordListRepo, while BranchRepo returns the whole answer
 * and readBranches turns it into records.
 */
#include "data/repositories/master_data_repos.h"

BomRepo::BomRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent)
    : RecordListRepo(store, api, QStringLiteral("/api/bom"), QStringLiteral("/get_all"),
        "bill of materials", parent)
{ }

QCoro::Task<QString> BomRepo::create(const OrderedJson &body)
{
    auto sending = api_.create(store_.tokenText(), body, path() + QStringLiteral("/new"));
    const HttpResponse response = co_await std::move(sending);
    co_return response.messageText();
}

QCoro::Task<QString> BomRepo::update(const OrderedJson &body, qint64 id)
{
    // For id 42 the address is path() followed by /update/42.
    auto sending = api_.update(
        store_.tokenText(), body, path() + QStringLiteral("/update/") + QString::number(id));
    const HttpResponse response = co_await std::move(sending);
    co_return response.messageText();
}

UoMRepo::UoMRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent)
    : RecordListRepo(store, api, QStringLiteral("/api/item/uom"), QStringLiteral("/getall"),
        "unit of measure", parent)
{ }

ProductRepo::ProductRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent)
    : RecordListRepo(
        store, api, QStringLiteral("/api/item"), QStringLiteral("/getall"), "product", parent)
{ }

BranchRepo::BranchRepo(LocalStorageRepo &store, BaseAPI &api, QObject *parent)
    : QObject(parent)
    , store_(store)
    , api_(api)
{ }

QCoro::Task<HttpResponse> BranchRepo::getAll(const QueryParams &query)
{
    auto fetching = api_.getAll(store_.tokenText(), query, QStringLiteral("/api/branch/get_all"));
    HttpResponse response = co_await std::move(fetching);
    // Called only for its check: an answer that is not a JSON object throws here, before the
    // caller gets it.
    response.jsonObject();
    co_return response;
}

QList<BranchModel> BranchRepo::readBranches(const HttpResponse &answer)
{
    // This check must come first, because the next line dereferences answer.json.
    answer.jsonObject();
    const JsonObjectReader read(answer.json->root(), "server's answer");
    const auto array = read.optionalArray("data");
    // A missing or null list is an error, while an empty array gives an empty result. failMissing
    // does not return, so array holds a value below.
    if (!array)
        read.failMissing("data");
    return readObjectArray<BranchModel>(*array, "branch", &BranchModel::fromJson);
}
