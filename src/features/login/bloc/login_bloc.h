/*
 * Keeps the text of the two sign-in boxes and the validity of the pair. Each change event replaces
 * one field with a dirty input, has the form status worked out again from both fields, and emits
 * the result as one new state.
 */
#pragma once

#include "core/bloc.h"
#include "core/form_inputs.h"

#include <variant>

struct LoginState
{
    FormStatus status = FormStatus::pure;
    StringInput username = StringInput::pure();
    StringInput password = StringInput::pure();
    QString message;

    bool operator==(const LoginState &) const = default;
};

struct UsernameChanged
{
    QString value;
    bool operator==(const UsernameChanged &) const = default;
};

struct PasswordChanged
{
    QString value;
    bool operator==(const PasswordChanged &) const = default;
};

using LoginEvent = std::variant<UsernameChanged, PasswordChanged>;

// Validation of the sign-in form; the sign-in itself goes to AuthBloc.
class LoginBloc : public Bloc<LoginState>
{
    Q_OBJECT

public:
    explicit LoginBloc(QObject *parent = nullptr)
        : Bloc(LoginState {}, parent)
    { }

    void add(const LoginEvent &event)
    {
        LoginState next = state();
        if (const auto *username = std::get_if<UsernameChanged>(&event)) {
            next.username = StringInput::dirty(username->value);
            next.status = validateForm(next.username, next.password);
        } else {
            // The variant holds just two event types, so here it can only be PasswordChanged and
            // std::get cannot throw. A third type would need its own branch.
            next.password = StringInput::dirty(std::get<PasswordChanged>(event).value);
            next.status = validateForm(next.password, next.username);
        }
        next.message.clear();
        emitState(std::move(next));
    }
};
