#include "features/bom/data/bom_model.h"
#include "core/json/json_object_reader.h"

BoMRowModel BoMRowModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "bill of materials row");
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
    if (const auto rows = read.optionalArray("rows"))
        bom.rows
            = readObjectArray<BoMRowModel>(*rows, "bill of materials row", &BoMRowModel::fromJson);
    return bom;
}

OrderedJson BoMModel::toJson() const
{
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
