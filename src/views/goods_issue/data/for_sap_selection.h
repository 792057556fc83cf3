#pragma once

#include "views/goods_issue/data/goods_issue_models.h"

#include <QList>
#include <QString>

// The pure rules behind the For-SAP tab's selection: summing the selected
// rows, the clipboard text, and the Select All box.
namespace ForSapSelection {

// One line per item, warehouse and unit, in order of first appearance; an
// absent quantity adds nothing. Rows in different units are never added up.
QList<SelectedItemModel> sumSelectedRows(const QList<GoodsIssueHeaderModel> &selected);

// "item<TAB>quantity<TAB>warehouse" per line, lines joined by "\n".
QString clipboardText(const QList<SelectedItemModel> &lines);

enum class SelectAllState { unticked, mixed, ticked };

// What the Select All box shows for a page and the current selection.
SelectAllState areListsEqual(
    const QList<GoodsIssueHeaderModel> &pageHeaders, const QList<GoodsIssueHeaderModel> &selected);

// The page's headers as copies with the selection flag set or cleared.
QList<GoodsIssueHeaderModel> withSelection(
    const QList<GoodsIssueHeaderModel> &headers, bool selected);

// Ticking Select All: the selection followed by those page copies whose id
// is not selected yet, in page order.
QList<GoodsIssueHeaderModel> addPage(
    const QList<GoodsIssueHeaderModel> &selected, const QList<GoodsIssueHeaderModel> &pageCopies);

// Unticking Select All: for each page header, the first selected header
// equal to it is removed.
QList<GoodsIssueHeaderModel> removePage(
    const QList<GoodsIssueHeaderModel> &selected, const QList<GoodsIssueHeaderModel> &pageHeaders);

// Ticking one row appends it; unticking removes the first with the same id.
QList<GoodsIssueHeaderModel> checkRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header);
QList<GoodsIssueHeaderModel> uncheckRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header);

// The ids sent with a SAP number, in selection order; nullopt when an issue
// has no id, since a SAP number cannot be recorded on it.
std::optional<QList<qint64>> selectedIds(const QList<GoodsIssueHeaderModel> &selected);

} // namespace ForSapSelection
