/*
 * Holds one branch as plain values that convert from and to JSON, compare field by field and hash,
 * so it can be a QHash key.
 */
#pragma once

#include "core/json/json_write.h"

#include <QString>
#include <optional>

class JsonValue;

// A branch; only its code is shown.
struct BranchModel
{
    qint64 id = 0;
    QString code;
    std::optional<QString> description;
    QString seriesCode;
    QString priceListCode;

    static BranchModel fromJson(JsonValue json);
    OrderedJson toJson() const;
    bool operator==(const BranchModel &) const = default;
};

size_t qHash(const BranchModel &branch, size_t seed = 0) noexcept;
