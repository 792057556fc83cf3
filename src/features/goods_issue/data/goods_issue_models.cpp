/*
 * Turns goods-issue JSON into typed records and back, and hashes those records. Constant rule
 * tables bind JSON keys to members, a reader applies such a table to one object, and the static
 * fromJson functions hand over to the readers. Reading a page nests them: the page table reads its
 * issues through the header reader, which reads its rows through the row reader, with one text
 * pool passed along. Writing and hashing follow the same nesting, the outer record calling on the
 * inner ones.
 */
#include "features/goods_issue/data/goods_issue_models.h"
#include "core/json/json_reader.h"

#include <QHashFunctions>

namespace {

// Type tags keep equal field values of different record types apart.
enum RecordTag : quint32 {
    rowTag = 0x47495257,
    headerTag = 0x47494844,
    paginationTag = 0x50414745,
    pageTag = 0x50524753,
    selectedTag = 0x53454c49,
};

// The presence flag goes into the hash before the value, so an absent number and a present 0 feed
// it different input.
template <typename T> size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    using ::qHash;
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

// Utf8Code is no std::optional, so the template above does not take it. It answers the presence
// test itself and is hashed whole, not dereferenced.
size_t hashOptional(size_t seed, const Utf8Code &code)
{
    return code ? qHashMulti(seed, true, code) : qHashMulti(seed, false);
}

// The comma fold runs left to right and each result seeds the next step, so the order of the
// arguments is part of the hash. An id of 5 followed by an absent docId mixes in (true, 5) and
// then (false).
template <typename... T> size_t hashOptionals(size_t seed, const T &...values)
{
    ((seed = hashOptional(seed, values)), ...);
    return seed;
}

using Row = GoodsIssueRowModel;
// These keys must stay the same as those in GoodsIssueRowModel::toJson, or a written row would not
// read back into the same fields.
constexpr JsonFieldRule<Row> rowRules[] = {
    field<&Row::id>("id"),
    field<&Row::docId>("doc_id"),
    field<&Row::itemCode>("item_code"),
    field<&Row::quantity>("quantity"),
    field<&Row::whsecode>("whsecode"),
    field<&Row::uom>("uom"),
    field<&Row::invQty>("inv_qty"),
    field<&Row::invUom>("inv_uom"),
};
constexpr JsonRecordReader rowReader("goods issue row", rowRules);

using Header = GoodsIssueHeaderModel;
// The keys match those in GoodsIssueHeaderModel::toJson. Two texts, seriescode and docstatus, are
// read through the text pool, the other texts as plain fields. The rows need a rule of their own
// because they sit behind a setter and are objects themselves.
constexpr JsonFieldRule<Header> headerRules[] = {
    field<&Header::id>("id"),
    field<&Header::series>("series"),
    field<&Header::objtype>("objtype"),
    pooled<&Header::seriescode>("seriescode"),
    field<&Header::transnumber>("transnumber"),
    field<&Header::transdate>("transdate"),
    field<&Header::reference>("reference"),
    pooled<&Header::docstatus>("docstatus"),
    field<&Header::prodOrderId>("prod_order_id"),
    field<&Header::sapNumber>("sap_number"),
    field<&Header::remarks>("remarks"),
    field<&Header::createdBy>("created_by"),
    field<&Header::updatedBy>("updated_by"),
    field<&Header::canceledBy>("canceled_by"),
    field<&Header::dateCreated>("date_created"),
    field<&Header::dateCanceled>("date_canceled"),
    field<&Header::dateUpdated>("date_updated"),
    field<&Header::confirmedBy>("confirmed_by"),
    field<&Header::dateConfirmed>("date_confirmed"),
    field<&Header::confirm>("confirm"),
    field<&Header::hashedId>("hashed_id"),
    field<&Header::isSelected>("isSelected"),
    {"issue_row",
        [](Header &header, JsonField &rows) {
            // Without a list to read, the setter is not called and the header keeps its empty row
            // list.
            if (auto read = rows.optionalObjectArray<Row>("goods issue row",
                    [](JsonValue row, TextPool *pool) { return rowReader.read(row, pool); }))
                header.setIssueRow(std::move(*read));
        }},
};
constexpr JsonRecordReader headerReader("goods issue", headerRules);

using Pagination = PaginationModel;
// The three counts are plain integers with no absent state, where a 0 could not be told from a
// missing key, so their rules are the required ones. The other two are optionals and may stay
// empty.
constexpr JsonFieldRule<Pagination> paginationRules[] = {
    field<&Pagination::nextPage>("next_page"),
    field<&Pagination::perPage>("per_page"),
    required<&Pagination::total>("total"),
    required<&Pagination::pages>("pages"),
    required<&Pagination::currentPage>("current_page"),
};
constexpr JsonRecordReader paginationReader("pagination", paginationRules);

} // namespace

