#pragma once

#include "features/goods_issue/data/goods_issue_models.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/lazy_icon.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

// A date-time cell: shown as the grids write dates, sorted by the instant.
QVariant dateCell(const std::optional<DateTime> &date, int role);

// One page of goods issues as grid rows. A row shows ticked when its issue's
// id is selected, as `isSelected` says; ticking a row only reports its id,
// and the tick follows once the selection has it (selectionChanged). Rows
// are found by id, never by position, so sorting keeps check boxes right.
class GoodsIssueDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<bool(qint64 id)> isSelected;
        std::function<void(qint64 id, bool ticked)> onRowTicked;
        std::function<void(int page)> onPageRequested;
    };
    enum Column { selectedColumn, referenceColumn, transdateColumn, remarksColumn, detailsColumn };

    GoodsIssueDataSource(QList<GoodsIssueHeaderModel> page, Hooks hooks, QObject *parent = nullptr);

    const QList<GoodsIssueHeaderModel> &pageHeaders() const { return headers_; }
    // The ticks are read again.
    void selectionChanged();

    // The pager's hook: asks for page new+1 when it differs; the pager always moves.
    bool handlePageChange(int oldIndex, int newIndex);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool isSelected(const GoodsIssueHeaderModel &header) const;

    QList<GoodsIssueHeaderModel> headers_;
    Hooks hooks_;
    // Made once per model: a new icon for every paint would render its SVG every time.
    LazyIcon detailsIcon_ {QStringLiteral(":/assets/icons/eye.svg")};
};

// Item, quantity, warehouse and unit rows: the summed selection or the
// rows of one issue. Quantities show as amounts, e.g. 15.00.
class RowValuesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        std::optional<QString> itemCode;
        std::optional<double> quantity;
        std::optional<QString> whsecode;
        std::optional<QString> uom;
    };

    RowValuesModel(QList<ColumnModel> &columns, QList<Row> rows, QObject *parent = nullptr);
    static QList<Row> fromLines(const QList<SelectedItemModel> &lines);
    static QList<Row> fromIssueRows(const QList<GoodsIssueRowModel> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ColumnModel> &columns_;
    QList<Row> rows_;
};
