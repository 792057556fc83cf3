/*
 * Runs the screen on which goods issues are listed, selected across pages and given a SAP number.
 * Events enter through add(); two inner blocs do the loading and the recording, and their states
 * are folded into one combined state by onListState() and onUpdateState(). Each change copies the
 * current state, alters the copy and emits it. A query becomes the one in force only when its
 * answer arrives; until then it waits in asked_. Changes to the selection go through
 * setSelection(), which keeps the ids and the summed lines in step with it. Selecting all matches
 * is a coroutine, so other events can change the state while it waits.
 */
#include "features/goods_issue/bloc/for_sap_work_bloc.h"
#include "data/http/base_api.h"
#include "data/http/failure_text.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "features/goods_issue/data/matching_issues_walk.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

using namespace ForSapSelection;

namespace {

// The last page that holds issues, counted from 1, at `size` rows a page.
int lastPage(qint64 total, int size)
{
    // An empty list still has a page 1, and the test also keeps a size of zero out of the
    // division.
    if (total <= 0 || size <= 0)
        return 1;
    // Rounds up: 41 issues at 20 a page give 60 / 20 = 3 pages. The limit applies before the cast,
    // so a huge total cannot wrap around.
    return int(qMin<qint64>((total + size - 1) / size, std::numeric_limits<int>::max()));
}

} // namespace

QString ForSapWorkState::selectionSummary() const
{
    const qsizetype count = selection.size();
    if (count == 0)
        return QCoreApplication::translate("ForSapWorkBloc", "No goods issues selected");
    const QString issues = count == 1
        ? QCoreApplication::translate("ForSapWorkBloc", "1 goods issue selected")
        : QCoreApplication::translate("ForSapWorkBloc", "%1 goods issues selected").arg(count);
    // Counts the summed lines, not the issues, so the two numbers may differ: "2 goods issues
    // selected · 5 lines".
    const QString sumLines = lines.size() == 1
        ? QCoreApplication::translate("ForSapWorkBloc", "1 line")
        : QCoreApplication::translate("ForSapWorkBloc", "%1 lines").arg(lines.size());
    return issues + QStringLiteral(" · ") + sumLines;
}

QList<GoodsIssueHeaderModel> ForSapWorkState::selectablePage() const
{
    // Filters a copy; the page on screen keeps its rows without an id.
    QList<GoodsIssueHeaderModel> selectable = page.data;
    selectable.removeIf([](const GoodsIssueHeaderModel &h) { return !h.id; });
    return selectable;
}

SelectAllState ForSapWorkState::selectAllState() const
{
    // Compared with the selectable rows only. A row without an id can never be selected, so it
    // must not keep the box from showing as ticked.
    return areListsEqual(selectablePage(), selection);
}

// Nothing is loaded yet; start() sends the first request.
ForSapWorkBloc::ForSapWorkBloc(BaseAPI &api, GoodsIssueQuery first, QObject *parent)
    : Bloc(ForSapWorkState {}, parent)
    , api_(api)
    , repo_(api)
    , fetch_(std::make_unique<FetchingGoodsIssueBloc>(repo_))
    , update_(std::make_unique<GoodsIssueUpdateSapBloc>(repo_))
    , asked_ {first, false}
{
    ForSapWorkState initial;
    // asked_ has already taken its own copy of this query, so it can be moved from here.
    initial.inForce = std::move(first);
    emitState(std::move(initial));
    connect(fetch_.get(), &BlocBase::stateChanged, this, &ForSapWorkBloc::onListState);
    connect(update_.get(), &BlocBase::stateChanged, this, &ForSapWorkBloc::onUpdateState);
}

ForSapWorkBloc::~ForSapWorkBloc()
{
    // The holders' answers still on their way are dropped with them.
    fetch_->close();
    update_->close();
}

void ForSapWorkBloc::start()
{
    load(state().inForce);
}

