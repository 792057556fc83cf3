/*
 * Collects the issues a query matches by reading page after page, and checks that the list held
 * still meanwhile. gather runs walkOnce up to twice; walkOnce fills the caller's result and
 * reports how the walk ended. After each wait for the repository the owner is checked first, so a
 * walk whose owner has gone ends there.
 */
#include "features/goods_issue/data/matching_issues_walk.h"
#include "features/goods_issue/data/goods_issue_repo.h"

#include <QSet>

QCoro::Task<std::optional<MatchingIssues>> MatchingIssuesWalk::gather(
    GoodsIssueRepo *repo, QPointer<QObject> owner, GoodsIssueQuery query, Progress progress)
{
    MatchingIssues found;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Each attempt starts empty: walkOnce knows only the ids of its own walk, so leftovers
        // from the first would be listed twice.
        found = MatchingIssues {};
        auto walking = walkOnce(repo, owner, query, progress, &found);
        const Outcome outcome = co_await std::move(walking);
        if (outcome == Outcome::stopped)
            co_return std::nullopt;
        if (outcome == Outcome::complete) {
            found.complete = true;
            co_return found;
        }
    }
    co_return found;
}

QCoro::Task<MatchingIssuesWalk::Outcome> MatchingIssuesWalk::walkOnce(GoodsIssueRepo *repo,
    QPointer<QObject> owner, GoodsIssueQuery query, Progress progress, MatchingIssues *found)
{
    QSet<qint64> ids;
    qint64 withoutId = 0; // counted, never selected: no number can be recorded on them
    bool changed = false;
    auto take = [&](const PaginatedResultGoodsIssue &page) {
        for (const GoodsIssueHeaderModel &header : page.data) {
            if (!header.id) {
                ++withoutId;
                continue;
            }
            if (ids.contains(*header.id)) {
                changed = true; // seen on an earlier page: the pages moved
                continue;
            }
            ids.insert(*header.id);
            found->issues << header.withSelected(true);
        }
    };

    query.size = askedPageSize;
    query.page = 1;
    auto fetchingFirst = repo->getForSap(query);
    const PaginatedResultGoodsIssue first = co_await std::move(fetchingFirst);
    if (!owner)
        co_return Outcome::stopped;
    found->total = first.pagination ? first.pagination->total : qint64(first.data.size());
    take(first);
    // The server's page size: what it sent when more was left to send.
    const qint64 perPage
        = found->total > first.data.size() ? qint64(first.data.size()) : qint64(askedPageSize);
    // Reached when the first page is empty although its total is above 0. Leaving here also keeps
    // the division below from dividing by 0.
    if (perPage <= 0) {
        if (progress && !progress(1, 1))
            co_return Outcome::stopped;
        co_return found->total == 0 ? Outcome::complete : Outcome::changed;
    }
    // Rounds up: 2,500 matches at 500 a page give 2,999 / 500 = 5 pages, 2,501 give 6. No matches
    // give 0 pages, and the loop is skipped.
    const int pages = int((found->total + perPage - 1) / perPage);
    if (progress && !progress(1, pages))
        co_return Outcome::stopped;
    // Later pages are asked for in the size just found, so that page 2 begins where the first one
    // ended.
    query.size = int(perPage);
    for (int number = 2; number <= pages && !changed; ++number) {
        query.page = number;
        auto fetching = repo->getForSap(query);
        const PaginatedResultGoodsIssue page = co_await std::move(fetching);
        if (!owner)
            co_return Outcome::stopped;
        if (!page.pagination || page.pagination->total != found->total)
            changed = true;
        if (page.pagination)
            found->total = page.pagination->total;
        take(page);
        if (progress && !progress(number, pages))
            co_return Outcome::stopped;
    }
    // Catches a gap that no repeated id revealed: 98 issues plus 2 without an id fit a total of
    // 100, 97 plus 2 do not.
    if (changed || found->issues.size() + withoutId != found->total)
        co_return Outcome::changed;
    co_return Outcome::complete;
}
