/*
 * Sets up the repositories for units, products and branches. The first two give RecordListRepo a
 * path, a suffix and a function that reads the answer; the base class fetches and keeps the list.
 * BranchRepo sends its own request and returns the records directly.
 */
#include "data/master_data/master_data_repos.h"
#include "data/master_data/record_list_reading.h"

// The lambda must stay without captures, because ReadList is a plain function pointer.
UoMRepo::UoMRepo(BaseAPI &api, QObject *parent)
    : RecordListRepo(
        api, QStringLiteral("/api/item/uom"), QStringLiteral("/getall"),
        [](const HttpResponse &answer) {
            return readDataList<UoMModel>(answer, "unit of measure");
        },
        parent)
{ }

ProductRepo::ProductRepo(BaseAPI &api, QObject *parent)
    : RecordListRepo(
        api, QStringLiteral("/api/item"), QStringLiteral("/getall"),
        [](const HttpResponse &answer) { return readDataList<ProductModel>(answer, "product"); },
        parent)
{ }

BranchRepo::BranchRepo(BaseAPI &api, QObject *parent)
    : QObject(parent)
    , api_(api)
{ }

QCoro::Task<QList<BranchModel>> BranchRepo::getAll(QString search)
{
    QueryParams query;
    if (!search.isEmpty())
        query.append({QStringLiteral("q"), search});
    auto fetching = api_.getAll(query, QStringLiteral("/api/branch/get_all"));
    // No member is used after this wait, so unlike RecordListRepo::getAll it needs no QPointer
    // check.
    const HttpResponse response = co_await std::move(fetching);
    co_return readBranches(response);
}

QList<BranchModel> BranchRepo::readBranches(const HttpResponse &answer)
{
    return readDataList<BranchModel>(answer, "branch");
}
