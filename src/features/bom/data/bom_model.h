#pragma once

#include "core/json/json_write.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class JsonValue;

// One component row of a bill of materials.
struct BoMRowModel
{
    std::optional<qint64> id;
    std::optional<qint64> bomId;
    QString itemCode;
    double quantity = 0;
    QString uom;
    bool isRemoved = false;

    static BoMRowModel fromJson(JsonValue json);
    OrderedJson toJson() const;
};

// A bill of materials: what it produces and its component rows. Records are
// compared by identity (shared pointers), never by value.
struct BoMModel
{
    std::optional<qint64> id;
    QString itemCode;
    double quantity = 0;
    QString uom;
    std::optional<QString> premixCode;
    std::optional<double> baseWeight;
    std::optional<QString> baseUom;
    std::optional<double> tdw;
    std::optional<double> dwPcUnbake;
    std::optional<double> dwPcBaked;
    std::optional<QString> remarks;
    QList<BoMRowModel> rows;

    static BoMModel fromJson(JsonValue json);
    OrderedJson toJson() const;
};

using BoMModelPtr = std::shared_ptr<const BoMModel>;