void ForSapWorkBloc::add(const ForSapWorkEvent &event)
{
    const GoodsIssueQuery &inForce = state().inForce;
    // Picks the branch by the event's type at compile time. There is no final else, so an event
    // type added without a branch would compile and do nothing.
    std::visit(
        [&](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, IssueTicked>) {
                tick(e.id, e.ticked);
            } else if constexpr (std::is_same_v<E, SelectAllClicked>) {
                toggleSelectAll();
            } else if constexpr (std::is_same_v<E, SelectionCleared>) {
                ForSapWorkState next = state();
                setSelection(next, {});
                emitState(std::move(next));
            } else if constexpr (std::is_same_v<E, AllMatchingSelected>) {
                walkAllMatching();
            } else if constexpr (std::is_same_v<E, MatchingWalkCancelled>) {
                // Without a running walk the event is ignored. The flag is needed beside the
                // cancelled request, because the walk also checks it between pages.
                if (state().walk) {
                    walkCancelled_ = true;
                    api_.client().cancelReads(); // the page on its way too
                }
            } else if constexpr (std::is_same_v<E, ForSapPageRequested>) {
                // Pages of the list on screen, whatever else was asked for.
                load(queryOfFiltersInForce(inForce.size).withPage(qMax(1, e.page)));
            } else if constexpr (std::is_same_v<E, RowsPerPageChosen>) {
                load(queryOfFiltersInForce(e.size)); // from the first page
            } else if constexpr (std::is_same_v<E, FiltersApplied>) {
                load(GoodsIssueQuery::filtered(
                         e.filters.startDate, e.filters.endDate, e.filters.branch, inForce.size),
                    true);
            } else if constexpr (std::is_same_v<E, FiltersCleared>) {
                // Everything but the page size goes back to the query's defaults.
                GoodsIssueQuery query;
                query.size = inForce.size;
                load(query, true);
            } else if constexpr (std::is_same_v<E, ListReloadRequested>) {
                reloadInForce();
            } else if constexpr (std::is_same_v<E, SapNumberEntered>) {
                submitSapNumber(e.text);
            }
        },
        event);
}

// Rebuilds the query from the filters of the list on screen rather than from asked_, so a request
// that failed leaves no trace in later ones.
GoodsIssueQuery ForSapWorkBloc::queryOfFiltersInForce(int size) const
{
    const GoodsIssueFilters filters = state().filtersInForce();
    GoodsIssueQuery query
        = GoodsIssueQuery::filtered(filters.startDate, filters.endDate, filters.branch, size);
    // Not among the arguments of filtered(), so it is carried over by hand.
    query.forSap = state().inForce.forSap;
    return query;
}

// Asks again for the same filters, page size and page; the selection stays.
void ForSapWorkBloc::reloadInForce()
{
    load(queryOfFiltersInForce(state().inForce.size).withPage(state().inForce.pageNumber()));
}

// Remembers what was asked until the answer comes. inForce is left alone, so after a failed load
// the state still describes the list on screen, and the selection is cleared only on success.
void ForSapWorkBloc::load(GoodsIssueQuery query, bool clearsSelection)
{
    asked_ = {std::move(query), clearsSelection};
    fetch_->add(LoadAllGoodsIssue {asked_.query});
}

void ForSapWorkBloc::onListState()
{
    const FetchingGoodsIssueState &list = fetch_->state();
    ForSapWorkState next = state();
    switch (list.status) {
    case FetchingStatus::loading:
        next.loading = true;
        break;
    case FetchingStatus::init: // called off: everything stays as it was
        next.loading = false;
        break;
    case FetchingStatus::error:
        next.loading = false;
        // The note that the list is unchanged is added only if a list is on screen and a different
        // query was asked for; a failed reload of the same page shows the plain message.
        say(next, ForSapMessage::Kind::error,
            next.listShown && asked_.query != next.inForce
                ? list.statusMessage + QLatin1Char('\n') + listUnchangedNote()
                : list.statusMessage);
        break;
    case FetchingStatus::success: {
        // Without pagination the total counts as 0, which also rules out the step back to an
        // earlier page below.
        const qint64 total = list.result.pagination ? list.result.pagination->total : 0;
        const int last = lastPage(total, asked_.query.size);
        // If page 3 was asked for and 40 issues remain at 20 a page, last is 2 and page 2 is
        // loaded. An empty answer for a page no higher than last is accepted, so the same total
        // cannot cause a second retry.
        if (list.result.data.isEmpty() && total > 0 && asked_.query.pageNumber() > last) {
            // The page asked for is gone (its issues were posted): the last one is shown.
            load(asked_.query.withPage(last), asked_.clearsSelection);
            // The copy is dropped without being emitted, so the empty page never reaches the
            // screen.
            return;
        }
        next.loading = false;
        next.inForce = asked_.query;
        next.page = list.result;
        next.listShown = true;
        // Goes up with every accepted answer, also when the same page comes back unchanged.
        ++next.answers;
        if (asked_.clearsSelection)
            setSelection(next, {});
        break;
    }
    }
    emitState(std::move(next));
}

