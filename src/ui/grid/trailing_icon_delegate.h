#pragma once

#include <QStyledItemDelegate>

// Draws a cell's icon at the right end of the cell, as a column of row
// buttons (the goods issues' details eye) is laid out.
class TrailingIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
