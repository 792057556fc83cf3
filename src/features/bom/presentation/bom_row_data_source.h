#pragma once

#include "features/bom/data/bom_model.h"
#include "ui/grid/lazy_icon.h"

#include <QAbstractTableModel>

// A visible component row and its position among all rows, removed ones included.
struct VisibleBomRow
{
    BoMRowModel row;
    qsizetype position;
};

// The visible component rows of the editor, one page at a time.
class BomRowDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    BomRowDataSource(const QList<BoMRowModel> &rows, int rowsPerPage, QObject *parent = nullptr);

    bool handlePageChange(int oldIndex, int newIndex);
    const QList<VisibleBomRow> &paginatedDatas() const { return page_; }
    qsizetype visibleCount() const { return visible_.size(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<VisibleBomRow> visible_;
    // Made once per model: a new icon for every paint would render its SVG every time.
    LazyIcon rowMenuIcon_ {QStringLiteral(":/assets/icons/gear.svg")};
    QList<VisibleBomRow> page_;
    int rowsPerPage_;
};
