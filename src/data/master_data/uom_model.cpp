/*
 * Converts a unit of measure from and to JSON. Reading is driven by a constant rule table in which
 * only the code is marked required; writing lists the same keys by hand.
 */
#include "data/master_data/uom_model.h"
#include "core/json/json_reader.h"

UoMModel UoMModel::fromJson(JsonValue json)
{
    using Unit = UoMModel;
    static constexpr JsonFieldRule<Unit> rules[] = {
        field<&Unit::id>("id"),
        required<&Unit::code>("code"),
        field<&Unit::description>("description"),
    };
    static constexpr JsonRecordReader reader("unit of measure", rules);
    return reader.read(json);
}

OrderedJson UoMModel::toJson() const
{
    return OrderedJson {
        {"id", ::toJson(id)},
        {"code", ::toJson(code)},
        {"description", ::toJson(description)},
    };
}
