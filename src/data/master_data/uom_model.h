/*
 * Holds one unit of measure as plain values, of which id and description may be absent.
 */
#pragma once

#include "core/json/json_write.h"

#include <QString>
#include <optional>

class JsonValue;

// A unit of measure.
struct UoMModel
{
    std::optional<qint64> id;
    QString code;
    std::optional<QString> description;

    static UoMModel fromJson(JsonValue json);
    OrderedJson toJson() const;
};
