/*
 * Copies the layout between the settings file and the live program. Column widths pass through one
 * visitor over the shared column lists, so restoring and saving use the same keys, while window
 * geometry, rows per page and splitter state are read and written directly. Widths, window place
 * and page size are checked on reading, and the save methods do nothing once reset() has run.
 */
#include "app/layout_memory.h"
#include "shared/grid_columns.h"
#include "views/goods_issue/presentation/done_tab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <cmath>

namespace {

constexpr double widestColumn = 5000;

// Every grid's column list under the name it is kept by.
template <typename Visit> void forEachColumnList(Visit visit)
{
    // These names are part of the stored keys, so changing one orphans the widths already saved
    // under it.
    visit(QStringLiteral("goodsIssues"), GoodsIssueTableSettings::tableColumns());
    visit(QStringLiteral("selectedItems"), SelectedTableSettings::tableColumns());
    visit(QStringLiteral("issueRows"), IssueRowTableSettings::tableColumns());
    visit(QStringLiteral("postedIssues"), PostedIssuesModel::columns());
    visit(QStringLiteral("bomList"), BomListTableSettings::columnName());
    visit(QStringLiteral("bomRows"), BomRowTableSettings::columnName());
}

// A column titled "Qty" in bomRows is kept under layout/columns/bomRows/517479, the hex of its
// UTF-8 bytes.
QString key(const QString &grid, const QString &column)
{
    // Column titles may hold characters QSettings gives meaning to.
    return QStringLiteral("layout/columns/%1/%2")
        .arg(grid, QString::fromLatin1(column.toUtf8().toHex()));
}

} // namespace

LayoutMemory::LayoutMemory(QSettings &settings)
    : settings_(settings)
{ }

void LayoutMemory::restoreColumns()
{
    forEachColumnList([this](const QString &grid, auto &columns) {
        for (auto &column : columns) {
            bool ok = false;
            const double width = settings_.value(key(grid, columnTitle(column))).toDouble(&ok);
            // A stored 8, 6000 or "wide" fails here and the column keeps the width it already has.
            if (ok && std::isfinite(width) && width >= 10 && width <= widestColumn)
                column.width = width;
        }
    });
}

void LayoutMemory::saveColumns()
{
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
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        return false;
    // On a screen that is gone the window opens as it would the first time.
    const QRect frame = window->frameGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame))
            return true;
    // The geometry has been applied by now, so on false the caller has to place the window again.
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
    const int kept = settings_.value(QStringLiteral("layout/%1/rowsPerPage").arg(screen)).toInt();
    // A missing or non-numeric value reads as 0, which gives the fallback unless 0 is among the
    // choices.
    return choices.contains(kept) ? kept : fallback;
}

void LayoutMemory::setRowsPerPage(const QString &screen, int rowsPerPage)
{
    if (!reset_)
        settings_.setValue(QStringLiteral("layout/%1/rowsPerPage").arg(screen), rowsPerPage);
}

QByteArray LayoutMemory::splitterState(const QString &screen) const
{
    return settings_.value(QStringLiteral("layout/%1/splitter").arg(screen)).toByteArray();
}

void LayoutMemory::setSplitterState(const QString &screen, const QByteArray &state)
{
    if (!reset_)
        settings_.setValue(QStringLiteral("layout/%1/splitter").arg(screen), state);
}

void LayoutMemory::reset()
{
    // Every key here starts with this group, so one removal clears them all.
    settings_.remove(QStringLiteral("layout"));
    settings_.sync();
    // Without the flag, the saves made at exit would store the present layout again.
    reset_ = true;
}
