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

// Asks the signed-in user for the password again when the server says the
// sign-in expired, over whatever screen is open, so that nothing on it is
// lost. One dialog serves every call that failed meanwhile; each is then
// repeated with the new token, or ends quietly when the user signs out.
class SignInAgain : public QObject, public SignInRenewal
{
    Q_OBJECT

public:
    SignInAgain(AuthRepo &auth, LocalStorageRepo &store, AuthBloc &authBloc, QWidget *window);
    ~SignInAgain() override;

    QCoro::Task<std::optional<QString>> renewedToken() override;

Q_SIGNALS:
    void decided();

private:
    void open();
    QCoro::Task<> submit();
    void signOut();
    void decide(std::optional<QString> token);

    AuthRepo &auth_;
    LocalStorageRepo &store_;
    AuthBloc &authBloc_;
    QWidget *window_;
    QPointer<QDialog> dialog_;
    QLineEdit *password_ = nullptr;
    QLabel *error_ = nullptr;
    QPushButton *signIn_ = nullptr;
    QPushButton *signOut_ = nullptr;
    std::optional<QString> decision_;
};
