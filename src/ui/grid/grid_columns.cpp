#include "ui/grid/grid_columns.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHeaderView>
#include <cmath>

namespace {

constexpr int narrowestColumn = 40;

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
                    || header->sectionResizeMode(index) == QHeaderView::Stretch)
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
                    automatic[i].toBool() ? qMax(narrowestColumn, left / qMax(1, sharing))
                                          : natural[i].toInt());
        header->setProperty("autoSizing", false);
        return;
    }
    QList<int> widths;
    QList<int> floors; // what a column's cells need; below that only as a last resort
    int total = 0;
    for (int i = 0; i < natural.size(); ++i) {
        // The stretching column needs room too, though not its whole text.
        const int width = i == stretch ? qMin(natural[i].toInt(), 60) : natural[i].toInt();
        widths.append(width);
        floors.append(automatic[i].toBool() && i != stretch
                ? qBound(narrowestColumn, content[i].toInt(), width)
                : width);
        total += width;
    }
    // Columns the user did not size give way so the grid needs no sideways
    // scrolling: first their headers' extra width, then evenly.
    int excess = total - view->viewport()->width();
    for (int pass = 0; pass < 2 && excess > 0; ++pass) {
        int room = 0;
        for (int i = 0; i < widths.size(); ++i)
            room += pass == 0 ? widths[i] - floors[i]
                              : (floors[i] != widths[i] || !automatic[i].toBool() || i == stretch
                                      ? 0
                                      : widths[i] - narrowestColumn);
        if (room <= 0)
            continue;
        const double share = qMin(1.0, double(excess) / room);
        for (int i = 0; i < widths.size(); ++i) {
            const int give = pass == 0
                ? widths[i] - floors[i]
                : (automatic[i].toBool() && i != stretch ? widths[i] - narrowestColumn : 0);
            const int taken = qMin(give, int(std::ceil(give * share)));
            widths[i] -= taken;
            excess -= taken;
        }
    }
    header->setProperty("autoSizing", true);
    for (int i = 0; i < widths.size() && i < header->count(); ++i)
        if (i != stretch)
            header->resizeSection(i, widths[i]);
    header->setProperty("autoSizing", false);
}
