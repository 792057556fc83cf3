#include "ui/grid/grid_cells.h"
#include "core/formatters.h"
#include "ui/grid/grid_roles.h"

#include <QCoreApplication>
#include <QFont>
#include <cmath>

namespace GridCells {

QVariant headerFont()
{
    static const QFont bold = [] {
        QFont font;
        font.setBold(true);
        return font;
    }();
    return bold;
}

QString shownText(const QString &text)
{
    // Laying out megabytes on every paint freezes the window; the cell shows
    // a part, and copying it still gives the whole text.
    constexpr qsizetype shownAtMost = 2000;
    return text.size() > shownAtMost ? text.left(shownAtMost) + QChar(0x2026) : text;
}

QVariant text(const std::optional<QString> &text, int role, bool copyable)
{
    const QString value = text.value_or(QString());
    switch (role) {
    case Qt::DisplayRole:
        return shownText(value);
    case GridRoles::sortValue:
        return value;
    case GridRoles::copyText:
        return copyable ? QVariant(value) : QVariant();
    case Qt::ToolTipRole:
        if (!copyable || value.isEmpty())
            return {};
        return QString(u'\n' + shownText(value)
            + QCoreApplication::translate("GridViews", "\n(tap to copy to clipboard)\n"));
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant amount(const std::optional<double> &number, int role, bool copyable)
{
    if (!number)
        return role == Qt::TextAlignmentRole ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                             : QVariant();
    if (role == GridRoles::sortValue)
        return *number;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (!std::isfinite(*number)) {
        // A sum beyond what a number holds: said plainly, never copied as a value.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return QCoreApplication::translate("GridViews", "Too large");
        return {};
    }
    return text(formatStringToDecimal(formatShortestDouble(*number)), role, copyable);
}

} // namespace GridCells
