#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Cell values shared by the grids: texts left, amounts right with two
// decimals. Copyable cells also give the text to copy and its tooltip.
namespace GridCells {
// The bold font every grid's headers use (Qt::FontRole).
QVariant headerFont();
// At most a few thousand characters of `text`, with an ellipsis when cut.
QString shownText(const QString &text);
QVariant text(const std::optional<QString> &text, int role, bool copyable);
QVariant amount(const std::optional<double> &number, int role, bool copyable);
} // namespace GridCells
