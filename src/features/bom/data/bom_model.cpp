/*
 * Converts bills and their component rows between JSON and structs. Reading is driven by a table
 * of field rules for each record, and the bill's "rows" rule hands each element to the row's own
 * reader. Writing goes the other way, with the row objects built first and then placed in the
 * bill.
 */
#include "features/bom/data/bom_model.h"
#include "core/json/json_reader.h"

BoMRowModel BoMRowModel::fromJson(JsonValue json)
{
    using Row = BoMRowModel;
    // These keys must stay equal to the ones toJson() writes, or a written row no longer reads
    // back.
    static constexpr JsonFieldRule<Row> rules[] = {
        field<&Row::id>("id"),
        field<&Row::bomId>("bom_id"),
        required<&Row::itemCode>("item_code"),
        required<&Row::quantity>("quantity"),
        required<&Row::uom>("uom"),
        field<&Row::isRemoved>("isRemoved"),
    };
    static constexpr JsonRecordReader reader("bill of materials row", rules);
    return reader.read(json);
}

OrderedJson BoMRowModel::toJson() const
{
    // The leading :: reaches the free toJson functions; without it the name would resolve to this
    // member, which takes no argument.
    return OrderedJson {
        {"id", ::toJson(id)},
        {"bom_id", ::toJson(bomId)},
        {"item_code", ::toJson(itemCode)},
        {"quantity", quantity},
        {"uom", ::toJson(uom)},
        {"isRemoved", isRemoved},
    };
}

BoMModel BoMModel::fromJson(JsonValue json)
{
    using Bill = BoMModel;
    static constexpr JsonFieldRule<Bill> rules[] = {
        field<&Bill::id>("id"),
        required<&Bill::itemCode>("item_code"),
        required<&Bill::quantity>("quantity"),
        required<&Bill::uom>("uom"),
        field<&Bill::premixCode>("premix_code"),
        field<&Bill::baseWeight>("base_weight"),
        field<&Bill::baseUom>("base_uom"),
        field<&Bill::tdw>("tdw"),
        field<&Bill::dwPcUnbake>("dw_pc_unbake"),
        field<&Bill::dwPcBaked>("dw_pc_baked"),
        field<&Bill::remarks>("remarks"),
        {"rows",
            [](Bill &bill, JsonField &rows) {
                // Assigned only when a list was read; otherwise the bill keeps the rows it had.
                if (auto read = rows.optionalObjectArray<BoMRowModel>("bill of materials row",
                        [](JsonValue row, TextPool *) { return BoMRowModel::fromJson(row); }))
                    bill.rows = std::move(*read);
            }},
    };
    static constexpr JsonRecordReader reader("bill of materials", rules);
    return reader.read(json);
}

OrderedJson BoMModel::toJson() const
{
    // Starting from an explicit array makes a bill without rows write [] instead of null. Rows
    // flagged as removed are written too.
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
