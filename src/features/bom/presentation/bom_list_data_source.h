#pragma once

#include "features/bom/data/bom_model.h"
#include "ui/grid/lazy_icon.h"

#include <QAbstractTableModel>

// One page of the loaded bills of materials as grid rows; paging is done
// here, over the whole list.
class BomListDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    BomListDataSource(QList<BoMModelPtr> all, int rowsPerPage, QObject *parent = nullptr);

    bool handlePageChange(int oldIndex, int newIndex);
    const QList<BoMModelPtr> &paginatedDatas() const { return page_; }
    const QList<BoMModelPtr> &bills() const { return all_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Every cell opens read-only for selecting its text (nothing is edited).
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<BoMModelPtr> all_;
    // Made once per model: a new icon for every paint would render its SVG every time.
    LazyIcon openIcon_ {QStringLiteral(":/assets/icons/sm_right_arrow.svg")};
    QList<BoMModelPtr> page_;
    int rowsPerPage_;
};
