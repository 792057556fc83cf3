#pragma once

#include <QHash>
#include <QSet>
#include <QTableView>
#include <functional>

// A grid whose first columns stay in place when it scrolls sideways: a
// second view over the same model and selection covers them.
class FrozenColumnsTableView : public QTableView
{
    Q_OBJECT

public:
    explicit FrozenColumnsTableView(int frozenColumns, QWidget *parent = nullptr);
    ~FrozenColumnsTableView() override;

    void setModel(QAbstractItemModel *model) override;
    QTableView *frozenView() const { return frozen_; }

    // Where a click runs a cell's action: anywhere in the cell, or only on its icon.
    enum class ActionArea { cell, icon };
    // Called for a click on a cell of `column` (or on its icon) and for Enter
    // on it; other cells with copy text copy it on a click. Ctrl+C copies the
    // current cell in every grid.
    void setCellAction(int column, const std::function<void(const QModelIndex &)> &action,
        ActionArea area = ActionArea::cell);
    // The column whose check box Space toggles for the current row.
    void setCheckColumn(int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateFrozenGeometry();
    void syncFrozenColumns();
    void activateCell(const QModelIndex &index);
    bool onIcon(const QTableView *view, const QModelIndex &index, const QPoint &position) const;
    int frozenWidth() const;

    int frozenCount_;
    int checkColumn_ = -1;
    QTableView *frozen_;
    QHash<int, std::function<void(const QModelIndex &)>> cellActions_;
    QSet<int> iconOnlyColumns_;
};

// Common look of the grids: row heights fixed, horizontal lines, scroll
// bars always there, sorting by header clicks.
void setUpGrid(QTableView *view);
