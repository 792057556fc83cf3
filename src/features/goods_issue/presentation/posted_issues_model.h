#pragma once

#include "features/goods_issue/data/goods_issue_models.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/lazy_icon.h"

#include <QAbstractTableModel>

// Posted goods issues, one page: reference, date, SAP number, remarks and a
// details button. Read-only.
class PostedIssuesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { referenceColumn, dateColumn, sapNumberColumn, remarksColumn, detailsColumn };

    explicit PostedIssuesModel(QList<GoodsIssueHeaderModel> issues, QObject *parent = nullptr);
    static QList<ColumnModel> &columns();

    const QList<GoodsIssueHeaderModel> &issues() const { return issues_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<GoodsIssueHeaderModel> issues_;
    // Made once per model: a new icon for every paint would render its SVG every time.
    LazyIcon detailsIcon_ {QStringLiteral(":/assets/icons/eye.svg")};
};
