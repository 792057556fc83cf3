#pragma once

#include <QCoroTask>
#include <QString>

// What the user answered when asked to sign in again.
struct SignInRenewalOutcome
{
    enum class Kind {
        renewed, // signed in again: repeat the call with `token`
        notNow, // dismissed: the call ends with an error, nothing else changes
        signedOut, // chose to sign out: the call ends quietly
    };
    Kind kind = Kind::notNow;
    QString token;
};

// Asked by an authorised call the server refused with 401 (the sign-in
// expired or was revoked).
class SignInRenewal
{
public:
    virtual ~SignInRenewal() = default;
    virtual QCoro::Task<SignInRenewalOutcome> renewedToken() = 0;
};
