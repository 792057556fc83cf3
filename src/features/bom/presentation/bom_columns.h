#pragma once

#include "ui/grid/grid_columns.h"

// The process-wide column lists of the bill-of-materials grids.
struct BomListTableSettings
{
    static QList<ColumnName> &columnName();
};
struct BomRowTableSettings
{
    static QList<ColumnName> &columnName();
};
