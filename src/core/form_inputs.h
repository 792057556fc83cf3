#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <memory>
#include <optional>

enum class InputStatus { pure, valid, invalid };

enum class FormStatus {
    pure,
    valid,
    invalid,
    submissionInProgress,
    submissionSuccess,
    submissionFailure,
    submissionCanceled,
};

// True once a form may be submitted: every status but pure and invalid.
constexpr bool isValidated(FormStatus status)
{
    return status != FormStatus::pure && status != FormStatus::invalid;
}

enum class StringInputError { empty };
enum class DoubleInputError { empty };
enum class ListInputError { empty };

// A form field: an immutable value plus whether the user has touched it.
// Subclasses say when a value is valid and what their error is.
template <typename Derived, typename Value, typename Error> class FormInput
{
public:
    static Derived pure(Value value = Derived::defaultValue())
    {
        return Derived(std::move(value), true);
    }
    static Derived dirty(Value value) { return Derived(std::move(value), false); }

    const Value &value() const { return value_; }
    bool isPure() const { return pure_; }
    bool isValid() const { return static_cast<const Derived *>(this)->validate(); }
    std::optional<Error> error() const
    {
        return isValid() ? std::nullopt : std::optional<Error>(Error::empty);
    }
    InputStatus status() const
    {
        return pure_ ? InputStatus::pure : (isValid() ? InputStatus::valid : InputStatus::invalid);
    }

protected:
    FormInput(Value value, bool pure)
        : value_(std::move(value))
        , pure_(pure)
    { }

    Value value_;
    bool pure_;
};

// Valid when the text has at least one character; blanks count.
class StringInput : public FormInput<StringInput, QString, StringInputError>
{
public:
    static QString defaultValue() { return {}; }
    bool validate() const { return !value_.isEmpty(); }
    bool operator==(const StringInput &o) const { return pure_ == o.pure_ && value_ == o.value_; }

private:
    friend FormInput;
    using FormInput::FormInput;
};

// Valid when a number is there, is not NaN and is zero or more.
class DoubleInput : public FormInput<DoubleInput, std::optional<double>, DoubleInputError>
{
public:
    static std::optional<double> defaultValue() { return std::nullopt; }
    bool validate() const { return value_ && !std::isnan(*value_) && *value_ >= 0.0; }
    bool operator==(const DoubleInput &o) const { return pure_ == o.pure_ && value_ == o.value_; }

private:
    friend FormInput;
    using FormInput::FormInput;
};

// pure when every input is pure; otherwise invalid when any input (pure ones
// included) fails its rule; otherwise valid.
template <typename... Inputs> FormStatus validateForm(const Inputs &...inputs)
{
    if ((inputs.isPure() && ...))
        return FormStatus::pure;
    if (!(inputs.isValid() && ...))
        return FormStatus::invalid;
    return FormStatus::valid;
}
