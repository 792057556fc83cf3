#pragma once

#include "app/app_context.h"
#include "router/routes.h"

#include <QWidget>

// The list of bills of materials inside "bom".
class BillOfMaterialsPage : public QWidget
{
    Q_OBJECT

public:
    BillOfMaterialsPage(AppContext &context, QWidget *parent = nullptr);

private:
    AppContext &context_;
};

// The editor of one bill of materials inside "bom".
class BillOfMaterialFormPage : public QWidget
{
    Q_OBJECT

public:
    BillOfMaterialFormPage(
        AppContext &context, BillOfMaterialFormRouteArgs args, QWidget *parent = nullptr);

    const BillOfMaterialFormRouteArgs &args() const { return args_; }

private:
    AppContext &context_;
    BillOfMaterialFormRouteArgs args_;
};
