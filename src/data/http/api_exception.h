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
