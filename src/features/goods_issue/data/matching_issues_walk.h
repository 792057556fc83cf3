#pragma once

#include "features/goods_issue/data/goods_issue_models.h"
#include "features/goods_issue/data/goods_issue_query.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class GoodsIssueRepo;

// Every goods issue that matches a query, gathered page by page.
struct MatchingIssues
{
    QList<GoodsIssueHeaderModel> issues; // in the server's order, each once
    qint64 total = 0; // how many matched at the last page read
    // False when the list changed while it was walked (another clerk posted
    // issues, pages shifted), twice in a row: `issues` may miss some.
    bool complete = false;
};

// Walks the pages of a goods-issue query. The server's own page size is
// followed (a server may send fewer issues than asked for), every page's
// total is checked against the first, and a walk that sees the list change
// starts again once.
class MatchingIssuesWalk
{
public:
    static constexpr int askedPageSize = 1000;

    // Told after each page; returns false to stop the walk.
    using Progress = std::function<bool(int pagesRead, int pages)>;

    // Null when stopped through `progress` or when `owner` went away.
    // Throws what the repository throws.
    static QCoro::Task<std::optional<MatchingIssues>> gather(
        GoodsIssueRepo *repo, QPointer<QObject> owner, GoodsIssueQuery query, Progress progress);

private:
    enum class Outcome { complete, changed, stopped };
    static QCoro::Task<Outcome> walkOnce(GoodsIssueRepo *repo, QPointer<QObject> owner,
        GoodsIssueQuery query, Progress progress, MatchingIssues *found);
};
