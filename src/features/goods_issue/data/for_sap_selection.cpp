/*
 * Selection rules written as functions that take lists and return new ones, leaving their
 * arguments unchanged. Headers are compared by id alone, so two copies of one issue count as the
 * same even when their other data differ. The summed lines feed the clipboard text and the checks
 * for mixed units and for sums that are not finite.
 */
#include "features/goods_issue/data/for_sap_selection.h"
#include "core/formatters.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ForSapSelection {

namespace {

// The item, warehouse and unit codes of a summed line, viewing the UTF-8 of
// the row that started it (the rows outlive the summing): nothing is copied
// per row.
struct LineKey
{
    std::string_view itemCode, whsecode, uom;
    bool operator==(const LineKey &) const = default;
};

// Hashes the same three fields that operator== compares, which QHash needs to find equal keys. It
// stands in LineKey's namespace so that argument-dependent lookup reaches it.
size_t qHash(const LineKey &key, size_t seed) noexcept
{
    return qHashMulti(
        seed, QByteArrayView(key.itemCode), QByteArrayView(key.whsecode), QByteArrayView(key.uom));
}

// Ids of a list of headers, with "absent" as a member of its own.
class IdSet
{
public:
    explicit IdSet(const QList<GoodsIssueHeaderModel> &headers)
    {
        ids_.reserve(headers.size());
        for (const GoodsIssueHeaderModel &header : headers)
            insert(header.id);
    }
    bool contains(const std::optional<qint64> &id) const
    {
        // Headers without an id all count as one member: once one is inserted, every other one is
        // contained too.
        return id ? ids_.contains(*id) : hasAbsent_;
    }
    void insert(const std::optional<qint64> &id)
    {
        if (id)
            ids_.insert(*id);
        else
            hasAbsent_ = true;
    }

private:
    QSet<qint64> ids_;
    bool hasAbsent_ = false;
};

} // namespace

// Rows of item A in warehouse W with 2 KG, 3 KG and 1 PC give two lines, 5 KG and 1 PC. The index
// maps a key to a position in the list, which stays valid because lines are only appended.
QList<SelectedItemModel> sumSelectedRows(const QList<GoodsIssueHeaderModel> &selected)
{
    QList<SelectedItemModel> lines;
    // Each row adds to the first line with its codes, as a front-to-back
    // search would find it.
    QHash<LineKey, qsizetype> index;
    const auto text = [](const Utf8Code &code) { return code.text().value_or(QString()); };
    for (const GoodsIssueHeaderModel &header : selected) {
        for (const GoodsIssueRowModel &row : header.issueRow()) {
            // A row without an item or warehouse code matches no line.
            if (row.itemCode && row.whsecode) {
                const LineKey key {row.itemCode.view(), row.whsecode.view(), row.uom.view()};
                if (const auto found = index.constFind(key); found != index.cend()) {
                    lines[*found].quantity += row.quantity.value_or(0.0);
                    continue;
                }
                // Taken before the append below, so the current size is the position the new line
                // will get. A row lacking a code skips this and gets a line of its own that later
                // rows cannot join.
                index.insert(key, lines.size());
            }
            lines.append({text(row.itemCode), row.quantity.value_or(0.0), text(row.whsecode),
                text(row.uom)});
        }
    }
    return lines;
}

// The unit is not written, so an item summed in two units gives two entries that differ only in
// quantity.
QString clipboardText(const QList<SelectedItemModel> &lines)
{
    QString text;
    qsizetype size = 0;
    for (const SelectedItemModel &line : lines)
        size += line.itemCode.size() + line.whsecode.size() + 28;
    text.reserve(size);
    for (const SelectedItemModel &line : lines) {
        // Comparing addresses finds the first line, so line must stay a reference into the list;
        // the newline goes between entries and not after the last.
        if (&line != lines.constData())
            text += u'\n';
        text += line.itemCode;
        text += u'\t';
        text += formatShortestDouble(line.quantity);
        text += u'\t';
        text += line.whsecode;
    }
    return text;
}

// For page ids 1, 2, 3, a selection of 2, 9 finds one and gives mixed, while 1, 2, 3, 9 finds
// three and gives ticked. Selected issues from other pages do not affect the result.
SelectAllState areListsEqual(
    const QList<GoodsIssueHeaderModel> &pageHeaders, const QList<GoodsIssueHeaderModel> &selected)
{
    if (selected.isEmpty() || pageHeaders.isEmpty())
        return SelectAllState::unticked;
    const IdSet selectedIds(selected);
    qsizetype found = 0;
    for (const GoodsIssueHeaderModel &header : pageHeaders)
        found += selectedIds.contains(header.id);
    if (found == 0)
        return SelectAllState::unticked;
    return found == pageHeaders.size() ? SelectAllState::ticked : SelectAllState::mixed;
}

