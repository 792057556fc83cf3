/*
 * Converts a product from and to JSON, reading through a constant table of field rules and writing
 * the keys in the same order.
 */
#include "data/master_data/product_model.h"
#include "core/json/json_reader.h"

ProductModel ProductModel::fromJson(JsonValue json)
{
    using Product = ProductModel;
    // A renamed key must change here and in toJson, as nothing ties the two lists together.
    static constexpr JsonFieldRule<Product> rules[] = {
        field<&Product::id>("id"),
        required<&Product::itemCode>("item_code"),
        field<&Product::itemName>("item_name"),
        required<&Product::uom>("uom"),
        required<&Product::itemGroup>("item_group"),
        field<&Product::price>("price"),
        field<&Product::uomGroup>("uom_group"),
    };
    static constexpr JsonRecordReader reader("product", rules);
    return reader.read(json);
}

OrderedJson ProductModel::toJson() const
{
    // The leading :: is needed, since plain toJson would find this member function, which takes no
    // arguments.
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
