#pragma once

#include <QString>
#include <memory>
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

// What a page is opened with, beyond its route. Each feature defines its
// own; the router only carries them to the page's maker.
struct RouteArgs
{
    virtual ~RouteArgs() = default;
    virtual QString toString() const = 0;
};

using RouteArgsPtr = std::shared_ptr<const RouteArgs>;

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