GoodsIssueRowModel GoodsIssueRowModel::fromJson(JsonValue json)
{
    // No pool is handed over, as none of the row rules is a pooled one.
    return rowReader.read(json);
}

OrderedJson GoodsIssueRowModel::toJson() const
{
    // The leading :: is needed: inside this member function a bare toJson would find the member
    // and hide the free overloads that take a value.
    return OrderedJson {
        {"id", ::toJson(id)},
        {"doc_id", ::toJson(docId)},
        {"item_code", ::toJson(itemCode)},
        {"quantity", ::toJson(quantity)},
        {"whsecode", ::toJson(whsecode)},
        {"uom", ::toJson(uom)},
        {"inv_qty", ::toJson(invQty)},
        {"inv_uom", ::toJson(invUom)},
    };
}

// Covers the same eight fields that the defaulted == compares. A member added to the struct but
// not here would leave equal rows with equal hashes, but rows that differ only in it would
// collide.
size_t qHash(const GoodsIssueRowModel &row, size_t seed) noexcept
{
    return hashOptionals(qHashMulti(seed, rowTag), row.id, row.docId, row.itemCode, row.quantity,
        row.whsecode, row.uom, row.invQty, row.invUom);
}

OrderedJson GoodsIssueHeaderModel::rowToJson(const Rows &rows)
{
    // Starting from an explicit array makes an issue without rows write an empty array.
    OrderedJson json = OrderedJson::array();
    for (const GoodsIssueRowModel &row : rows)
        json.push_back(row.toJson());
    return json;
}

GoodsIssueHeaderModel GoodsIssueHeaderModel::fromJson(JsonValue json)
{
    // This pool lives for one call, so two issues read this way share no texts through it. To
    // share them across issues, call the other overload with a common pool.
    TextPool pool;
    return fromJson(json, pool);
}

GoodsIssueHeaderModel GoodsIssueHeaderModel::fromJson(JsonValue json, TextPool &pool)
{
    return headerReader.read(json, &pool);
}

OrderedJson GoodsIssueHeaderModel::toJson() const
{
    return OrderedJson {
        {"id", ::toJson(id)},
        {"series", ::toJson(series)},
        {"objtype", ::toJson(objtype)},
        {"seriescode", ::toJson(seriescode)},
        {"transnumber", ::toJson(transnumber)},
        {"transdate", ::toJson(transdate)},
        {"reference", ::toJson(reference)},
        {"docstatus", ::toJson(docstatus)},
        {"prod_order_id", ::toJson(prodOrderId)},
        {"sap_number", ::toJson(sapNumber)},
        {"remarks", ::toJson(remarks)},
        {"created_by", ::toJson(createdBy)},
        {"updated_by", ::toJson(updatedBy)},
        {"canceled_by", ::toJson(canceledBy)},
        {"date_created", ::toJson(dateCreated)},
        {"date_canceled", ::toJson(dateCanceled)},
        {"date_updated", ::toJson(dateUpdated)},
        {"confirmed_by", ::toJson(confirmedBy)},
        {"date_confirmed", ::toJson(dateConfirmed)},
        {"confirm", ::toJson(confirm)},
        {"hashed_id", ::toJson(hashedId)},
        {"isSelected", isSelected},
        {"issue_row", rowToJson(issueRow())},
    };
}

