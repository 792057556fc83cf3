#include "features/goods_issue/data/goods_issue_models.h"
#include "core/json/json_object_reader.h"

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

template <typename T> size_t hashOptional(size_t seed, const std::optional<T> &value)
{
    using ::qHash;
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

size_t hashOptional(size_t seed, const Utf8Code &code)
{
    return code ? qHashMulti(seed, true, code) : qHashMulti(seed, false);
}

template <typename... T> size_t hashOptionals(size_t seed, const T &...values)
{
    ((seed = hashOptional(seed, values)), ...);
    return seed;
}

} // namespace

GoodsIssueRowModel GoodsIssueRowModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "goods issue row");
    return GoodsIssueRowModel {
        .id = read.optionalInt("id"),
        .docId = read.optionalInt("doc_id"),
        .itemCode = read.optionalCode("item_code"),
        .quantity = read.optionalDouble("quantity"),
        .whsecode = read.optionalCode("whsecode"),
        .uom = read.optionalCode("uom"),
        .invQty = read.optionalDouble("inv_qty"),
        .invUom = read.optionalCode("inv_uom"),
    };
}

OrderedJson GoodsIssueRowModel::toJson() const
{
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

size_t qHash(const GoodsIssueRowModel &row, size_t seed) noexcept
{
    return hashOptionals(qHashMulti(seed, rowTag), row.id, row.docId, row.itemCode, row.quantity,
        row.whsecode, row.uom, row.invQty, row.invUom);
}

const std::shared_ptr<const GoodsIssueHeaderModel::Rows> &GoodsIssueHeaderModel::noRows()
{
    static const auto empty = std::make_shared<const Rows>();
    return empty;
}

GoodsIssueHeaderModel::Rows GoodsIssueHeaderModel::rowFromJson(simdjson::dom::array json)
{
    return readObjectArray<GoodsIssueRowModel>(json, "goods issue row",
        [](simdjson::dom::element row) { return GoodsIssueRowModel::fromJson(row); });
}

OrderedJson GoodsIssueHeaderModel::rowToJson(const Rows &rows)
{
    OrderedJson json = OrderedJson::array();
    for (const GoodsIssueRowModel &row : rows)
        json.push_back(row.toJson());
    return json;
}

GoodsIssueHeaderModel GoodsIssueHeaderModel::fromJson(simdjson::dom::element json)
{
    TextPool pool;
    return fromJson(json, pool);
}

GoodsIssueHeaderModel GoodsIssueHeaderModel::fromJson(simdjson::dom::element json, TextPool &pool)
{
    const JsonObjectReader read(json, "goods issue");
    GoodsIssueHeaderModel header;
    header.id = read.optionalInt("id");
    header.series = read.optionalInt("series");
    header.objtype = read.optionalInt("objtype");
    header.seriescode = read.optionalString("seriescode", pool);
    header.transnumber = read.optionalInt("transnumber");
    header.transdate = read.optionalDateTime("transdate");
    header.reference = read.optionalString("reference");
    header.docstatus = read.optionalString("docstatus", pool);
    header.prodOrderId = read.optionalInt("prod_order_id");
    header.sapNumber = read.optionalInt("sap_number");
    header.remarks = read.optionalString("remarks");
    header.createdBy = read.optionalInt("created_by");
    header.updatedBy = read.optionalInt("updated_by");
    header.canceledBy = read.optionalInt("canceled_by");
    header.dateCreated = read.optionalDateTime("date_created");
    header.dateCanceled = read.optionalDateTime("date_canceled");
    header.dateUpdated = read.optionalDateTime("date_updated");
    header.confirmedBy = read.optionalInt("confirmed_by");
    header.dateConfirmed = read.optionalDateTime("date_confirmed");
    header.confirm = read.optionalBool("confirm");
    header.hashedId = read.optionalString("hashed_id");
    header.isSelected = read.optionalBool("isSelected").value_or(false);
    if (const auto rows = read.optionalArray("issue_row"))
        header.setIssueRow(rowFromJson(*rows));
    return header;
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

bool GoodsIssueHeaderModel::operator==(const GoodsIssueHeaderModel &o) const
{
    return id == o.id && series == o.series && objtype == o.objtype && seriescode == o.seriescode
        && transnumber == o.transnumber && transdate == o.transdate && reference == o.reference
        && docstatus == o.docstatus && prodOrderId == o.prodOrderId && sapNumber == o.sapNumber
        && remarks == o.remarks && createdBy == o.createdBy && updatedBy == o.updatedBy
        && canceledBy == o.canceledBy && dateCreated == o.dateCreated
        && dateCanceled == o.dateCanceled && dateUpdated == o.dateUpdated
        && confirmedBy == o.confirmedBy && dateConfirmed == o.dateConfirmed && confirm == o.confirm
        && hashedId == o.hashedId && isSelected == o.isSelected
        && (rows_ == o.rows_ || *rows_ == *o.rows_);
}

size_t qHash(const GoodsIssueHeaderModel &h, size_t seed) noexcept
{
    seed = hashOptionals(qHashMulti(seed, headerTag), h.id, h.series, h.objtype, h.seriescode,
        h.transnumber, h.transdate, h.reference, h.docstatus, h.prodOrderId, h.sapNumber, h.remarks,
        h.createdBy, h.updatedBy, h.canceledBy, h.dateCreated, h.dateCanceled, h.dateUpdated,
        h.confirmedBy, h.dateConfirmed, h.confirm, h.hashedId);
    seed = qHashMulti(seed, h.isSelected);
    return qHashRange(h.issueRow().cbegin(), h.issueRow().cend(), seed);
}

PaginationModel PaginationModel::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "pagination");
    return PaginationModel {
        .nextPage = read.optionalInt("next_page"),
        .perPage = read.optionalInt("per_page"),
        .total = read.requiredInt("total"),
        .pages = read.requiredInt("pages"),
        .currentPage = read.requiredInt("current_page"),
    };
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

PaginatedResultGoodsIssue PaginatedResultGoodsIssue::fromJson(simdjson::dom::element json)
{
    const JsonObjectReader read(json, "goods issue page");
    PaginatedResultGoodsIssue result;
    if (const auto data = read.optionalArray("data")) {
        TextPool pool;
        result.data = readObjectArray<GoodsIssueHeaderModel>(
            *data, "goods issue", [&pool](simdjson::dom::element header) {
                return GoodsIssueHeaderModel::fromJson(header, pool);
            });
    }
    if (const auto pagination = read.optionalObject("pagination"))
        result.pagination = PaginationModel::fromJson(*pagination);
    return result;
}

OrderedJson PaginatedResultGoodsIssue::toJson() const
{
    OrderedJson headers = OrderedJson::array();
    for (const GoodsIssueHeaderModel &header : data)
        headers.push_back(header.toJson());
    return OrderedJson {
        {"data", headers},
        {"pagination", pagination ? pagination->toJson() : OrderedJson(nullptr)},
    };
}

size_t qHash(const PaginatedResultGoodsIssue &result, size_t seed) noexcept
{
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
    return qHashMulti(seed, selectedTag, line.itemCode, line.quantity, line.whsecode, line.uom);
}
