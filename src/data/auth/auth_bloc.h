/*
 * Defines the events, the state and the bloc that connect the interface to AuthRepo. An event
 * given to add starts a coroutine, whose progress comes back as AuthState values.
 */
#pragma once

#include "core/bloc.h"

#include <QCoroTask>
#include <QString>
#include <variant>

class AuthRepo;

enum class AuthStateStatus { init, loading, loggedIn, loggedOut, error };

struct AuthState
{
    AuthStateStatus status = AuthStateStatus::init;
    QString message;

    // Carries the message over, so an error's text lasts until a state is built afresh.
    AuthState withStatus(AuthStateStatus newStatus) const { return {newStatus, message}; }
    bool operator==(const AuthState &) const = default;
};

struct LoginSubmitted
{
    QString username;
    QString password;
    bool operator==(const LoginSubmitted &) const = default;
};

struct LogoutSubmitted
{
    bool operator==(const LogoutSubmitted &) const = default;
};

using AuthEvent = std::variant<LoginSubmitted, LogoutSubmitted>;

// Signing in and out for the whole application. It does not navigate: the
// route guard follows AuthRepo's notifications.
class AuthBloc : public Bloc<AuthState>
{
    Q_OBJECT

public:
    explicit AuthBloc(AuthRepo &repo, QObject *parent = nullptr);

    void add(const AuthEvent &event);

private:
    // Taken by value: the coroutine's frame then owns the username and password after the
    // reference given to add has gone.
    QCoro::Task<> onLoginSubmitted(LoginSubmitted event);
    QCoro::Task<> onLogoutSubmitted();

    AuthRepo &repo_;
};