size_t qHash(const GoodsIssueHeaderModel &h, size_t seed) noexcept
{
    // The hash is built in three steps, each seeded by the one before: the optional fields, the
    // plain flag, then the rows.
    seed = hashOptionals(qHashMulti(seed, headerTag), h.id, h.series, h.objtype, h.seriescode,
        h.transnumber, h.transdate, h.reference, h.docstatus, h.prodOrderId, h.sapNumber, h.remarks,
        h.createdBy, h.updatedBy, h.canceledBy, h.dateCreated, h.dateCanceled, h.dateUpdated,
        h.confirmedBy, h.dateConfirmed, h.confirm, h.hashedId);
    // The flag belongs in the hash because == compares it too: an issue and its withSelected(true)
    // copy are different values if the original was not selected.
    seed = qHashMulti(seed, h.isSelected);
    // The range hash depends on order, as list equality does. An empty row list leaves the seed as
    // it is.
    return qHashRange(h.issueRow().cbegin(), h.issueRow().cend(), seed);
}

PaginationModel PaginationModel::fromJson(JsonValue json)
{
    return paginationReader.read(json);
}

OrderedJson PaginationModel::toJson() const
{
    return OrderedJson {
        {"next_page", ::toJson(nextPage)},
        {"per_page", ::toJson(perPage)},
        {"total", total},
        {"pages", pages},
        {"current_page", currentPage},
    };
}

size_t qHash(const PaginationModel &p, size_t seed) noexcept
{
    seed = hashOptionals(qHashMulti(seed, paginationTag), p.nextPage, p.perPage);
    return qHashMulti(seed, p.total, p.pages, p.currentPage);
}

namespace {

using Page = PaginatedResultGoodsIssue;
constexpr JsonFieldRule<Page> pageRules[] = {
    {"data",
        [](Page &page, JsonField &issues) {
            // Reading a whole page uses the same element reader as reading it in slices, so an
            // issue comes out alike both ways. issueList is defined further down and is reached
            // only when a page is read.
            if (auto read = Page::issueList.readElements(issues))
                page.data = std::move(*read);
        }},
    {"pagination",
        [](Page &page, JsonField &pagination) {
            // Without an object here the pagination stays empty, and MatchingIssuesWalk then
            // counts the issues of the first page instead.
            if (const auto object = pagination.optionalObject())
                page.pagination = PaginationModel::fromJson(*object);
        }},
};
constexpr JsonRecordReader pageReader("goods issue page", pageRules);

} // namespace

// Ties together the key, the member that takes the elements and the function that reads them.
// GoodsIssueRepo::getForSap hands it to readJson beside the parser for the whole page.
const JsonLongList<PaginatedResultGoodsIssue, GoodsIssueHeaderModel>
    PaginatedResultGoodsIssue::issueList {
        "data", &PaginatedResultGoodsIssue::data, "goods issue", [](JsonField &issues) {
            return issues.optionalObjectArray<Header>("goods issue",
                [](JsonValue issue, TextPool *pool) { return headerReader.read(issue, pool); });
        }};

PaginatedResultGoodsIssue PaginatedResultGoodsIssue::fromJson(JsonValue json)
{
    // Texts that repeat across the page's issues are made once.
    TextPool pool;
    return pageReader.read(json, &pool);
}

OrderedJson PaginatedResultGoodsIssue::toJson() const
{
    OrderedJson headers = OrderedJson::array();
    for (const GoodsIssueHeaderModel &header : data)
        headers.push_back(header.toJson());
    // An absent pagination keeps its key and is written as null. The null is wrapped because both
    // branches of the conditional must have one type.
    return OrderedJson {
        {"data", headers},
        {"pagination", pagination ? pagination->toJson() : OrderedJson(nullptr)},
    };
}

size_t qHash(const PaginatedResultGoodsIssue &result, size_t seed) noexcept
{
    // This goes through every issue and every row of the page, so its cost grows with the total
    // number of rows.
    seed = qHashRange(result.data.cbegin(), result.data.cend(), qHashMulti(seed, pageTag));
    return hashOptional(seed, result.pagination);
}

OrderedJson SelectedItemModel::toJson() const
{
    return OrderedJson {
        {"item_code", ::toJson(itemCode)},
        {"quantity", quantity},
        {"whsecode", ::toJson(whsecode)},
    };
}

size_t qHash(const SelectedItemModel &line, size_t seed) noexcept
{
    // The unit is hashed although toJson leaves it out, because == compares it: the same item,
    // quantity and warehouse in two units are two different lines.
    return qHashMulti(seed, selectedTag, line.itemCode, line.quantity, line.whsecode, line.uom);
}
