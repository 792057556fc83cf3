#include "data/master_data/branch_model.h"
#include "core/json/json_object_reader.h"

#include <QHashFunctions>

BranchModel BranchModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "branch");
    return BranchModel {
        .id = read.requiredInt("id"),
        .code = read.requiredString("code"),
        .description = read.optionalString("name"),
        .seriesCode = read.optionalString("series_code").value_or(QString()),
        .priceListCode = read.optionalString("pricelist_code").value_or(QString()),
    };
}

OrderedJson BranchModel::toJson() const
{
    return OrderedJson {
        {"id", id},
        {"code", ::toJson(code)},
        {"name", ::toJson(description)},
        {"series_code", ::toJson(seriesCode)},
        {"pricelist_code", ::toJson(priceListCode)},
    };
}

size_t qHash(const BranchModel &branch, size_t seed) noexcept
{
    return qHashMulti(seed, QStringLiteral("BranchModel"), branch.id, branch.code,
        branch.description.value_or(QString()), bool(branch.description), branch.seriesCode,
        branch.priceListCode);
}
