#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Asked by an authorised call the server refused with 401 (the sign-in
// expired or was revoked): a new token to repeat the call with, or none
// when the user chose to sign out instead.
class SignInRenewal
{
public:
    virtual ~SignInRenewal() = default;
    virtual QCoro::Task<std::optional<QString>> renewedToken() = 0;
};
