#pragma once

#include "ui/grid/grid_columns.h"

// The process-wide column lists, one per grid, made on first use.
struct GoodsIssueTableSettings
{
    static QList<ColumnModel> &tableColumns();
};
struct SelectedTableSettings
{
    static QList<ColumnModel> &tableColumns();
};
struct IssueRowTableSettings
{
    static QList<ColumnModel> &tableColumns();
};
