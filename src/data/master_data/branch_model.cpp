/*
 * Converts a branch from and to JSON and hashes it. Reading goes through a constant table that
 * ties each key to a member, while toJson lists the same keys by hand, so a new field must be
 * added to both, and to qHash.
 */
#include "data/master_data/branch_model.h"
#include "core/json/json_reader.h"

#include <QHashFunctions>

BranchModel BranchModel::fromJson(JsonValue json)
{
    using Branch = BranchModel;
    static constexpr JsonFieldRule<Branch> rules[] = {
        required<&Branch::id>("id"),
        required<&Branch::code>("code"),
        field<&Branch::description>("name"),
        field<&Branch::seriesCode>("series_code"),
        field<&Branch::priceListCode>("pricelist_code"),
    };
    static constexpr JsonRecordReader reader("branch", rules);
    return reader.read(json);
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
    // value_or gives an absent and an empty description the same text; the extra flag separates
    // them, as operator== does.
    return qHashMulti(seed, QStringLiteral("BranchModel"), branch.id, branch.code,
        branch.description.value_or(QString()), bool(branch.description), branch.seriesCode,
        branch.priceListCode);
}
