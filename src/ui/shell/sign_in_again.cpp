/*
 * Turns an expired sign-in into one decision shared by the calls that wait for it. renewedToken()
 * opens the dialog if none is up and suspends until decided(); a successful login, a dismissal, a
 * sign-out or the destructor goes through decide(), which stores the outcome, drops the dialog and
 * emits that signal. The plain widget pointers belong to the dialog, so they may be used only
 * while dialog_ is set. Code that resumes after a wait must first check that this object still
 * lives.
 */
#include "ui/shell/sign_in_again.h"
#include "data/auth/auth_bloc.h"
#include "data/auth/auth_repo.h"
#include "data/http/failure_text.h"
#include "data/storage/local_storage_repo.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/shell/sign_out_question.h"
#include "ui/shell/unsaved_work.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Esc and the close control answer "not now".
class SignInAgainDialog : public QDialog
{
public:
    SignInAgainDialog(QWidget *window, std::function<void()> onDismissed)
        : QDialog(window)
        , onDismissed_(std::move(onDismissed))
    { }
    // The base reject() is not called: the callback leads through dismiss() to decide(), which
    // hides the dialog and schedules its deletion.
    void reject() override
    {
        if (onDismissed_)
            onDismissed_();
    }

private:
    std::function<void()> onDismissed_;
};

} // namespace

SignInAgain::SignInAgain(AuthRepo &auth, LocalStorageRepo &store, AuthBloc &authBloc,
    QWidget *window, const UnsavedWork *unsavedWork)
    : auth_(auth)
    , store_(store)
    , authBloc_(authBloc)
    , window_(window)
    , unsavedWork_(unsavedWork)
{ }

SignInAgain::~SignInAgain()
{
    // Calls still waiting for an answer end now, as after a sign-out,
    // rather than wait forever for a dialog that is gone.
    if (dialog_)
        decide({SignInRenewalOutcome::Kind::signedOut, {}});
    delete dialog_.data();
}

QCoro::Task<SignInRenewalOutcome> SignInAgain::renewedToken()
{
    // This object can be destroyed while the coroutine waits, so the guarded pointer is tested
    // before decision_ is read.
    QPointer<SignInAgain> self(this);
    if (!auth_.user())
        co_return SignInRenewalOutcome {SignInRenewalOutcome::Kind::signedOut, {}};
    // A decision clears dialog_, so a sign-in that expires again later gets a fresh dialog.
    if (!dialog_)
        open();
    // Every call that failed meanwhile waits for the same decision.
    co_await qCoro(this, &SignInAgain::decided);
    if (!self)
        co_return SignInRenewalOutcome {SignInRenewalOutcome::Kind::signedOut, {}};
    // A copy for each waiter: returning the member would move it away from the next.
    SignInRenewalOutcome decision = decision_;
    co_return decision;
}

