#pragma once

#include "data/models/bom_model.h"

#include <QString>
#include <functional>
#include <optional>

namespace Routes {
inline const QString login = QStringLiteral("LoginRoute");
inline const QString mainWrapper = QStringLiteral("MainWrapperRoute");
inline const QString goodsIssue = QStringLiteral("GoodsIssueRoute");
inline const QString products = QStringLiteral("ProductsRoute");
inline const QString billOfMaterialWrapper = QStringLiteral("BillOfMaterialWrapperRoute");
inline const QString billOfMaterials = QStringLiteral("BillOfMaterialsRoute");
inline const QString billOfMaterialForm = QStringLiteral("BillOfMaterialFormRoute");
} // namespace Routes

// What the bill-of-materials form is opened with.
struct BillOfMaterialFormRouteArgs
{
    std::optional<QString> key;
    BoMModelPtr selectedBoMObj; // null: a new bill
    std::function<void()> onRefresh;

    QString toString() const;
};

// Where a path leads inside the main frame.
struct RouteTarget
{
    QString child; // Routes::goodsIssue, products or billOfMaterialWrapper
    QString bomPage; // inside "bom": Routes::billOfMaterials or billOfMaterialForm
    bool isLogin = false;

    // "/", "", "goods_issue", "products", "bom", "bom/bill-of-material-form-page",
    // "login"; nullopt for any other path.
    static std::optional<RouteTarget> fromPath(const QString &path);
};
