#include "ui/grid/multi_column_sort_proxy.h"
#include "ui/grid/grid_roles.h"

MultiColumnSortProxy::MultiColumnSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(GridRoles::sortValue);
}

void MultiColumnSortProxy::sort(int column, Qt::SortOrder order)
{
    if (column >= 0) {
        keys_.removeIf([column](const auto &key) { return key.first == column; });
        keys_.prepend({column, order});
    }
    QSortFilterProxyModel::sort(column, order);
}

bool MultiColumnSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The proxy applies the first key's order itself; the others are
    // compared in their own direction relative to it.
    const Qt::SortOrder primaryOrder = keys_.isEmpty() ? Qt::AscendingOrder : keys_.first().second;
    for (const auto &[column, order] : keys_) {
        const QVariant a = left.sibling(left.row(), column).data(sortRole());
        const QVariant b = right.sibling(right.row(), column).data(sortRole());
        if (a.isValid() != b.isValid()) {
            // Cells without a value go last whichever way the column is sorted.
            return primaryOrder == Qt::AscendingOrder ? a.isValid() : !a.isValid();
        }
        const QPartialOrdering comparison = QVariant::compare(a, b);
        if (comparison == QPartialOrdering::Equivalent || comparison == QPartialOrdering::Unordered)
            continue;
        const bool less = comparison == QPartialOrdering::Less;
        return order == primaryOrder ? less : !less;
    }
    return false;
}
