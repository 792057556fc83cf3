/*
 * Supplies the user name and password for a proxy, from the local store where possible and
 * otherwise from a dialog. ask() waits for the store, answers with the remembered pair unless that
 * very pair was just refused, and else hands over to askPerson(). The pairs for all proxies share
 * one stored JSON object, which remembered() parses and setRemembered() rewrites. Both coroutines
 * may resume after this object is gone, so they check a QPointer to it before using its members.
 */
#include "ui/shell/proxy_sign_in.h"
#include "data/storage/local_storage_repo.h"
#include "ui/dialogs/custom_dialog_box.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

// A text box under its label, which names it for the keyboard and the screen reader.
QLineEdit *addTextBox(QVBoxLayout *layout, const QString &objectName, const QString &label,
    const QString &accessibleName, const QString &description)
{
    // The layout must already be set on the dialog, otherwise there is no parent widget to give
    // the new ones.
    QWidget *dialog = layout->parentWidget();
    auto *box = new QLineEdit(dialog);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setAccessibleDescription(description);
    auto *caption = new QLabel(label, dialog);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box);
    return box;
}

} // namespace

ProxySignIn::ProxySignIn(LocalStorageRepo &store, QWidget *window)
    : store_(store)
    , window_(window)
{ }

ProxySignIn::~ProxySignIn()
{
    // A call still waiting for the answer ends as if Cancel was pressed.
    if (dialog_)
        dialog_->reject();
}

QHash<QString, ProxyCredentials> ProxySignIn::remembered() const
{
    QHash<QString, ProxyCredentials> kept;
    const std::optional<QString> text = store_.read(LocalStorageRepo::proxyCredentialsKey);
    if (!text)
        return kept;
    // With exceptions turned off, broken text gives a discarded value, which is not an object and
    // so ends in the empty result below.
    const nlohmann::json stored = nlohmann::json::parse(text->toStdString(), nullptr, false);
    if (!stored.is_object())
        return kept; // unreadable: asked for again, and kept anew if wanted
    for (const auto &[proxy, entry] : stored.items()) {
        // One malformed entry is skipped without losing the others. Since setRemembered() writes
        // back what was read here, such an entry disappears at the next write.
        if (!entry.is_object() || !entry.contains("user") || !entry.contains("password")
            || !entry["user"].is_string() || !entry["password"].is_string())
            continue;
        kept.insert(QString::fromStdString(proxy),
            {QString::fromStdString(entry["user"].get<std::string>()),
                QString::fromStdString(entry["password"].get<std::string>())});
    }
    return kept;
}

void ProxySignIn::setRemembered(
    const QString &proxy, const std::optional<ProxyCredentials> &credentials)
{
    // The whole set is read, changed and written back, so the pairs of other proxies survive. No
    // credentials means forget this proxy.
    QHash<QString, ProxyCredentials> kept = remembered();
    if (credentials)
        kept.insert(proxy, *credentials);
    else if (!kept.remove(proxy))
        return; // nothing kept for it: nothing to write
    // With the last pair gone the key itself is removed, rather than left holding an empty object.
    if (kept.isEmpty()) {
        store_.remove(LocalStorageRepo::proxyCredentialsKey);
        return;
    }
    // Each proxy maps to an object such as {"user": "u", "password": "p"}, the shape remembered()
    // checks for.
    nlohmann::json stored = nlohmann::json::object();
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        stored[it.key().toStdString()] = {{"user", it.value().user.toStdString()},
            {"password", it.value().password.toStdString()}};
    store_.write(LocalStorageRepo::proxyCredentialsKey, QString::fromStdString(stored.dump()));
}

