#pragma once

#include <QStyledItemDelegate>

// Cells whose text the user can select and copy with the mouse: a double
// click, a click on the current row or F2 shows the text read-only in place,
// all of it selected. Nothing typed there reaches the model.
class SelectableTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override { }
};
