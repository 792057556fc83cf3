/*
 * Maps a path to its target by exact, case-sensitive comparison after trimming.
 */
#include "ui/router/routes.h"

std::optional<RouteTarget> RouteTarget::fromPath(const QString &path)
{
    QString p = path.trimmed();
    // Slashes at both ends do not count: " /bom/ " becomes "bom", and "/" becomes empty, which
    // leads to the goods issue page.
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
