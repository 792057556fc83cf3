/*
 * Works out what a selection of goods issues adds up to and how it changes when one row or a whole
 * page is ticked or unticked. The functions keep no state: they take lists by const reference and
 * return new values, so the caller has to store the result. Headers are matched by id, with a
 * missing id as a value of its own; removePage also asks for equal headers.
 */
#include "views/goods_issue/data/for_sap_selection.h"
#include "utils/formatters.h"

#include <QHash>
#include <QSet>

namespace ForSapSelection {

namespace {

// Null and empty strings compare equal in QString, so a row with no unit and one with an empty
// unit share a line.
struct LineKey
{
    QString itemCode;
    QString whsecode;
    QString uom;
    bool operator==(const LineKey &) const = default;
};

// QHash finds this overload through the key's namespace. It must not cover a field that operator==
// leaves out, or equal keys could hash differently.
size_t qHash(const LineKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.itemCode, key.whsecode, key.uom);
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
    // The number set has no value to spare for a missing id, so this flag holds it; several
    // headers without an id count as one member.
    bool hasAbsent_ = false;
};

} // namespace

QList<SelectedItemModel> sumSelectedRows(const QList<GoodsIssueHeaderModel> &selected)
{
    QList<SelectedItemModel> lines;
    // Each line is found by the codes it holds; the first line with a key wins,
    // as a front-to-back search would find it.
    QHash<LineKey, qsizetype> lineIndex;
    for (const GoodsIssueHeaderModel &header : selected) {
        for (const GoodsIssueRowModel &row : header.issueRow()) {
            const QString uom = row.uom.value_or(QString());
            // A row without an item or warehouse code matches no line.
            if (row.itemCode && row.whsecode) {
                const auto found = lineIndex.constFind({*row.itemCode, *row.whsecode, uom});
                if (found != lineIndex.cend()) {
                    // Rows of 2 and 3 with the same item, warehouse and unit end as one line of 5;
                    // the same item in another unit gets its own line.
                    lines[*found].quantity += row.quantity.value_or(0.0);
                    continue;
                }
            }
            SelectedItemModel line {row.itemCode.value_or(QString()), row.quantity.value_or(0.0),
                row.whsecode.value_or(QString()), uom};
            // The index is taken before append, when size() is the position the new line will get,
            // and the key is copied before the line is moved away.
            lineIndex.insert({line.itemCode, line.whsecode, line.uom}, lines.size());
            lines.append(std::move(line));
        }
    }
    return lines;
}

QString clipboardText(const QList<SelectedItemModel> &lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const SelectedItemModel &line : lines)
        texts.append(
            line.itemCode + u'\t' + formatShortestDouble(line.quantity) + u'\t' + line.whsecode);
    return texts.join(u'\n');
}

SelectAllState areListsEqual(
    const QList<GoodsIssueHeaderModel> &pageHeaders, const QList<GoodsIssueHeaderModel> &selected)
{
    if (selected.isEmpty() || pageHeaders.isEmpty())
        return SelectAllState::unticked;
    // The count is tested before the ids: 3 selected against a page of 10 leave a remainder of 3,
    // so mixed. With 20 selected the remainder is 0 and the ids decide, where one page header not
    // selected is enough for unticked.
    if (selected.size() % pageHeaders.size() != 0)
        return SelectAllState::mixed;
    const IdSet selectedIds(selected);
    for (const GoodsIssueHeaderModel &header : pageHeaders)
        if (!selectedIds.contains(header.id))
            return SelectAllState::unticked;
    return SelectAllState::ticked;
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
    // Equal headers have equal ids, so only positions with the same id need
    // an equality check; removal marks positions and rebuilds once.
    QHash<qint64, QList<qsizetype>> positionsById;
    QList<qsizetype> positionsWithoutId;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        if (selected[i].id)
            positionsById[*selected[i].id].append(i);
        else
            positionsWithoutId.append(i);
    }
    // One mark per selected header: a marked position is skipped, so two equal page headers remove
    // two entries. Positions were gathered in ascending order, so the earliest equal one goes
    // first.
    QList<bool> removed(selected.size(), false);
    for (const GoodsIssueHeaderModel &header : pageHeaders) {
        const QList<qsizetype> &candidates
            = header.id ? positionsById.value(*header.id) : positionsWithoutId;
        for (qsizetype position : candidates) {
            if (!removed[position] && selected[position] == header) {
                removed[position] = true;
                break;
            }
        }
    }
    QList<GoodsIssueHeaderModel> result;
    result.reserve(selected.size());
    for (qsizetype i = 0; i < selected.size(); ++i)
        if (!removed[i])
            result.append(selected[i]);
    return result;
}

QList<GoodsIssueHeaderModel> checkRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header)
{
    QList<GoodsIssueHeaderModel> result = selected;
    result.append(header);
    return result;
}

QList<GoodsIssueHeaderModel> uncheckRow(
    const QList<GoodsIssueHeaderModel> &selected, const GoodsIssueHeaderModel &header)
{
    QList<GoodsIssueHeaderModel> result = selected;
    for (qsizetype i = 0; i < result.size(); ++i) {
        // Two missing ids compare equal too, so a header without an id removes the first such
        // entry.
        if (result[i].id == header.id) {
            result.removeAt(i);
            break;
        }
    }
    return result;
}

// An empty selection gives an empty list, not nullopt.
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

} // namespace ForSapSelection
