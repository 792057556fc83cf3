/*
 * Layout values live as entries under "layout/" in a QSettings store, and this code moves them to
 * and from column lists, windows and tables. Column widths go through lists owned by the caller:
 * restoreColumns copies stored widths into them and saveColumns copies them back. The setters for
 * page size, splitter, sorting and navigation write at once and then call the change listener,
 * while saveColumns and saveWindow write without calling it. Once reset() has run, saves and
 * setters return before writing.
 */
#include "ui/shell/layout_memory.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/multi_column_sort_proxy.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Largest width restoreColumns accepts, itself included; the smallest is 10.
constexpr double widestColumn = 5000;

// The title goes in as hex of its UTF-8 bytes, so "a/b" becomes "612f62" and its slash opens no
// subgroup. Changing this encoding would leave widths already stored unfound.
QString key(const QString &grid, const QString &column)
{
    // Column titles may hold characters QSettings gives meaning to.
    return QStringLiteral("layout/columns/%1/%2")
        .arg(grid, QString::fromLatin1(column.toUtf8().toHex()));
}

} // namespace

LayoutMemory::LayoutMemory(QSettings &settings, QList<KeptColumns> columns)
    : settings_(settings)
    , columns_(std::move(columns))
{ }

// The visitor is called with either list type, so it must compile for both. The list pointers are
// followed unchecked: they must not be null and must outlive this object.
template <typename Visit> void LayoutMemory::forEachColumnList(Visit visit)
{
    for (const KeptColumns &kept : std::as_const(columns_))
        std::visit([&](auto *columns) { visit(kept.grid, *columns); }, kept.columns);
}

void LayoutMemory::restoreColumns()
{
    forEachColumnList([this](const QString &grid, auto &columns) {
        for (auto &column : columns) {
            // A missing or non-numeric entry leaves ok false, and the column keeps the width it
            // had.
            bool ok = false;
            const double width = settings_.value(key(grid, columnTitle(column))).toDouble(&ok);
            if (ok && std::isfinite(width) && width >= 10 && width <= widestColumn)
                column.width = width;
        }
    });
}

void LayoutMemory::saveColumns()
{
    // The lists still hold the old widths after a reset; writing them would bring the forgotten
    // layout back.
    if (reset_)
        return;
    forEachColumnList([this](const QString &grid, const auto &columns) {
        for (const auto &column : columns)
            if (std::isfinite(column.width))
                settings_.setValue(key(grid, columnTitle(column)), column.width);
    });
}

bool LayoutMemory::restoreWindow(QWidget *window)
{
    const QByteArray geometry
        = settings_.value(QStringLiteral("layout/window/geometry")).toByteArray();
    // Returning false further down does not undo this call: the stored geometry has been applied
    // by then, and the caller has to place the window.
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        return false;
    // On a screen that is gone the window opens as it would the first time.
    const QRect frame = window->frameGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    return false;
}

void LayoutMemory::saveWindow(const QWidget *window)
{
    if (reset_)
        return;
    settings_.setValue(QStringLiteral("layout/window/geometry"), window->saveGeometry());
}

int LayoutMemory::rowsPerPage(const QString &screen, int fallback, const QList<int> &choices) const
{
    // A missing entry reads as 0, which gives the fallback unless 0 is among the choices. The
    // fallback itself is not checked against them.
    const int kept = settings_.value(QStringLiteral("layout/%1/rowsPerPage").arg(screen)).toInt();
    return choices.contains(kept) ? kept : fallback;
}

void LayoutMemory::setRowsPerPage(const QString &screen, int rowsPerPage)
{
    if (reset_)
        return;
    settings_.setValue(QStringLiteral("layout/%1/rowsPerPage").arg(screen), rowsPerPage);
    notifyChanged();
}

QByteArray LayoutMemory::splitterState(const QString &screen) const
{
    return settings_.value(QStringLiteral("layout/%1/splitter").arg(screen)).toByteArray();
}

