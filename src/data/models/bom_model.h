#pragma once

#include "data/json/json_write.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <simdjson.h>

// One component row of a bill of materials.
struct BoMRowModel
{
    std::optional<qint64> id;
    std::optional<qint64> bomId;
    QString itemCode;
    double quantity = 0;
    QString uom;
    bool isRemoved = false;

    static BoMRowModel fromJson(simdjson::dom::element json);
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

    static BoMModel fromJson(simdjson::dom::element json);
    OrderedJson toJson() const;
};

using BoMModelPtr = std::shared_ptr<const BoMModel>;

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

    static ProductModel fromJson(simdjson::dom::element json);
    OrderedJson toJson() const;
};

// A unit of measure.
struct UoMModel
{
    std::optional<qint64> id;
    QString code;
    std::optional<QString> description;

    static UoMModel fromJson(simdjson::dom::element json);
    OrderedJson toJson() const;
};

// A branch; only its code is shown.
struct BranchModel
{
    qint64 id = 0;
    QString code;
    std::optional<QString> description;
    QString seriesCode;
    QString priceListCode;

    static BranchModel fromJson(simdjson::dom::element json);
    OrderedJson toJson() const;
    bool operator==(const BranchModel &) const = default;
};

size_t qHash(const BranchModel &branch, size_t seed = 0) noexcept;
