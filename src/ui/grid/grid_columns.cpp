#include "ui/grid/grid_columns.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <cmath>

namespace {

constexpr int narrowestColumn = 40;

// The width a header needs to show its whole title: the text, the style's
// margins and, on the sorted column only, the sort arrow.
int titleWidth(const QHeaderView *header, int section)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    const QString text = header->model()
        ? header->model()->headerData(section, Qt::Horizontal).toString()
        : QString();
    int width = header->fontMetrics().horizontalAdvance(text) + 2 * margin + 2;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        width += header->fontMetrics().height() + margin;
    return qMax(narrowestColumn, width);
}

template <typename Column>
void applyColumnList(
    QHeaderView *header, QList<Column> &columns, int stretchColumn, ColumnSpread spread)
{
    // Widths the program sets are not the user's choice: only drags are kept.
    header->setProperty("autoSizing", true);
    if (!header->property("columnsApplied").toBool()) {
        header->setProperty("columnsApplied", true);
        QFont bold = header->font();
        bold.setWeight(QFont::Bold);
        header->setFont(bold);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setResizeContentsPrecision(50); // visible rows only: large pages stay fast
        header->setMinimumSectionSize(narrowestColumn);
        QObject::connect(header, &QHeaderView::sectionResized, header,
            [&columns, header](int index, int, int newSize) {
                // A stretching column follows the view, not the user.
                if (index >= columns.size() || header->property("autoSizing").toBool()
                    || index == header->property("stretchColumn").toInt())
                    return;
                columns[index].width = newSize;
                QVariantList natural = header->property("naturalWidths").toList();
                QVariantList automatic = header->property("automaticWidths").toList();
                if (index < natural.size() && index < automatic.size()) {
                    natural[index] = newSize;
                    automatic[index] = false;
                    header->setProperty("naturalWidths", natural);
                    header->setProperty("automaticWidths", automatic);
                }
            });
        // The sorted column's title makes room for the arrow.
        QObject::connect(header, &QHeaderView::sortIndicatorChanged, header,
            [header] { fitColumnsToView(header); });
    }
    if (stretchColumn >= 0 && stretchColumn < header->count())
        header->setSectionResizeMode(stretchColumn, QHeaderView::Stretch);
    header->setProperty("stretchColumn", stretchColumn);
    header->setProperty("shareWidth", spread == ColumnSpread::shareWidth);
    auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
    QVariantList natural;
    QVariantList automatic;
    QVariantList content;
    for (int i = 0; i < columns.size() && i < header->count(); ++i) {
        const bool isAutomatic = std::isnan(double(columns[i].width));
        const int cells = view ? view->sizeHintForColumn(i) : 0;
        natural.append(
            isAutomatic ? qMax(header->sectionSizeHint(i), cells) : int(columns[i].width));
        automatic.append(isAutomatic);
        content.append(cells);
    }
    header->setProperty("contentWidths", content);
    header->setProperty("naturalWidths", natural);
    header->setProperty("automaticWidths", automatic);
    header->setProperty("autoSizing", false);
    fitColumnsToView(header);
}

} // namespace

void applyColumns(
    QHeaderView *header, QList<ColumnModel> &columns, int stretchColumn, ColumnSpread spread)
{
    applyColumnList(header, columns, stretchColumn, spread);
}

void applyColumns(
    QHeaderView *header, QList<ColumnName> &columns, int stretchColumn, ColumnSpread spread)
{
    applyColumnList(header, columns, stretchColumn, spread);
}

void fitColumnsToView(QHeaderView *header)
{
    const QVariantList natural = header->property("naturalWidths").toList();
    const QVariantList automatic = header->property("automaticWidths").toList();
    const QVariantList content = header->property("contentWidths").toList();
    auto *view = qobject_cast<QAbstractScrollArea *>(header->parentWidget());
    if (natural.isEmpty() || !view || content.size() != natural.size())
        return;
    const int stretch = header->property("stretchColumn").toInt();
    if (header->property("shareWidth").toBool()) {
        // Equal shares of what the columns the user sized leave over.
        int left = view->viewport()->width();
        int sharing = 0;
        for (int i = 0; i < natural.size(); ++i) {
            if (automatic[i].toBool())
                ++sharing;
            else
                left -= natural[i].toInt();
        }
        header->setProperty("autoSizing", true);
        for (int i = 0; i < natural.size() && i < header->count(); ++i)
            if (i != stretch)
                header->resizeSection(i,
                    automatic[i].toBool() ? qMax(titleWidth(header, i), left / qMax(1, sharing))
                                          : natural[i].toInt());
        header->setProperty("autoSizing", false);
        return;
    }
    QList<int> widths;
    QList<int> floors; // what a column's title and cells need: never less
    int total = 0;
    for (int i = 0; i < natural.size(); ++i) {
        const int title = i < header->count() ? titleWidth(header, i) : narrowestColumn;
        // The stretching column needs room too, though not its whole text.
        const int width
            = i == stretch ? qMax(title, qMin(natural[i].toInt(), 60)) : natural[i].toInt();
        const bool givesWay = automatic[i].toBool() && i != stretch;
        floors.append(givesWay ? qMin(width, qMax(title, content[i].toInt())) : width);
        widths.append(width);
        total += width;
    }
    // Columns the user did not size give way so the grid needs no sideways
    // scrolling, but only what neither their title nor their cells need:
    // narrower than that the grid scrolls sideways instead of cutting an
    // item code or a date.
    int excess = total - view->viewport()->width();
    int room = 0;
    for (int i = 0; i < widths.size(); ++i)
        room += widths[i] - floors[i];
    if (excess > 0 && room > 0) {
        const double share = qMin(1.0, double(excess) / room);
        for (int i = 0; i < widths.size(); ++i) {
            const int give = widths[i] - floors[i];
            const int taken = qMin(give, int(std::ceil(give * share)));
            widths[i] -= taken;
            excess -= taken;
        }
    }
    if (stretch >= 0 && stretch < header->count()) {
        // A stretching column shrinks to the header's minimum, which could
        // cut its title: when nothing is left over it keeps its own width.
        const QHeaderView::ResizeMode mode
            = excess > 0 ? QHeaderView::Interactive : QHeaderView::Stretch;
        if (header->sectionResizeMode(stretch) != mode) {
            header->setProperty("autoSizing", true);
            header->setSectionResizeMode(stretch, mode);
            header->setProperty("autoSizing", false);
        }
        if (mode == QHeaderView::Interactive)
            widths[stretch] = qMax(widths[stretch], floors[stretch]);
    }
    header->setProperty("autoSizing", true);
    for (int i = 0; i < widths.size() && i < header->count(); ++i)
        if (header->sectionResizeMode(i) != QHeaderView::Stretch)
            header->resizeSection(i, widths[i]);
    header->setProperty("autoSizing", false);
}
