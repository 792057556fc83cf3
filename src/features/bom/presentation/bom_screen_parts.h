#pragma once

#include "ui/grid/grid_cells.h"
#include "ui/grid/grid_columns.h"

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QVariant>

// What the bill-of-materials screens share: the item groups each product
// list offers, the page sizes, and how headers and messages are shown.
namespace BomScreens {

inline const QList<int> screenPageSizes {10, 20, 30};

template <typename Column>
QVariant columnHeader(
    const QList<Column> &columns, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return columnTitle(columns[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::FontRole)
        return GridCells::headerFont();
    return {};
}

inline QLabel *validationLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    return label;
}

inline void showMessageIf(QLabel *label, bool invalid, const QString &text)
{
    label->setText(invalid ? text : QString());
}

} // namespace BomScreens