void LayoutMemory::setSplitterState(const QString &screen, const QByteArray &state)
{
    if (reset_)
        return;
    settings_.setValue(QStringLiteral("layout/%1/splitter").arg(screen), state);
    notifyChanged();
}

// Unfit items are dropped one by one. With five columns, "2:a,2:d,9:a,0:d" gives column 2
// ascending, then column 0 descending: the second 2 is a duplicate and 9 is out of range.
LayoutMemory::SortKeys LayoutMemory::sortKeys(const QString &grid, int columnCount) const
{
    // Kept as "column:a" or "column:d", the deciding one first.
    SortKeys keys;
    // With nothing stored the split yields one empty item, which fails the number check below, so
    // the result is empty.
    const QStringList kept
        = settings_.value(QStringLiteral("layout/sort/%1").arg(grid)).toString().split(u',');
    for (const QString &item : kept) {
        bool ok = false;
        const int column = item.section(u':', 0, 0).toInt(&ok);
        const QString order = item.section(u':', 1);
        if (!ok || column < 0 || column >= columnCount
            || (order != QLatin1String("a") && order != QLatin1String("d")))
            continue;
        if (std::any_of(
                keys.cbegin(), keys.cend(), [column](const auto &k) { return k.first == column; }))
            continue;
        keys.append(
            {column, order == QLatin1String("a") ? Qt::AscendingOrder : Qt::DescendingOrder});
    }
    return keys;
}

void LayoutMemory::setSortKeys(const QString &grid, const SortKeys &keys)
{
    if (reset_)
        return;
    QStringList items;
    for (const auto &[column, order] : keys)
        items << QStringLiteral("%1:%2").arg(column).arg(
            order == Qt::AscendingOrder ? QLatin1Char('a') : QLatin1Char('d'));
    // An empty key list is stored as empty text, which sortKeys reads back as no sorting.
    settings_.setValue(QStringLiteral("layout/sort/%1").arg(grid), items.join(u','));
    notifyChanged();
}

std::optional<bool> LayoutMemory::navigationOpen() const
{
    const QVariant kept = settings_.value(QStringLiteral("layout/navigation/open"));
    // Compared as text because a settings file may hand a bool back as a string. Anything but the
    // two words, a missing entry included, means no choice is known.
    const QString text = kept.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

void LayoutMemory::setNavigationOpen(bool open)
{
    if (reset_)
        return;
    settings_.setValue(QStringLiteral("layout/navigation/open"), open);
    notifyChanged();
}

// Widths 80 and 120 in a grid "orders" add "orders:80:120". The result is meant for comparing with
// an earlier snapshot, not for reading back.
QByteArray LayoutMemory::columnsSnapshot()
{
    QByteArray state;
    forEachColumnList([&state](const QString &grid, const auto &columns) {
        state += grid.toUtf8();
        for (const auto &column : columns)
            state += ':' + QByteArray::number(column.width);
    });
    return state;
}

void LayoutMemory::reset()
{
    // Removing the group takes every entry below it along, and sync() writes that out now rather
    // than later. Nothing here lowers the flag again.
    settings_.remove(QStringLiteral("layout"));
    settings_.sync();
    reset_ = true;
}

void keepSorting(
    LayoutMemory *layout, const QString &grid, QTableView *view, MultiColumnSortProxy &proxy)
{
    if (!layout)
        return;
    // Replayed oldest first, so the deciding column is sorted by last.
    const LayoutMemory::SortKeys keys = layout->sortKeys(grid, proxy.columnCount());
    for (auto key = keys.crbegin(); key != keys.crend(); ++key)
        view->sortByColumn(key->first, key->second);
    // Connected after the replay, so the intermediate sorts above are not written over the stored
    // keys. The connection ends with the view; until then both the layout memory and the proxy
    // must stay alive.
    QObject::connect(view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, view,
        [layout, grid, &proxy] { layout->setSortKeys(grid, proxy.keys()); });
}
