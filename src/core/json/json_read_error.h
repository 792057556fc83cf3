#pragma once

#include <QString>
#include <stdexcept>

// A JSON value that does not have the shape a reader expects. The text names
// the key and the expected type so that the person reading it can report it.
class JsonReadError : public std::runtime_error
{
public:
    explicit JsonReadError(const QString &description)
        : std::runtime_error(description.toStdString())
        , description_(description)
    { }

    const QString &description() const noexcept { return description_; }

private:
    QString description_;
};

// The text shown to people for a failure that is not an ApiException.
QString describeFailure(const std::exception &failure);
