#pragma once

#include "core/date_time.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using OrderedJson = nlohmann::ordered_json;

inline OrderedJson toJson(const QString &text)
{
    return text.toStdString();
}
// UTF-8 as read from an answer.
inline OrderedJson toJson(const std::string &utf8)
{
    return OrderedJson(utf8);
}

inline OrderedJson toJson(const DateTime &value)
{
    return value.toIso8601().toStdString();
}
template <typename T> OrderedJson toJson(const T &value) requires std::is_arithmetic_v<T>
{
    return value;
}
template <typename T> OrderedJson toJson(const std::optional<T> &value)
{
    return value ? toJson(*value) : OrderedJson(nullptr);
}
