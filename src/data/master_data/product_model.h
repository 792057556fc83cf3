#pragma once

#include "core/json/json_write.h"

#include <QString>
#include <optional>

class JsonValue;

// An item that can be produced or used as a component.
struct ProductModel
{
    std::optional<qint64> id;
    QString itemCode;
    std::optional<QString> itemName;
    QString uom;
    QString itemGroup;
    std::optional<double> price;
    std::optional<qint64> uomGroup;

    static ProductModel fromJson(JsonValue json);
    OrderedJson toJson() const;
};
