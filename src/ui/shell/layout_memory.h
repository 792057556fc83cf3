#pragma once

#include "ui/grid/grid_columns.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

class MultiColumnSortProxy;
class QSettings;
class QTableView;
class QWidget;

// Keeps how the user arranged the program across runs, in the settings
// file: the window's size, place and maximised state, every grid's column
// widths, and per screen the rows per page and the split between panels.
// A value that no longer fits (a column that is gone, a screen that is
// gone, a number out of range) is ignored, never fatal.
class LayoutMemory
{
public:
    // A grid's process-wide column list and the name its widths are kept under.
    struct KeptColumns
    {
        QString grid;
        std::variant<QList<ColumnModel> *, QList<ColumnName> *> columns;
    };

    LayoutMemory(QSettings &settings, QList<KeptColumns> columns);

    // Column widths go into the process-wide column lists, before any grid is made.
    void restoreColumns();
    void saveColumns();

    // False when nothing usable is kept: the window then opens as it would the first time.
    bool restoreWindow(QWidget *window);
    void saveWindow(const QWidget *window);

    int rowsPerPage(const QString &screen, int fallback, const QList<int> &choices) const;
    void setRowsPerPage(const QString &screen, int rowsPerPage);
    QByteArray splitterState(const QString &screen) const;
    void setSplitterState(const QString &screen, const QByteArray &state);

    // The columns a grid is sorted by, the deciding one first.
    using SortKeys = QList<std::pair<int, Qt::SortOrder>>;
    SortKeys sortKeys(const QString &grid, int columnCount) const;
    void setSortKeys(const QString &grid, const SortKeys &keys);

    std::optional<bool> navigationOpen() const;
    void setNavigationOpen(bool open);

    // Forgets everything kept, and keeps nothing more until the program
    // ends, so that the next start opens with the default layout.
    void reset();
    bool isReset() const { return reset_; }

    // Told after every change written through the setters above.
    void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }
    // Every grid's column widths as they stand, to tell whether they changed.
    QByteArray columnsSnapshot();

private:
    template <typename Visit> void forEachColumnList(Visit visit);

    QSettings &settings_;
    void notifyChanged() const
    {
        if (changed_)
            changed_();
    }

    QList<KeptColumns> columns_;
    bool reset_ = false;
    std::function<void()> changed_;
};

// Sorts `view` as it was sorted last time and keeps each new sort, for the
// grid kept under `grid`. Call once the view shows `proxy`; without a
// layout memory nothing is kept.
void keepSorting(
    LayoutMemory *layout, const QString &grid, QTableView *view, MultiColumnSortProxy &proxy);
