#pragma once

#include <QList>
#include <QSortFilterProxyModel>
#include <utility>

// Sorts by several columns: the column clicked last decides first, the
// ones clicked before break its ties.
class MultiColumnSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MultiColumnSortProxy(QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The columns sorted by, the deciding one first.
    const QList<std::pair<int, Qt::SortOrder>> &keys() const { return keys_; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QList<std::pair<int, Qt::SortOrder>> keys_;
};
