#pragma once

#include "features/login/bloc/login_bloc.h"
#include "ui/shell/app_context.h"
#include "ui/shell/overlay_hold.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QAction;

// The two boxes and the sign-in button. It renders LoginState and sends
// the sign-in to AuthBloc; it never navigates.
class LoginForm : public QWidget
{
    Q_OBJECT

public:
    LoginForm(LoginBloc &bloc, AuthBloc &authBloc, QWidget *parent = nullptr);

    void focusUsername();

private:
    void render();
    void submit();
    void togglePasswordHidden();

    LoginBloc &bloc_;
    AuthBloc &authBloc_;
    QLineEdit *username_;
    QLineEdit *password_;
    QLabel *usernameError_;
    QLabel *passwordError_;
    QAction *visibility_;
    QPushButton *signIn_;
    bool passwordHidden_ = true;
};

// The card with the logo and the form.
class LoginBody : public QFrame
{
    Q_OBJECT

public:
    LoginBody(LoginBloc &bloc, AuthBloc &authBloc, QWidget *parent = nullptr);
    LoginForm *form() const { return form_; }

private:
    LoginForm *form_;
};

// The login route's page: the form, the overlay and error dialog for the
// sign-in, and the close confirmation while it is shown.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    LoginPage(AppContext &context, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void react();

    AppContext &context_;
    LoginBloc bloc_;
    OverlayHold overlay_;
    LoginBody *body_;
};
