#pragma once

#include "data/http/http_request.h"

#include <QString>
#include <optional>

// What one load of the goods-issue list asks the server for. The keys go
// out in one fixed order; a filter that is absent is not sent at all, while
// an empty one is sent empty. Every load names its rows per page, so the
// server's page is always the pager's page.
struct GoodsIssueQuery
{
    bool forSap = true;
    std::optional<QString> fromDate;
    std::optional<QString> toDate;
    std::optional<QString> branch;
    int size = 20;
    std::optional<int> page; // counted from 1; absent is the first page

    QueryParams params() const
    {
        QueryParams query {{QStringLiteral("is_for_sap"),
            forSap ? QStringLiteral("True") : QStringLiteral("False")}};
        if (fromDate)
            query.append({QStringLiteral("from_date"), *fromDate});
        if (toDate)
            query.append({QStringLiteral("to_date"), *toDate});
        if (branch)
            query.append({QStringLiteral("branch"), *branch});
        query.append({QStringLiteral("size"), QString::number(size)});
        if (page)
            query.append({QStringLiteral("page"), QString::number(*page)});
        return query;
    }

    // The three filter texts as they stand, possibly empty, and a page size.
    static GoodsIssueQuery filtered(
        const QString &fromDate, const QString &toDate, const QString &branch, int size)
    {
        GoodsIssueQuery query;
        query.fromDate = fromDate;
        query.toDate = toDate;
        query.branch = branch;
        query.size = size;
        return query;
    }

    bool operator==(const GoodsIssueQuery &) const = default;

    int pageNumber() const { return page.value_or(1); }
    // The same filters, whatever the page and its size.
    bool sameFilters(const GoodsIssueQuery &other) const
    {
        return forSap == other.forSap && fromDate == other.fromDate && toDate == other.toDate
            && branch == other.branch;
    }
    GoodsIssueQuery withPage(int number) const
    {
        GoodsIssueQuery copy = *this;
        copy.page = number;
        return copy;
    }
};

// The three filter texts: dates as "MM/dd/yyyy" or empty, a branch code or empty.
struct GoodsIssueFilters
{
    QString startDate;
    QString endDate;
    QString branch;

    // The filters a query asks for; an absent one reads as empty.
    static GoodsIssueFilters of(const GoodsIssueQuery &query)
    {
        return {query.fromDate.value_or(QString()), query.toDate.value_or(QString()),
            query.branch.value_or(QString())};
    }
    int count() const
    {
        return int(!startDate.isEmpty()) + int(!endDate.isEmpty()) + int(!branch.isEmpty());
    }
    QString summary() const
    {
        return QStringLiteral("Start Date: '%1', End Date: '%2', Branch: '%3'")
            .arg(startDate, endDate, branch);
    }
    bool operator==(const GoodsIssueFilters &) const = default;
};
