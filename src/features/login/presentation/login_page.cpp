/*
 * Builds the sign-in screen and connects it to two state holders. Typing goes to the form's bloc,
 * whose new state comes back through render() as error texts and an enabled or disabled button. A
 * submit takes both values from that state, not from the boxes, and passes them to the AuthBloc.
 * The page listens to the AuthBloc and answers with the overlay or an error dialog, so the form
 * itself does not follow how the sign-in goes.
 */
#include "features/login/presentation/login_page.h"
#include "data/auth/auth_bloc.h"
#include "ui/dialogs/confirm_close.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/shell/main_window.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc4, 0x2b, 0x1c));
    label->setPalette(palette);
    return label;
}

QLabel *fieldLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The buddy ties the caption to its box: a mnemonic in the text would focus that box, and
    // assistive tools can name it by the caption.
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Both blocs are kept by reference and have to exist before the form is built, since the
// constructor already reads the form state through render().
LoginForm::LoginForm(LoginBloc &bloc, AuthBloc &authBloc, QWidget *parent)
    : QWidget(parent)
    , bloc_(bloc)
    , authBloc_(authBloc)
    , username_(new QLineEdit(this))
    , password_(new QLineEdit(this))
    , usernameError_(errorLabel(QStringLiteral("usernameError"), this))
    , passwordError_(errorLabel(QStringLiteral("passwordError"), this))
    , signIn_(new QPushButton(tr("SIGN IN"), this))
{
    setObjectName(QStringLiteral("loginForm"));
    setFixedSize(300, 250);

    username_->setObjectName(QStringLiteral("usernameBox"));
    username_->setAccessibleName(tr("Username"));
    username_->setAccessibleDescription(tr("The user name you sign in with"));
    password_->setObjectName(QStringLiteral("passwordBox"));
    password_->setAccessibleName(tr("Password"));
    password_->setAccessibleDescription(tr("Your password; it is never shown"));
    password_->setPlaceholderText(tr("Password"));
    password_->setEchoMode(QLineEdit::Password);
    // The hints ask on-screen keyboards and other input methods not to predict, capitalise or
    // store the typed text.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText
        | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    visibility_ = password_->addAction(
        QIcon(QStringLiteral(":/assets/icons/lock.svg")), QLineEdit::TrailingPosition);
    visibility_->setObjectName(QStringLiteral("passwordVisibilityAction"));
    visibility_->setText(tr("Show password"));

    signIn_->setObjectName(QStringLiteral("signInButton"));
    signIn_->setAccessibleName(tr("SIGN IN"));
    signIn_->setAccessibleDescription(tr("Signs in to the server"));
    signIn_->setIcon(QIcon(QStringLiteral(":/assets/icons/sign_in.svg")));
    signIn_->setIconSize(QSize(16, 16));
    signIn_->setFixedHeight(40);
    signIn_->setCursor(Qt::PointingHandCursor);
    QFont captionFont = signIn_->font();
    captionFont.setWeight(QFont::Bold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    signIn_->setFont(captionFont);
    signIn_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: palette(highlight); color: white; border: none;"
        " border-radius: 4px; padding-left: 10px; }"
        "QPushButton:disabled { background-color: palette(mid); }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(fieldLabel(tr("Username"), username_, this));
    layout->addWidget(username_);
    layout->addWidget(usernameError_);
    layout->addSpacing(10);
    layout->addWidget(fieldLabel(tr("Password"), password_, this));
    layout->addWidget(password_);
    layout->addWidget(passwordError_);
    layout->addSpacing(20);
    layout->addWidget(signIn_);
    layout->addStretch();

    // textChanged also fires for text set by code, so the bloc follows the box however its content
    // changes.
    connect(username_, &QLineEdit::textChanged, this,
        [this](const QString &text) { bloc_.add(UsernameChanged {text}); });
    connect(password_, &QLineEdit::textChanged, this,
        [this](const QString &text) { bloc_.add(PasswordChanged {text}); });
    // Enter in the first box only moves on; Enter in the password box submits.
    connect(username_, &QLineEdit::returnPressed, password_, [this] { password_->setFocus(); });
    connect(password_, &QLineEdit::returnPressed, this, &LoginForm::submit);
    connect(signIn_, &QPushButton::clicked, this, &LoginForm::submit);
    connect(visibility_, &QAction::triggered, this, &LoginForm::togglePasswordHidden);
    connect(&bloc_, &BlocBase::stateChanged, this, &LoginForm::render);
    // The signal reports later changes only. Without this first call the button would keep Qt's
    // enabled default, whatever the form status says, until the first edit.
    render();
}

void LoginForm::focusUsername()
{
    username_->setFocus(Qt::OtherFocusReason);
}

// Redraws everything from the current state, so a field that is no longer invalid gets an empty
// text and loses its old error.
void LoginForm::render()
{
    const LoginState &state = bloc_.state();
    usernameError_->setText(
        state.username.status() == InputStatus::invalid ? tr("Required field") : QString());
    passwordError_->setText(
        state.password.status() == InputStatus::invalid ? tr("Invalid password") : QString());
    signIn_->setEnabled(isValidated(state.status));
}

void LoginForm::submit()
{
    const LoginState &state = bloc_.state();
    // Enter in the password box gets here even while the button is disabled, so the status has to
    // be checked again.
    if (!isValidated(state.status))
        return;
    authBloc_.add(LoginSubmitted {state.username.value(), state.password.value()});
}

void LoginForm::togglePasswordHidden()
{
    passwordHidden_ = !passwordHidden_;
    password_->setEchoMode(passwordHidden_ ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows the present state and the text names what the next press does: while hidden,
    // a closed lock with "Show password".
    visibility_->setIcon(QIcon(passwordHidden_ ? QStringLiteral(":/assets/icons/lock.svg")
                                               : QStringLiteral(":/assets/icons/unlock.svg")));
    visibility_->setText(passwordHidden_ ? tr("Show password") : tr("Hide password"));
}

LoginBody::LoginBody(LoginBloc &bloc, AuthBloc &authBloc, QWidget *parent)
    : QFrame(parent)
    , form_(new LoginForm(bloc, authBloc, this))
{
    setObjectName(QStringLiteral("loginBody"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#loginBody { border-radius: 4px; background: palette(base); }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAccessibleName(tr("VELMORA logo"));
    logo->setFixedSize(300, 200);
    logo->setAlignment(Qt::AlignCenter);
    // Drawn from the vector at the screen's pixel ratio, so it stays sharp when scaled.
    logo->setPixmap(QIcon(QStringLiteral(":/assets/images/logo.svg"))
                        .pixmap(QSize(300, 200), logo->devicePixelRatioF()));
    layout->addWidget(logo);
    layout->addWidget(form_);
    // Keeps the card from being squeezed below its contents; on a low window the page's scroll
    // area scrolls instead.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

// bloc_ is declared before body_ in the class, so it is already constructed when the form inside
// the body takes a reference to it. Keep that order.
LoginPage::LoginPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , overlay_(context.overlay)
    , body_(new LoginBody(bloc_, context.authBloc))
{
    setObjectName(QStringLiteral("loginPage"));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // only scrolls; Tab goes straight to the fields
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither this widget nor body_ has a parent yet. The layout makes body_ a child of centre,
    // and setWidget() gives centre to the scroll area, which then owns both.
    auto *centre = new QWidget;
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->addStretch();
    centreLayout->addWidget(body_, 0, Qt::AlignHCenter);
    centreLayout->addStretch();
    scroll->setWidget(centre);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(&context_.authBloc, &BlocBase::stateChanged, this, &LoginPage::react);
    // The question comes up only while the window intercepts closing. The answer captures the
    // window rather than the page, as it needs nothing from the page.
    context_.window.setCloseHandler(this, [this] {
        if (context_.window.isCloseIntercepted())
            askToConfirmClose(this, [window = &context_.window] { window->destroyWindow(); });
    });
}

// Runs at each show, not just the first, so the cursor is back in the user name box when the page
// reappears.
void LoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    body_->form()->focusUsername();
}

void LoginPage::react()
{
    const AuthState &state = context_.authBloc.state();
    switch (state.status) {
    case AuthStateStatus::loading:
        overlay_.show();
        break;
    case AuthStateStatus::error:
        // The overlay goes before the dialog opens, so it does not stay up while the user reads
        // the error.
        overlay_.hide();
        CustomDialogBox::errorMessage(this, state.message);
        break;
    // A finished sign-in only lifts the overlay; changing the page is not done here.
    case AuthStateStatus::loggedIn:
    case AuthStateStatus::loggedOut:
    case AuthStateStatus::init: // a sign-in called off: the form stays as it was
        overlay_.hide();
        break;
    }
}
