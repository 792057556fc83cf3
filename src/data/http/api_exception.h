#pragma once

#include <QString>
#include <stdexcept>

// The one failure the data layer raises for server and transport problems.
// Its message is meant for people and is shown as it stands.
class ApiException : public std::runtime_error
{
public:
    explicit ApiException(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    { }

    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// A call the user called off while it waited for the server. Screens leave
// everything as it was before the call and show no error.
class CallCancelled : public ApiException
{
public:
    using ApiException::ApiException;
};

// A write that ended without an answer (timed out, connection lost): the
// server may or may not have recorded it, so it must not be taken as failed.
class WriteOutcomeUnknown : public ApiException
{
public:
    using ApiException::ApiException;
};

// A call refused for an expired sign-in that the user chose not to renew
// yet. Nothing was done; the screen stays as it was.
class NotSignedIn : public ApiException
{
public:
    using ApiException::ApiException;
};