QList<GoodsIssueHeaderModel> withSelection(
    const QList<GoodsIssueHeaderModel> &headers, bool selected)
{
    QList<GoodsIssueHeaderModel> copies;
    copies.reserve(headers.size());
    for (const GoodsIssueHeaderModel &header : headers)
        copies.append(header.withSelected(selected));
    return copies;
}

// Selected 1, 2 with page 2, 3 gives 1, 2, 3; the copy of 2 selected earlier stays, not the page's
// newer one.
QList<GoodsIssueHeaderModel> addPage(
    const QList<GoodsIssueHeaderModel> &selected, const QList<GoodsIssueHeaderModel> &pageCopies)
{
    IdSet selectedIds(selected);
    QList<GoodsIssueHeaderModel> result = selected;
    for (const GoodsIssueHeaderModel &copy : pageCopies) {
        if (!selectedIds.contains(copy.id)) {
            selectedIds.insert(copy.id); // a page never adds one issue twice
            result.append(copy);
        }
    }
    return result;
}

QList<GoodsIssueHeaderModel> removePage(
    const QList<GoodsIssueHeaderModel> &selected, const QList<GoodsIssueHeaderModel> &pageHeaders)
{
    // By id: an issue whose data changed on the server since it was ticked
    // still leaves the selection.
    const IdSet pageIds(pageHeaders);
    QList<GoodsIssueHeaderModel> result;
    result.reserve(selected.size());
    for (const GoodsIssueHeaderModel &header : selected)
        if (!pageIds.contains(header.id))
            result.append(header);
    return result;
}

QList<GoodsIssueHeaderModel> checkRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header)
{
    QList<GoodsIssueHeaderModel> result = selected;
    if (!IdSet(selected).contains(header.id))
        result.append(header);
    return result;
}

// Stops after the first match, so the index is not used again once the list has shifted. Two
// absent ids compare equal, so a header without an id removes the first such header.
QList<GoodsIssueHeaderModel> uncheckRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header)
{
    QList<GoodsIssueHeaderModel> result = selected;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (result[i].id == header.id) {
            result.removeAt(i);
            break;
        }
    }
    return result;
}

// Comparing with the first unit seen for an item and warehouse is enough, since any second unit
// must differ from it. Item A in KG and PC in one warehouse is named; A in KG in one and PC in
// another is not.
QStringList itemsInSeveralUnits(const QList<SelectedItemModel> &lines)
{
    QHash<std::pair<QString, QString>, QString> firstUnit;
    QStringList items;
    for (const SelectedItemModel &line : lines) {
        const std::pair<QString, QString> key {line.itemCode, line.whsecode};
        const auto found = firstUnit.constFind(key);
        if (found == firstUnit.cend())
            firstUnit.insert(key, line.uom);
        else if (*found != line.uom && !items.contains(line.itemCode))
            items.append(line.itemCode);
    }
    return items;
}

QList<SelectedItemModel> linesTooLargeToShow(const QList<SelectedItemModel> &lines)
{
    QList<SelectedItemModel> result;
    for (const SelectedItemModel &line : lines)
        if (!std::isfinite(line.quantity))
            result.append(line);
    return result;
}

// All or nothing: one header without an id discards the ids gathered so far. An empty selection
// gives an empty list, which differs from nullopt.
std::optional<QList<qint64>> selectedIds(const QList<GoodsIssueHeaderModel> &selected)
{
    QList<qint64> ids;
    ids.reserve(selected.size());
    for (const GoodsIssueHeaderModel &header : selected) {
        if (!header.id)
            return std::nullopt;
        ids.append(*header.id);
    }
    return ids;
}

// Selected 1, 2 with matching 2, 3 gives 2, 3 when the matching list is complete, and 1, 2, 3 when
// it is not, because absence from a partial list does not prove that 1 no longer matches.
QList<GoodsIssueHeaderModel> withAllMatching(const QList<GoodsIssueHeaderModel> &selected,
    const QList<GoodsIssueHeaderModel> &matching, bool matchingIsComplete)
{
    QSet<qint64> matchingIds;
    for (const GoodsIssueHeaderModel &header : matching)
        if (header.id)
            matchingIds.insert(*header.id);
    QList<GoodsIssueHeaderModel> result;
    QSet<qint64> kept;
    for (const GoodsIssueHeaderModel &header : selected) {
        // A selected issue without an id cannot be looked up among the matches, so it leaves too
        // when the list is complete.
        if (matchingIsComplete && (!header.id || !matchingIds.contains(*header.id)))
            continue;
        result << header;
        if (header.id)
            kept.insert(*header.id);
    }
    for (const GoodsIssueHeaderModel &header : matching)
        if (header.id && !kept.contains(*header.id))
            result << header;
    return result;
}

} // namespace ForSapSelection
