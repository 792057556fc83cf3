/*
 * Runs sign-in and sign-out against AuthRepo and reports them as states: loading first, then
 * loggedIn, error or init after a sign-in, and loggedOut after a sign-out.
 */
#include "data/auth/auth_bloc.h"
#include "data/auth/auth_repo.h"
#include "data/http/failure_text.h"

#include <QPointer>

AuthBloc::AuthBloc(AuthRepo &repo, QObject *parent)
    : Bloc(AuthState {}, parent)
    , repo_(repo)
{ }

void AuthBloc::add(const AuthEvent &event)
{
    // The returned task is dropped: the handler runs to its first suspension, then finishes on its
    // own, and its result shows only as a state.
    std::visit(
        [this](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, LoginSubmitted>)
                onLoginSubmitted(e);
            else
                onLogoutSubmitted();
        },
        event);
}

QCoro::Task<> AuthBloc::onLoginSubmitted(LoginSubmitted event)
{
    // The bloc may be destroyed during the await; this pointer then turns null and nothing touches
    // the members.
    QPointer<AuthBloc> self(this);
    emitState(state().withStatus(AuthStateStatus::loading));
    // Kept for later so that the check of self comes before any state is emitted, on success and
    // failure alike.
    std::exception_ptr failure;
    try {
        const Credentials credentials {event.username, event.password};
        auto signingIn = repo_.loginWithCredentials(credentials);
        co_await std::move(signingIn);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (wasCancelled(failure))
        emitState(state().withStatus(AuthStateStatus::init)); // signed out, as before
    else if (failure)
        emitState(AuthState {AuthStateStatus::error, failureText(failure)});
    else
        emitState(state().withStatus(AuthStateStatus::loggedIn));
}

QCoro::Task<> AuthBloc::onLogoutSubmitted()
{
    QPointer<AuthBloc> self(this);
    emitState(state().withStatus(AuthStateStatus::loading));
    co_await repo_.logout();
    if (self)
        emitState(state().withStatus(AuthStateStatus::loggedOut));
}