QCoro::Task<std::optional<ProxyCredentials>> ProxySignIn::ask(ProxyCredentialsRequest request)
{
    QPointer<ProxySignIn> self(this);
    // remembered() reads without waiting, so the fetch has to finish first.
    auto fetching = store_.fetch(LocalStorageRepo::proxyCredentialsKey);
    co_await std::move(fetching);
    if (!self)
        co_return std::nullopt;
    // Remembered and not yet refused: the proxy is answered without asking.
    const QHash<QString, ProxyCredentials> kept = remembered();
    const auto found = kept.constFind(request.proxy);
    // On a first request nothing was refused, and an empty optional equals no pair, so the
    // remembered one is returned. If it equals the refused pair, returning it would only repeat
    // the failure, so the person is asked.
    if (found != kept.cend() && *found != request.refused)
        co_return *found;
    auto asking = askPerson(std::move(request));
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<ProxyCredentials>> ProxySignIn::askPerson(ProxyCredentialsRequest request)
{
    QPointer<ProxySignIn> self(this);
    const bool wasRemembered = remembered().contains(request.proxy);
    // After a refusal the name is filled in again and the focus goes to the password; on a first
    // request the name is empty and gets the focus.
    const QString lastUser = request.refused ? request.refused->user : QString();

    auto *dialog = new QDialog(window_);
    // Lets the destructor reject the dialog while this coroutine waits.
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("proxySignInDialog"));
    setDialogFrame(dialog);
    dialog->setWindowTitle(tr("Proxy sign-in"));
    dialog->setAccessibleName(tr("Proxy sign-in"));
    dialog->setModal(true);
    dialog->setMinimumWidth(360);

    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetMinimumSize); // grows when an error shows
    auto *explanation = new QLabel(
        tr("The proxy %1 asks for a user name and password.").arg(request.proxy), dialog);
    explanation->setObjectName(QStringLiteral("dialogContent"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    QLineEdit *user = addTextBox(layout, QStringLiteral("proxyUserBox"), tr("User name"),
        tr("Proxy user name"), tr("The user name the proxy asks for."));
    user->setText(lastUser);
    QLineEdit *password = addTextBox(layout, QStringLiteral("proxyPasswordBox"), tr("Password"),
        tr("Proxy password"), tr("The password the proxy asks for."));
    password->setEchoMode(QLineEdit::Password);
    auto *remember = new QCheckBox(tr("Remember them in this computer's credential store"), dialog);
    remember->setObjectName(QStringLiteral("proxyRememberBox"));
    remember->setChecked(wasRemembered);
    remember->setAccessibleDescription(
        tr("Keeps the user name and password for this proxy in the system's credential store, "
           "so the next start does not ask."));
    layout->addWidget(remember);

    auto *error = new QLabel(dialog);
    error->setObjectName(QStringLiteral("proxySignInError"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: #b00020;"));
    error->setAccessibleName(tr("Proxy sign-in error"));
    if (request.refused)
        error->setText(tr("The proxy refused the user name and password (it answered \"%1\"). "
                          "Check them and try again.")
                           .arg(request.answer));
    // Hidden on a first request; the sign-in button below reuses the label when the name is
    // missing.
    error->setVisible(request.refused.has_value());
    layout->addWidget(error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("proxyCancelButton"));
    cancel->setAccessibleDescription(tr("Ends the calls that wait for the proxy."));
    auto *signIn = new QPushButton(tr("Sign in"), dialog);
    signIn->setObjectName(QStringLiteral("proxySignInButton"));
    signIn->setAccessibleDescription(
        tr("Gives the proxy this user name and password and repeats the calls."));
    signIn->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(signIn);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The dialog is accepted only with a name that is more than spaces. An empty password is let
    // through.
    connect(signIn, &QPushButton::clicked, dialog, [dialog, user, error] {
        if (user->text().trimmed().isEmpty()) {
            error->setText(tr("Enter the user name for the proxy."));
            error->show();
            user->setFocus();
            return;
        }
        dialog->accept();
    });
    // open() returns at once, and the coroutine waits for finished below without a nested event
    // loop.
    dialog->open();
    (lastUser.isEmpty() ? user : password)->setFocus();

    const int result = co_await qCoro(dialog, &QDialog::finished);
    std::optional<ProxyCredentials> answer;
    // The name is trimmed, the password taken exactly as typed, since spaces may belong to it.
    // Both are read before the box is cleared.
    if (result == QDialog::Accepted)
        answer = ProxyCredentials {user->text().trimmed(), password->text()};
    const bool keep = remember->isChecked();
    password->clear();
    // Deletion is deferred because this code may be running inside the dialog's own finished
    // signal. The tick was read above, while the box surely existed.
    dialog->deleteLater();
    // An empty answer leaves before any member is touched. That also covers the destructor, whose
    // reject() can resume this code while the object is being torn down.
    if (!self || !answer)
        co_return answer;
    dialog_ = nullptr;
    // Kept only once given; an unticked box forgets what was kept before.
    setRemembered(request.proxy, keep ? answer : std::nullopt);
    co_return answer;
}
