#pragma once

#include <QLabel>
#include <QString>

// The large title at the top of a page.
inline QLabel *makePageHeader(const QString &title, QWidget *parent)
{
    auto *header = new QLabel(title, parent);
    header->setObjectName(QStringLiteral("pageHeader"));
    header->setAccessibleName(title);
    QFont font = header->font();
    font.setPointSizeF(font.pointSizeF() * 1.8);
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(24, 16, 24, 8);
    return header;
}
