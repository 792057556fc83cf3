#pragma once

#include "core/date_time.h"
#include "core/json/json_write.h"
#include "core/json/text_pool.h"
#include "core/utf8_code.h"

#include <QList>
#include <QString>
#include <optional>

class JsonValue;
template <typename Root, typename Element> struct JsonLongList;

// One row of a goods issue: an item issued from a warehouse. Its codes are
// kept as the answer's UTF-8 (a page holds 40,000 of them and the grid shows
// none): they become QStrings only where they are shown or summed.
struct GoodsIssueRowModel
{
    std::optional<qint64> id;
    std::optional<qint64> docId;
    Utf8Code itemCode;
    std::optional<double> quantity;
    Utf8Code whsecode;
    Utf8Code uom;
    std::optional<double> invQty;
    Utf8Code invUom;

    static GoodsIssueRowModel fromJson(JsonValue json);
    OrderedJson toJson() const;
    bool operator==(const GoodsIssueRowModel &) const = default;
};

// A row holds no pointer into itself: lists of rows grow by moving bytes.
Q_DECLARE_TYPEINFO(GoodsIssueRowModel, Q_RELOCATABLE_TYPE);

size_t qHash(const GoodsIssueRowModel &row, size_t seed = 0) noexcept;

// One goods issue with its rows. The row list is shared between copies and
// never changed after construction.
class GoodsIssueHeaderModel
{
public:
    using Rows = QList<GoodsIssueRowModel>;

    std::optional<qint64> id;
    std::optional<qint64> series;
    std::optional<qint64> objtype;
    std::optional<QString> seriescode;
    std::optional<qint64> transnumber;
    std::optional<DateTime> transdate;
    std::optional<QString> reference;
    std::optional<QString> docstatus;
    std::optional<qint64> prodOrderId;
    std::optional<qint64> sapNumber;
    std::optional<QString> remarks;
    std::optional<qint64> createdBy;
    std::optional<qint64> updatedBy;
    std::optional<qint64> canceledBy;
    std::optional<DateTime> dateCreated;
    std::optional<DateTime> dateCanceled;
    std::optional<DateTime> dateUpdated;
    std::optional<qint64> confirmedBy;
    std::optional<DateTime> dateConfirmed;
    std::optional<bool> confirm;
    std::optional<QString> hashedId;
    bool isSelected = false;

    const Rows &issueRow() const { return rows_; }
    void setIssueRow(Rows rows) { rows_ = std::move(rows); }

    // A copy that differs only in the selection flag; the rows are shared.
    GoodsIssueHeaderModel withSelected(bool selected) const
    {
        GoodsIssueHeaderModel copy = *this;
        copy.isSelected = selected;
        return copy;
    }

    static GoodsIssueHeaderModel fromJson(JsonValue json);
    // The same, sharing the texts that repeat across a page through `pool`.
    static GoodsIssueHeaderModel fromJson(JsonValue json, TextPool &pool);
    OrderedJson toJson() const;
    static OrderedJson rowToJson(const Rows &rows);

    bool operator==(const GoodsIssueHeaderModel &) const = default;

private:
    Rows rows_; // shared by copies, as Qt's lists are, and never changed through them
};

// Neither does an issue: a page's list of them grows in place.
Q_DECLARE_TYPEINFO(GoodsIssueHeaderModel, Q_RELOCATABLE_TYPE);

size_t qHash(const GoodsIssueHeaderModel &header, size_t seed = 0) noexcept;

// Page information of a paged answer.
struct PaginationModel
{
    std::optional<qint64> nextPage;
    std::optional<qint64> perPage;
    qint64 total = 0;
    qint64 pages = 0;
    qint64 currentPage = 0;

    static PaginationModel fromJson(JsonValue json);
    OrderedJson toJson() const;
    bool operator==(const PaginationModel &) const = default;
};

size_t qHash(const PaginationModel &pagination, size_t seed = 0) noexcept;

// One page of goods issues as the server sends it.
struct PaginatedResultGoodsIssue
{
    QList<GoodsIssueHeaderModel> data;
    std::optional<PaginationModel> pagination;

    static PaginatedResultGoodsIssue fromJson(JsonValue json);
    // The issues under "data", for reading a large page a slice at a time.
    static const JsonLongList<PaginatedResultGoodsIssue, GoodsIssueHeaderModel> issueList;
    OrderedJson toJson() const;
    bool operator==(const PaginatedResultGoodsIssue &) const = default;
};

size_t qHash(const PaginatedResultGoodsIssue &result, size_t seed = 0) noexcept;

// One summed line of the selection: an item in a warehouse and unit.
struct SelectedItemModel
{
    QString itemCode;
    double quantity = 0;
    QString whsecode;
    QString uom;

    // Writes item code, quantity and warehouse; the unit is not written.
    OrderedJson toJson() const;
    bool operator==(const SelectedItemModel &) const = default;
};

size_t qHash(const SelectedItemModel &line, size_t seed = 0) noexcept;
