#pragma once

#include "core/json/json_write.h"

#include <QString>
#include <optional>
#include <simdjson.h>

// A unit of measure.
struct UoMModel
{
    std::optional<qint64> id;
    QString code;
    std::optional<QString> description;

    static UoMModel fromJson(simdjson::dom::element json);
    OrderedJson toJson() const;
};
