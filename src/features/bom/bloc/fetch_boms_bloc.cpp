/*
 * Turns load and search events into states for a list of bills. A load has the repository fetch
 * and then publishes the list it holds; a search filters that held list, so it finds nothing newer
 * than the last load. Until an outcome is known, the bills already shown are carried along in the
 * state.
 */
#include "features/bom/bloc/fetch_boms_bloc.h"
#include "data/http/failure_text.h"
#include "features/bom/data/bom_repo.h"

#include <QPointer>

FetchBoMsBloc::FetchBoMsBloc(BomRepo &repo, QObject *parent)
    : Bloc(FetchBoMsState {}, parent)
    , repo_(repo)
{ }

void FetchBoMsBloc::add(const FetchBoMsEvent &event)
{
    if (const auto *search = std::get_if<SearchByKeyword>(&event))
        onSearch(search->keyword);
    else
        onLoad();
}

QCoro::Task<> FetchBoMsBloc::onLoad()
{
    QPointer<FetchBoMsBloc> self(this);
    emitState({FetchingStatus::loading, state().datas, state().message});
    std::exception_ptr failure;
    try {
        auto loading = repo_.getAll();
        co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The bloc can be destroyed while the request is pending, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    if (wasCancelled(failure))
        // Called off: nothing new was requested, the bills shown stay.
        emitState({FetchingStatus::init, state().datas, state().message});
    else if (failure)
        emitState({FetchingStatus::error, state().datas, failureText(failure)});
    else
        emitState({FetchingStatus::success, repo_.data(), state().message});
}

void FetchBoMsBloc::onSearch(const QString &keyword)
{
    emitState({FetchingStatus::loading, state().datas, state().message});
    QList<BoMModelPtr> found;
    if (keyword.isEmpty()) {
        found = repo_.data();
    } else {
        // Both sides are lowered: the keyword "Br" finds item code "FG-BR01".
        const QString needle = keyword.toLower();
        for (const BoMModelPtr &bom : repo_.data())
            if (bom->itemCode.toLower().contains(needle))
                found.append(bom);
    }
    emitState({FetchingStatus::success, std::move(found), state().message});
}
