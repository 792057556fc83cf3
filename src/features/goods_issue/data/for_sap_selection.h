#pragma once

#include "features/goods_issue/data/goods_issue_models.h"

#include <QList>
#include <QString>
#include <QStringList>

// The pure rules behind the For-SAP tab's selection: summing the selected
// rows, the clipboard text, and the Select All box.
namespace ForSapSelection {

// One line per item, warehouse and unit, in order of first appearance; an
// absent quantity adds nothing. Rows in different units are never added up.
QList<SelectedItemModel> sumSelectedRows(const QList<GoodsIssueHeaderModel> &selected);

// "item<TAB>quantity<TAB>warehouse" per line, lines joined by "\n".
QString clipboardText(const QList<SelectedItemModel> &lines);

enum class SelectAllState { unticked, mixed, ticked };

// What the Select All box shows for a page and the current selection:
// ticked when every issue of the page is selected, mixed when some are.
SelectAllState areListsEqual(
    const QList<GoodsIssueHeaderModel> &pageHeaders, const QList<GoodsIssueHeaderModel> &selected);

// The page's headers as copies with the selection flag set or cleared.
QList<GoodsIssueHeaderModel> withSelection(
    const QList<GoodsIssueHeaderModel> &headers, bool selected);

// Ticking Select All: the selection followed by those page copies whose id
// is not selected yet, in page order.
QList<GoodsIssueHeaderModel> addPage(
    const QList<GoodsIssueHeaderModel> &selected, const QList<GoodsIssueHeaderModel> &pageCopies);

// Unticking Select All: every selected issue with the id of one on the page
// leaves the selection.
QList<GoodsIssueHeaderModel> removePage(
    const QList<GoodsIssueHeaderModel> &selected, const QList<GoodsIssueHeaderModel> &pageHeaders);

// "Select all that match": the selection followed by the matching issues not
// selected yet. When `matchingIsComplete`, selected issues that no longer
// match (posted meanwhile) leave it, so it holds exactly what matches.
QList<GoodsIssueHeaderModel> withAllMatching(const QList<GoodsIssueHeaderModel> &selected,
    const QList<GoodsIssueHeaderModel> &matching, bool matchingIsComplete);

// Ticking one row appends it unless its id is selected already; unticking
// removes the first with the same id.
QList<GoodsIssueHeaderModel> checkRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header);
QList<GoodsIssueHeaderModel> uncheckRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header);

// Item codes that have lines in more than one unit in the same warehouse,
// each named once, in order of appearance.
QStringList itemsInSeveralUnits(const QList<SelectedItemModel> &lines);

// Lines whose sum is beyond what a double holds (infinite or not a number).
QList<SelectedItemModel> linesTooLargeToShow(const QList<SelectedItemModel> &lines);

// The ids sent with a SAP number, in selection order; nullopt when an issue
// has no id, since a SAP number cannot be recorded on it.
std::optional<QList<qint64>> selectedIds(const QList<GoodsIssueHeaderModel> &selected);

} // namespace ForSapSelection
