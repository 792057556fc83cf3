/*
 * Shows a page header and nothing else; the stretch below takes the spare height and so keeps the
 * header at the top.
 */
#pragma once

#include "ui/widgets/page_header.h"

#include <QVBoxLayout>
#include <QWidget>

// The products route: its only content is its header.
class ProductsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ProductsPage(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("productsPage"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(makePageHeader(QStringLiteral("ProductsPage"), this));
        layout->addStretch();
    }
};
