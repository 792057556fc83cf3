/*
 * Turns the route arguments into readable text, with the bill written out as JSON and the word
 * null for whatever is not set.
 */
#include "features/bom/presentation/bom_form_route_args.h"

QString BillOfMaterialFormRouteArgs::toString() const
{
    const QString record = selectedBoMObj ? QString::fromStdString(selectedBoMObj->toJson().dump())
                                          : QStringLiteral("null");
    // One arg() call with three texts fills the places in a single pass, so a percent sign inside
    // the JSON is not taken for a placeholder.
    return QStringLiteral("BillOfMaterialFormRouteArgs{key: %1, selectedBoMObj: %2, onRefresh: %3}")
        .arg(key.value_or(QStringLiteral("null")), record,
            onRefresh ? QStringLiteral("Closure: () => void") : QStringLiteral("null"));
}
