/*
 * Two coroutines turn repository calls into states for the screen: one loads a page of goods
 * issues, the other records a SAP number on the given ids. Each emits an in-progress state, awaits
 * the repository, stores an exception instead of acting on it at once, and then emits at most one
 * outcome. Loading also numbers its requests, so that overlapping ones can be told apart.
 */
#include "features/goods_issue/bloc/goods_issue_blocs.h"
#include "data/http/failure_text.h"
#include "features/goods_issue/data/goods_issue_repo.h"

#include <QCoreApplication>
#include <QPointer>

QString listUnchangedNote()
{
    return QCoreApplication::translate(
        "FetchingGoodsIssueBloc", "The list shown is still the one before the change.");
}

FetchingGoodsIssueBloc::FetchingGoodsIssueBloc(GoodsIssueRepo &repo, QObject *parent)
    : Bloc(FetchingGoodsIssueState {}, parent)
    , repo_(repo)
{ }

void FetchingGoodsIssueBloc::add(const LoadAllGoodsIssue &event)
{
    onLoad(event.query);
}

QCoro::Task<> FetchingGoodsIssueBloc::onLoad(GoodsIssueQuery query)
{
    // Turns null when the bloc is destroyed during the wait, so the resumed coroutine knows not to
    // touch its members.
    QPointer<FetchingGoodsIssueBloc> self(this);
    // With loads 1 and 2 under way newestLoad_ is 2, so load 1 ends silently, whether it succeeded
    // or failed.
    const quint64 load = ++newestLoad_;
    emitState({FetchingStatus::loading, state().result, state().statusMessage});

    std::optional<PaginatedResultGoodsIssue> page;
    std::exception_ptr failure;
    try {
        auto fetching = repo_.getForSap(query);
        page = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, because newestLoad_ belongs to the object that may be gone.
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
    emitState({FormStatus::submissionInProgress, state().statusMessage, false});

    // Set by any answer, even an empty text, so emptiness of the optional alone means failure.
    std::optional<QString> message;
    std::exception_ptr failure;
    try {
        auto sending = repo_.update(event.ids, event.sapNumber);
        message = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The specific failures are tested before the general one; only the doubtful outcome sets the
    // last field to true.
    if (message)
        emitState({FormStatus::submissionSuccess, *message, false});
    else if (wasCancelled(failure))
        emitState({FormStatus::submissionCanceled, state().statusMessage, false});
    else if (wasNotSignedIn(failure))
        emitState({FormStatus::submissionFailure,
            tr("Not signed in: the SAP number was not recorded."), false});
    else if (mayHaveBeenRecorded(failure))
        emitState({FormStatus::submissionFailure,
            tr("%1\nThe server may have recorded the SAP number. The list was reloaded: the "
               "goods issues still listed have no SAP number yet; select them again.")
                .arg(failureText(failure)),
            true});
    else
        emitState({FormStatus::submissionFailure, failureText(failure), false});
}
