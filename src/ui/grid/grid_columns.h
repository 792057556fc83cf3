#pragma once

#include <QList>
#include <QString>
#include <limits>

class QHeaderView;

// One column of the goods-issue grids. A width that is not a number means
// automatic; a width the user sets stays for the rest of the run.
struct ColumnModel
{
    QString label;
    double width = std::numeric_limits<double>::quiet_NaN();
    QString jsonKey;
};

// One column of the bill-of-materials grids.
struct ColumnName
{
    QString name;
    double width = std::numeric_limits<double>::quiet_NaN();
};

inline const QString &columnTitle(const ColumnModel &column)
{
    return column.label;
}
inline const QString &columnTitle(const ColumnName &column)
{
    return column.name;
}

// How automatic columns take the view's width: each as its content needs,
// or an equal share each.
enum class ColumnSpread { content, shareWidth };

// Bold, left-aligned headers; widths taken from the column list and every
// resize written back to it. `stretchColumn` takes the width left over.
void applyColumns(QHeaderView *header, QList<ColumnModel> &columns, int stretchColumn = -1,
    ColumnSpread spread = ColumnSpread::content);
void applyColumns(QHeaderView *header, QList<ColumnName> &columns, int stretchColumn = -1,
    ColumnSpread spread = ColumnSpread::content);

// Narrows the automatic columns when they do not all fit the view, so no
// sideways scrolling is needed; widths the user chose stay.
void fitColumnsToView(QHeaderView *header);