// Builds the dialog and shows it without blocking; the answer comes later through the buttons or
// reject(). A user must be signed in, as renewedToken() has checked, because user() is
// dereferenced at once.
void SignInAgain::open()
{
    const QString username = auth_.user()->username.value_or(QString());
    auto *dialog = new SignInAgainDialog(window_, [this] { dismiss(); });
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("signInAgainDialog"));
    setDialogFrame(dialog);
    dialog->setWindowTitle(tr("Sign in again"));
    dialog->setAccessibleName(tr("Sign in again"));
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(340);

    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetMinimumSize); // grows when an error shows
    auto *explanation = new QLabel(
        tr("Your sign-in has expired. Enter the password for %1 to continue.").arg(username),
        dialog);
    explanation->setObjectName(QStringLiteral("dialogContent"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto *user = new QLineEdit(username, dialog);
    user->setObjectName(QStringLiteral("signInAgainUsernameBox"));
    user->setReadOnly(true);
    user->setFocusPolicy(Qt::NoFocus);
    user->setAccessibleName(tr("Username"));
    layout->addWidget(new QLabel(tr("Username"), dialog));
    layout->addWidget(user);
    password_ = new QLineEdit(dialog);
    password_->setObjectName(QStringLiteral("signInAgainPasswordBox"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(tr("Password"));
    auto *passwordLabel = new QLabel(tr("Password"), dialog);
    passwordLabel->setBuddy(password_);
    layout->addWidget(passwordLabel);
    layout->addWidget(password_);
    error_ = new QLabel(dialog);
    error_->setObjectName(QStringLiteral("signInAgainError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00020;"));
    error_->setAccessibleName(tr("Sign-in error"));
    error_->hide();
    layout->addWidget(error_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    signOut_ = new QPushButton(tr("Sign out"), dialog);
    signOut_->setObjectName(QStringLiteral("signInAgainSignOutButton"));
    signIn_ = new QPushButton(tr("Sign in"), dialog);
    signIn_->setObjectName(QStringLiteral("signInAgainSignInButton"));
    // Enter in the password box presses the default button and so calls submit().
    signIn_->setDefault(true);
    buttons->addWidget(signOut_);
    buttons->addWidget(signIn_);
    layout->addLayout(buttons);

    connect(signIn_, &QPushButton::clicked, this, [this] { submit(); });
    connect(signOut_, &QPushButton::clicked, this, [this] { askThenSignOut(); });
    dialog->open();
    password_->setFocus();
}

QCoro::Task<> SignInAgain::submit()
{
    QPointer<SignInAgain> self(this);
    // A disabled button means that an attempt is already running, so a second one is not started
    // beside it.
    if (!dialog_ || !signIn_->isEnabled())
        co_return;
    if (!auth_.user()) { // signed out meanwhile
        decide({SignInRenewalOutcome::Kind::signedOut, {}});
        co_return;
    }
    if (password_->text().isEmpty()) {
        error_->setText(tr("Enter your password."));
        error_->show();
        co_return;
    }
    signIn_->setEnabled(false);
    signOut_->setEnabled(false);
    // Tells dismiss() that there is a login to abandon: the buttons are off now, but Esc and the
    // close control still work.
    signingIn_ = true;
    const Credentials credentials {auth_.user()->username.value_or(QString()), password_->text()};
    // The failure is kept rather than handled in the catch block, because success and failure
    // alike must first find out whether this object and the dialog still exist. The buttons and
    // the error label are gone once the dialog is.
    std::exception_ptr failure;
    try {
        auto signingIn = auth_.loginWithCredentials(credentials);
        co_await std::move(signingIn);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !dialog_)
        co_return; // dismissed meanwhile: the answer was abandoned, nothing was stored
    signingIn_ = false;
    signIn_->setEnabled(true);
    signOut_->setEnabled(true);
    if (failure) {
        // Wrong password or a server fault: the dialog stays for another try.
        error_->setText(failureText(failure));
        error_->show();
        password_->selectAll();
        password_->setFocus();
        co_return;
    }
    // The token text is read only after the login has completed, so the waiting calls get what the
    // store holds at that point.
    decide({SignInRenewalOutcome::Kind::renewed, store_.tokenText()});
}

void SignInAgain::dismiss()
{
    // The flag is cleared as it is read, so sign-ins are abandoned only when the dialog is
    // dismissed during an attempt.
    if (std::exchange(signingIn_, false))
        auth_.abandonSignIns(); // a late answer must not sign anybody in
    decide({SignInRenewalOutcome::Kind::notNow, {}});
}

// The question can be answered after this object or its dialog has gone, so the callback signs out
// only if both are still there.
void SignInAgain::askThenSignOut()
{
    ::askThenSignOut(dialog_, unsavedWork_, [self = QPointer<SignInAgain>(this)] {
        if (self && self->dialog_)
            self->signOut();
    });
}

// The timer is bound to the bloc and captures nothing else, so the logout is still submitted if
// this object is destroyed before the event loop runs it.
void SignInAgain::signOut()
{
    decide({SignInRenewalOutcome::Kind::signedOut, {}});
    // After the waiting calls have ended quietly, the user is signed out as
    // by the sign-out button.
    QTimer::singleShot(0, &authBloc_, [bloc = &authBloc_] { bloc->add(LogoutSubmitted {}); });
}

// The outcome is stored and dialog_ cleared before the signal, because waiting calls read
// decision_ when they resume, and one that asks again must find no old dialog.
void SignInAgain::decide(SignInRenewalOutcome outcome)
{
    decision_ = std::move(outcome);
    if (dialog_) {
        dialog_->hide();
        // This can run inside the dialog's own click or reject handler, where deleting it at once
        // would destroy an object whose code is still running.
        dialog_->deleteLater();
    }
    dialog_ = nullptr;
    Q_EMIT decided();
}