void ForSapWorkBloc::onUpdateState()
{
    const GoodsIssueUpdateSapState &update = update_->state();
    ForSapWorkState next = state();
    next.update = update.status;
    // The ids stay stored while the request runs. Any other status takes them out, so they cannot
    // be applied to a later submission.
    const QList<qint64> sent = update.status == FormStatus::submissionInProgress
        ? idsBeingRecorded_
        : std::exchange(idsBeingRecorded_, {});
    switch (update.status) {
    case FormStatus::submissionSuccess: {
        // The recorded issues leave the selection and, with the reload, the list.
        QList<GoodsIssueHeaderModel> left;
        // Only the ids that were sent leave the selection; issues ticked while the request was
        // running stay in it.
        const QSet<qint64> recorded(sent.cbegin(), sent.cend());
        for (const GoodsIssueHeaderModel &header : next.selection)
            if (!recorded.contains(*header.id))
                left << header;
        setSelection(next, std::move(left));
        say(next, ForSapMessage::Kind::notice, update.statusMessage);
        // Emitted before the reload, because the list's own answers start from the current state
        // and would otherwise lack the smaller selection and the message.
        emitState(std::move(next));
        // The page the user was on; if the recorded issues emptied it, the
        // answer brings the last page that still exists.
        reloadInForce();
        return;
    }
    // If nothing can have been recorded, the selection stays for another try. In the doubtful case
    // it is emptied and the list reloaded, so that no issue is sent twice unseen.
    case FormStatus::submissionFailure:
        // Recorded or not, the list tells: what is still listed still needs a number.
        if (update.mayHaveBeenRecorded)
            setSelection(next, {});
        say(next, ForSapMessage::Kind::error, update.statusMessage);
        emitState(std::move(next));
        if (update.mayHaveBeenRecorded)
            reloadInForce();
        return;
    default: // in progress, or called off: the selection stays for another try
        emitState(std::move(next));
        return;
    }
}

void ForSapWorkBloc::tick(qint64 id, bool ticked)
{
    // Unticked from the selection, which may hold it from another page;
    // ticked only from the list on screen.
    const QList<GoodsIssueHeaderModel> &from = ticked ? state().page.data : state().selection;
    // The id is optional in the header, and an unset one equals no number, so rows without an id
    // are never found.
    const auto header = std::find_if(
        from.cbegin(), from.cend(), [id](const GoodsIssueHeaderModel &h) { return h.id == id; });
    // An id that is not in the list searched is ignored, for example a tick for a row that a
    // reload has just taken away.
    if (header == from.cend())
        return;
    ForSapWorkState next = state();
    setSelection(
        next, ticked ? checkRow(next.selection, *header) : uncheckRow(next.selection, *header));
    emitState(std::move(next));
}

void ForSapWorkBloc::toggleSelectAll()
{
    const QList<GoodsIssueHeaderModel> page = state().selectablePage();
    // A page without selectable rows leaves the selection as it is.
    if (page.isEmpty())
        return;
    // With one of three rows ticked, a click adds the page; when the state reports ticked, the
    // click removes it.
    ForSapWorkState next = state();
    // Unticked or mixed: the whole page joins the selection.
    setSelection(next,
        next.selectAllState() == SelectAllState::ticked ? removePage(next.selection, page)
                                                        : addPage(next.selection, page));
    emitState(std::move(next));
}

// Changes only the copy it is given; the caller emits it. Selection, ids and lines must change
// together here, since the summary and the submission rely on their agreement.
void ForSapWorkBloc::setSelection(
    ForSapWorkState &next, QList<GoodsIssueHeaderModel> selection) const
{
    // Issues without an id can take no SAP number: they are never selected.
    selection.removeIf([](const GoodsIssueHeaderModel &h) { return !h.id; });
    // Skips the summing when nothing changes.
    if (selection == next.selection && next.selectedIds.size() == selection.size())
        return;
    next.selectedIds.clear();
    next.selectedIds.reserve(selection.size());
    for (const GoodsIssueHeaderModel &header : selection)
        next.selectedIds.insert(*header.id);
    // Summed before the list is moved from on the next line.
    next.lines = sumSelectedRows(selection);
    next.selection = std::move(selection);
}

void ForSapWorkBloc::say(ForSapWorkState &next, ForSapMessage::Kind kind, const QString &text)
{
    // The serial number rises with each message, so the same text shown twice still counts as two
    // messages.
    next.message = ForSapMessage {kind, text, ++messageSerial_};
}

