/*
 * Shows a cell's text in a read-only line edit, using the view's in-place editing for selection
 * and copying.
 */
#include "ui/grid/selectable_text_delegate.h"

#include <QLineEdit>

QWidget *SelectableTextDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *text = new QLineEdit(parent);
    text->setObjectName(QStringLiteral("selectableCellText"));
    text->setReadOnly(true);
    text->setFrame(false);
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    // Follows the cell's own alignment so the text does not jump when the editor opens; without
    // one the line edit's default stays.
    if (alignment.isValid())
        text->setAlignment(Qt::Alignment(alignment.toInt()));
    return text;
}

void SelectableTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *text = static_cast<QLineEdit *>(editor);
    text->setText(index.data(Qt::DisplayRole).toString());
    text->selectAll();
}
