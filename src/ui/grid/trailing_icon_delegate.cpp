/*
 * Moves icon and text to the right edge by adjusting the style option before painting.
 */
#include "ui/grid/trailing_icon_delegate.h"

void TrailingIconDelegate::initStyleOption(
    QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Set after the base call, which would otherwise replace the text alignment with the model's.
    option->decorationPosition = QStyleOptionViewItem::Right;
    option->decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}
