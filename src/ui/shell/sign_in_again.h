#pragma once

#include "data/http/sign_in_renewal.h"

#include <QObject>
#include <QPointer>

class AuthBloc;
class AuthRepo;
class LocalStorageRepo;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class UnsavedWork;

// Asks the signed-in user for the password again when the server says the
// sign-in expired, over whatever screen is open, so that nothing on it is
// lost. One dialog serves every call that failed meanwhile; each is then
// repeated with the new token, ends with an error when the user dismisses
// the dialog (Esc, close control: "not now"), or ends quietly when the user
// signs out.
class SignInAgain : public QObject, public SignInRenewal
{
    Q_OBJECT

public:
    SignInAgain(AuthRepo &auth, LocalStorageRepo &store, AuthBloc &authBloc, QWidget *window,
        const UnsavedWork *unsavedWork = nullptr);
    ~SignInAgain() override;

    QCoro::Task<SignInRenewalOutcome> renewedToken() override;

Q_SIGNALS:
    void decided();

private:
    void open();
    QCoro::Task<> submit();
    void dismiss();
    void askThenSignOut();
    void signOut();
    void decide(SignInRenewalOutcome outcome);

    AuthRepo &auth_;
    LocalStorageRepo &store_;
    AuthBloc &authBloc_;
    QWidget *window_;
    const UnsavedWork *unsavedWork_;
    QPointer<QDialog> dialog_;
    QLineEdit *password_ = nullptr;
    QLabel *error_ = nullptr;
    QPushButton *signIn_ = nullptr;
    QPushButton *signOut_ = nullptr;
    bool signingIn_ = false;
    SignInRenewalOutcome decision_;
};
