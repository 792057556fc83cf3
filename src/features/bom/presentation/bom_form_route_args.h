/*
 * Carries the bill to edit, an optional key and a callback from the page that navigates to the
 * form it opens.
 */
#pragma once

#include "features/bom/data/bom_model.h"
#include "ui/router/routes.h"

#include <functional>
#include <optional>

// What the bill-of-materials form is opened with.
struct BillOfMaterialFormRouteArgs final : RouteArgs
{
    BillOfMaterialFormRouteArgs() = default;
    BillOfMaterialFormRouteArgs(
        std::optional<QString> key, BoMModelPtr selectedBoMObj, std::function<void()> onRefresh)
        : key(std::move(key))
        , selectedBoMObj(std::move(selectedBoMObj))
        , onRefresh(std::move(onRefresh))
    { }

    std::optional<QString> key;
    BoMModelPtr selectedBoMObj; // null: a new bill
    // The list page passes a callback that empties its search box and reloads; an empty function
    // is allowed and prints as null.
    std::function<void()> onRefresh;

    QString toString() const override;
};
