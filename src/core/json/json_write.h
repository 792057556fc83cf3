/*
 * Turns single field values into JSON for records such as the user model, writing an absent value
 * as null so its key stays in the object.
 */
#pragma once

#include "core/date_time.h"
#include "core/utf8_code.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using OrderedJson = nlohmann::ordered_json;

inline OrderedJson toJson(const QString &text)
{
    return text.toStdString();
}
/* A present code of zero length gives "", since only the absent tag converts to false. */
inline OrderedJson toJson(const Utf8Code &code)
{
    return code ? OrderedJson(std::string(code.view())) : OrderedJson(nullptr);
}

inline OrderedJson toJson(const DateTime &value)
{
    return value.toIso8601().toStdString();
}
template <typename T>
OrderedJson toJson(const T &value)
    requires std::is_arithmetic_v<T>
{
    return value;
}
template <typename T> OrderedJson toJson(const std::optional<T> &value)
{
    return value ? toJson(*value) : OrderedJson(nullptr);
}
