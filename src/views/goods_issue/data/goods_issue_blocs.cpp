/*
 * Runs the two server calls of the goods issue tab as coroutines and turns each outcome into a
 * state that listeners can show. Each add starts a coroutine and returns without waiting for the
 * answer. Exceptions from the call are caught and kept, so success, cancelling and failure are all
 * reported in one place after it.
 */
#include "views/goods_issue/data/goods_issue_blocs.h"
#include "utils/failure_text.h"
#include "views/goods_issue/data/goods_issue_repo.h"

#include <QPointer>

FetchingGoodsIssueBloc::FetchingGoodsIssueBloc(GoodsIssueRepo &repo, QObject *parent)
    : Bloc(FetchingGoodsIssueState {}, parent)
    , repo_(repo)
{ }

void FetchingGoodsIssueBloc::add(const LoadAllGoodsIssue &event)
{
    onLoad(event.query);
}

// The query is taken by value because the coroutine goes on after add has returned, when the event
// may be gone.
QCoro::Task<> FetchingGoodsIssueBloc::onLoad(QueryParams query)
{
    QPointer<FetchingGoodsIssueBloc> self(this);
    // Each load takes the next number: if load 2 starts while 1 is waiting, the answer to 1 finds
    // newestLoad_ at 2 and is dropped.
    const quint64 load = ++newestLoad_;
    emitState({FetchingStatus::loading, state().result, state().statusMessage});

    std::optional<PaginatedResultGoodsIssue> page;
    std::exception_ptr failure;
    try {
        auto fetching = repo_.getForSap(query);
        const HttpResponse answer = co_await std::move(fetching);
        page = PaginatedResultGoodsIssue::fromJson(answer.json->root());
    } catch (...) {
        failure = std::current_exception();
    }
    // self is tested first, because reading newestLoad_ needs a living object.
    if (!self || load != newestLoad_)
        co_return; // ended, or a newer load has taken over
    if (page)
        emitState({FetchingStatus::success, std::move(*page), state().statusMessage});
    else if (wasCancelled(failure))
        // Called off: nothing new was requested, the rows shown stay.
        emitState({FetchingStatus::init, state().result, state().statusMessage});
    else
        emitState({FetchingStatus::error, state().result, failureText(failure)});
}

GoodsIssueUpdateSapBloc::GoodsIssueUpdateSapBloc(GoodsIssueRepo &repo, QObject *parent)
    : Bloc(GoodsIssueUpdateSapState {}, parent)
    , repo_(repo)
{ }

void GoodsIssueUpdateSapBloc::add(const ButtonSubmitted &event)
{
    onSubmit(event);
}

QCoro::Task<> GoodsIssueUpdateSapBloc::onSubmit(ButtonSubmitted event)
{
    QPointer<GoodsIssueUpdateSapBloc> self(this);
    emitState({FormStatus::submissionInProgress, state().statusMessage});

    OrderedJson ids = OrderedJson::array();
    for (qint64 id : event.ids)
        ids.push_back(id);
    const OrderedJson body {{"ids", ids}, {"sap_number", event.sapNumber}};
    std::optional<QString> message;
    std::exception_ptr failure;
    try {
        auto sending = repo_.update(body);
        message = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // An empty message still counts as success, since only a thrown exception leaves the optional
    // unset.
    if (message)
        emitState({FormStatus::submissionSuccess, *message});
    else if (wasCancelled(failure))
        emitState({FormStatus::submissionCanceled, state().statusMessage});
    else
        emitState({FormStatus::submissionFailure, failureText(failure)});
}