void ForSapWorkBloc::submitSapNumber(const QString &entered)
{
    if (!state().canUpdateSap())
        return;
    ForSapWorkState next = state();
    bool fits = false;
    // Digits beyond the 64-bit range, above 9223372036854775807, make fits false.
    const qint64 sapNumber = entered.toLongLong(&fits);
    if (!fits) {
        // A pasted wall of digits is shortened, so the message stays readable.
        const QString shown = entered.size() > 24 ? entered.left(20) + QChar(0x2026) : entered;
        // An entry of 30 digits appears as its first 20 and an ellipsis; up to 24 characters
        // appear in full.
        say(next, ForSapMessage::Kind::error, tr("The SAP number %1 is too large.").arg(shown));
        emitState(std::move(next));
        return;
    }
    // Zero and negative numbers do parse, so they need this check of their own.
    if (sapNumber < 1) {
        say(next, ForSapMessage::Kind::error,
            tr("The SAP number %1 is not valid: SAP document numbers start at 1.").arg(entered));
        emitState(std::move(next));
        return;
    }
    // Every selected issue has an id: setSelection keeps no other.
    idsBeingRecorded_ = *selectedIds(next.selection);
    // The ids are stored before the event is sent, because onUpdateState() takes them from the
    // member to know which issues the answer concerns.
    update_->add(ButtonSubmitted {idsBeingRecorded_, sapNumber});
}

// Gathers the issues of all pages that match the filters in force and adds them to the selection.
// It suspends while pages load, so this object may be destroyed and its state changed before it
// continues.
QCoro::Task<> ForSapWorkBloc::walkAllMatching()
{
    QPointer<ForSapWorkBloc> self(this);
    const qint64 matching = state().matchingTotal();
    // state().walk marks a walk in progress, so a second request meanwhile does nothing.
    if (state().walk || matching <= 0)
        co_return;
    // Refused before the first request, so too wide a filter costs no reading.
    if (matching > mostMatchingAtOnce) {
        ForSapWorkState next = state();
        say(next, ForSapMessage::Kind::error,
            tr("%1 goods issues match the filters; at most %2 can be selected at once. Narrow "
               "the filters (dates or branch) and try again.")
                .arg(matching)
                .arg(mostMatchingAtOnce));
        emitState(std::move(next));
        co_return;
    }
    // Lowers the flag that an earlier cancelled walk may have left raised.
    walkCancelled_ = false;
    // A copy, not a reference: it is compared after the wait with the query then in force.
    const GoodsIssueQuery walked = state().inForce;
    {
        ForSapWorkState next = state();
        // Set before the first wait, so that the check above already holds off a second walk.
        next.walk = MatchingWalkProgress {};
        emitState(std::move(next));
    }

    std::optional<MatchingIssues> found;
    std::exception_ptr failure;
    try {
        auto gathering
            = MatchingIssuesWalk::gather(&repo_, this, walked, [this, self](int read, int pages) {
                  // Returning false ends the walk. self is tested first, because walkCancelled_ is
                  // a member of an object that may be gone.
                  if (!self || walkCancelled_)
                      return false;
                  // Read afresh for each page, so ticks made during the walk are not overwritten.
                  ForSapWorkState next = state();
                  next.walk = MatchingWalkProgress {read, pages};
                  emitState(std::move(next));
                  return true;
              });
        found = co_await std::move(gathering);
    } catch (...) {
        // Kept instead of handled here, because nothing of this object may be touched until self
        // has been checked.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Taken after the wait, so it includes whatever changed meanwhile. The progress is removed
    // from it once, for all the outcomes below.
    ForSapWorkState next = state();
    next.walk.reset();
    // Three quiet endings: the user cancelled, the read was called off, or the walk returned
    // nothing without an error. No message is shown.
    if (walkCancelled_ || wasCancelled(failure) || (!failure && !found)) {
        emitState(std::move(next)); // the selection as it was
        co_return;
    }
    if (failure) {
        say(next, ForSapMessage::Kind::error, failureText(failure));
    } else if (!walked.sameFilters(next.inForce)) {
        // Other filters came into force meanwhile: what was gathered no longer matches.
        say(next, ForSapMessage::Kind::error,
            tr("The filters changed while selecting; nothing was added. Try again."));
    } else {
        // Starts from the present selection, not the one from before the walk, and is told whether
        // the gathering was complete.
        setSelection(next, withAllMatching(next.selection, found->issues, found->complete));
        if (!found->complete)
            say(next, ForSapMessage::Kind::error,
                tr("The list changed while selecting: %L1 of %L2 selected. Try again.")
                    .arg(next.selection.size())
                    .arg(found->total));
    }
    emitState(std::move(next));
}
