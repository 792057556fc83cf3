/*
 * Converts bills of materials, their rows, products, units and branches between parsed JSON and
 * OrderedJson. Each fromJson wraps its element in a JsonObjectReader, whose record name appears in
 * error texts, and fills the struct key by key. A missing required field or a wrong type throws
 * JsonReadError, so no half-filled record comes back. A bill reads and writes its rows through
 * BoMRowModel.
 */
#include "data/models/bom_model.h"
#include "data/json/json_object_reader.h"

#include <QHashFunctions>

BoMRowModel BoMRowModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "bill of materials row");
    // Designated initialisers must follow the member order and are evaluated in it, so the first
    // bad field in this list is the one reported. If both item_code and uom are missing, the error
    // names item_code. An absent or null isRemoved counts as false, but a value of another type
    // still throws.
    return BoMRowModel {
        .id = read.optionalInt("id"),
        .bomId = read.optionalInt("bom_id"),
        .itemCode = read.requiredString("item_code"),
        .quantity = read.requiredDouble("quantity"),
        .uom = read.requiredString("uom"),
        .isRemoved = read.optionalBool("isRemoved").value_or(false),
    };
}

OrderedJson BoMRowModel::toJson() const
{
    // Inside a member named toJson the free functions are reached only with the leading ::,
    // because the member hides them.
    return OrderedJson {
        {"id", ::toJson(id)},
        {"bom_id", ::toJson(bomId)},
        {"item_code", ::toJson(itemCode)},
        {"quantity", quantity},
        {"uom", ::toJson(uom)},
        {"isRemoved", isRemoved},
    };
}

BoMModel BoMModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "bill of materials");
    BoMModel bom {
        .id = read.optionalInt("id"),
        .itemCode = read.requiredString("item_code"),
        .quantity = read.requiredDouble("quantity"),
        .uom = read.requiredString("uom"),
        .premixCode = read.optionalString("premix_code"),
        .baseWeight = read.optionalDouble("base_weight"),
        .baseUom = read.optionalString("base_uom"),
        .tdw = read.optionalDouble("tdw"),
        .dwPcUnbake = read.optionalDouble("dw_pc_unbake"),
        .dwPcBaked = read.optionalDouble("dw_pc_baked"),
        .remarks = read.optionalString("remarks"),
        .rows = {},
    };
    // Absent or null rows leave the list empty. One row that is not an object, or that lacks a
    // required field, makes the whole bill fail.
    if (const auto rows = read.optionalArray("rows"))
        bom.rows
            = readObjectArray<BoMRowModel>(*rows, "bill of materials row", &BoMRowModel::fromJson);
    return bom;
}

OrderedJson BoMModel::toJson() const
{
    // Started as an array so that a bill without rows still writes an empty list. Rows with
    // isRemoved set are written too; nothing is filtered here.
    OrderedJson rowsJson = OrderedJson::array();
    for (const BoMRowModel &row : rows)
        rowsJson.push_back(row.toJson());
    return OrderedJson {
        {"id", ::toJson(id)},
        {"item_code", ::toJson(itemCode)},
        {"quantity", quantity},
        {"uom", ::toJson(uom)},
        {"premix_code", ::toJson(premixCode)},
        {"base_weight", ::toJson(baseWeight)},
        {"base_uom", ::toJson(baseUom)},
        {"tdw", ::toJson(tdw)},
        {"dw_pc_unbake", ::toJson(dwPcUnbake)},
        {"dw_pc_baked", ::toJson(dwPcBaked)},
        {"remarks", ::toJson(remarks)},
        {"rows", rowsJson},
    };
}

ProductModel ProductModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "product");
    // Types are strict: price takes 5 as well as 5.5, but a uom_group written as 2.0 is rejected,
    // since integers come only from JSON integers.
    return ProductModel {
        .id = read.optionalInt("id"),
        .itemCode = read.requiredString("item_code"),
        .itemName = read.optionalString("item_name"),
        .uom = read.requiredString("uom"),
        .itemGroup = read.requiredString("item_group"),
        .price = read.optionalDouble("price"),
        .uomGroup = read.optionalInt("uom_group"),
    };
}

OrderedJson ProductModel::toJson() const
{
    return OrderedJson {
        {"id", ::toJson(id)},
        {"item_code", ::toJson(itemCode)},
        {"item_name", ::toJson(itemName)},
        {"uom", ::toJson(uom)},
        {"item_group", ::toJson(itemGroup)},
        {"price", ::toJson(price)},
        {"uom_group", ::toJson(uomGroup)},
    };
}

UoMModel UoMModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "unit of measure");
    // Only the code must be present; a missing id or description stays an empty optional.
    return UoMModel {
        .id = read.optionalInt("id"),
        .code = read.requiredString("code"),
        .description = read.optionalString("description"),
    };
}

OrderedJson UoMModel::toJson() const
{
    return OrderedJson {
        {"id", ::toJson(id)},
        {"code", ::toJson(code)},
        {"description", ::toJson(description)},
    };
}

BranchModel BranchModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "branch");
    // Unlike the other records here, a branch must have an id. The name key fills description.
    // Missing series and price list codes become empty strings, so afterwards they can't be told
    // from codes sent as empty.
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
    // Must cover no more than operator== compares, so that equal branches get equal hashes. The
    // flag tells an absent description from an empty one, which value_or turns into the same text.
    return qHashMulti(seed, QStringLiteral("BranchModel"), branch.id, branch.code,
        branch.description.value_or(QString()), bool(branch.description), branch.seriesCode,
        branch.priceListCode);
}
