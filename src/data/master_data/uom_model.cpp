#include "data/master_data/uom_model.h"
#include "core/json/json_object_reader.h"

UoMModel UoMModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "unit of measure");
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
