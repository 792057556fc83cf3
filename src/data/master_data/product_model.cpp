#include "data/master_data/product_model.h"
#include "core/json/json_object_reader.h"

ProductModel ProductModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "product");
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
