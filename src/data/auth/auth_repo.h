#pragma once

#include "data/auth/auth_user_model.h"
#include "data/http/base_api.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class LocalStorageRepo;

// The sign-in of the one user of this program: signs in against the server,
// keeps the user record and token in the store, restores them at start.
// Listeners of changed() are called synchronously after every change.
class AuthRepo : public QObject
{
    Q_OBJECT

public:
    AuthRepo(LocalStorageRepo &store, LoginAPI &loginApi, QObject *parent = nullptr);

    static AuthRepo &instance();

    // Throws ApiException for server and transport failures, JsonReadError for
    // an answer without a well-formed "data" user record and "token" text.
    // Nothing is stored unless the whole answer reads.
    QCoro::Task<> loginWithCredentials(Credentials credentials);
    // Whether `token` holds only what a bearer token may (RFC 6750's token68).
    static bool isUsableBearerToken(const QString &token);
    QCoro::Task<> logout();
    // Sign-ins still waiting for the server end as cancelled; their answers,
    // whenever they come, are not stored. Signing out does the same.
    void abandonSignIns() { ++signInRound_; }
    void checkIfLoggedIn();

    bool isLoggedIn() const { return loggedIn_; }
    const std::optional<AuthUserModel> &user() const { return user_; }

Q_SIGNALS:
    void changed();

private:
    LocalStorageRepo &store_;
    LoginAPI &loginApi_;
    std::optional<AuthUserModel> user_;
    bool loggedIn_ = false;
    quint64 signInRound_ = 0; // bumped to abandon the sign-ins under way
};
