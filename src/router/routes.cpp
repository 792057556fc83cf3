/*
 * Turns a path into the pages to show, and the form's arguments into a line of text. A path loses
 * its outer blanks first, then the slashes at both ends, so " /bom/ " matches "bom"; a doubled
 * slash inside a path stays and gives nullopt. Login is only a flag, with both page names left
 * empty.
 */
#include "router/routes.h"

QString BillOfMaterialFormRouteArgs::toString() const
{
    const QString record = selectedBoMObj ? QString::fromStdString(selectedBoMObj->toJson().dump())
                                          : QStringLiteral("null");
    // One arg() call takes all three values and fills them in a single pass, so a "%1" inside the
    // bill's JSON stays as it is.
    return QStringLiteral("BillOfMaterialFormRouteArgs{key: %1, selectedBoMObj: %2, onRefresh: %3}")
        .arg(key.value_or(QStringLiteral("null")), record,
            onRefresh ? QStringLiteral("Closure: () => void") : QStringLiteral("null"));
}

std::optional<RouteTarget> RouteTarget::fromPath(const QString &path)
{
    QString p = path.trimmed();
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    while (p.endsWith(u'/'))
        p.chop(1);
    if (p == QLatin1String("login"))
        return RouteTarget {{}, {}, true};
    if (p.isEmpty() || p == QLatin1String("goods_issue"))
        return RouteTarget {Routes::goodsIssue, {}, false};
    if (p == QLatin1String("products"))
        return RouteTarget {Routes::products, {}, false};
    if (p == QLatin1String("bom"))
        return RouteTarget {Routes::billOfMaterialWrapper, Routes::billOfMaterials, false};
    if (p == QLatin1String("bom/bill-of-material-form-page"))
        return RouteTarget {Routes::billOfMaterialWrapper, Routes::billOfMaterialForm, false};
    return std::nullopt;
}
