/*
 * Collects facts about the running program, formats them as text and shows them in a modal dialog.
 * collect() takes a snapshot of the client's settings and of the storage places, text() turns it
 * into lines, and showAbout() uses that same text for the label and for the clipboard, so what is
 * pasted matches what was shown.
 */
#include "ui/dialogs/about_dialog.h"
#include "data/http/http_client.h"
#include "data/http/proxy_choice.h"
#include "data/storage/secret_store.h"
#include "data/storage/settings_place.h"
#include "ui/dialogs/custom_dialog_box.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The dialog's texts, for translators under one context.
struct About
{
    Q_DECLARE_TR_FUNCTIONS(AboutDialog)
};

// Says which proxy applies and who chose it. The address comes from what the client picks for the
// server's URL, not from the setting alone, so system mode can still read "none (the system's
// proxy settings)".
QString proxyInUse(const HttpClient &client)
{
    const QUrl server = client.settings().baseUrl;
    const QNetworkProxy proxy = client.proxyFor(server);
    const ProxySetting &setting = client.settings().proxy;
    const QString chosen = proxy.type() == QNetworkProxy::NoProxy
        ? About::tr("none")
        : QStringLiteral("http://") + proxyAddressText(proxy);
    switch (setting.mode) {
    case ProxySetting::Mode::system:
        return About::tr("%1 (the system's proxy settings)").arg(chosen);
    case ProxySetting::Mode::none:
        return About::tr("none (set in VELMORA)");
    case ProxySetting::Mode::named:
        break;
    }
    return About::tr("%1 (set in VELMORA)").arg(chosen);
}

} // namespace

// The default QSettings takes its place from the application's organisation and name, so those
// must be set before this is called.
AboutDetails AboutDetails::collect(const HttpClient &client, const QString &storeService)
{
    AboutDetails details;
    details.version = QCoreApplication::applicationVersion();
    details.qtVersion = QString::fromLatin1(qVersion());
    // Drops a user name and password written into the URL, since this text is meant to be passed
    // on.
    details.server = client.settings().baseUrl.toDisplayString(QUrl::RemoveUserInfo);
    details.serverOrigin = client.settings().baseUrlOrigin;
    details.proxy = proxyInUse(client);
    details.settingsPlace = displayedSettingsPlace(QSettings().fileName());
    details.signInPlace = SecretStore::placeDescription(storeService);
    return details;
}

QString AboutDetails::text() const
{
    // All seven values go into one arg() call: a chain of single calls would also replace a "%2"
    // that came in with an earlier value, such as a percent-encoded server URL.
    return About::tr("VELMORA %1\n"
                     "Qt: %2\n"
                     "Server: %3\n"
                     "Server set in: %4\n"
                     "Proxy: %5\n"
                     "Settings: %6\n"
                     "Sign-in: %7")
        .arg(version, qtVersion, server,
            serverOrigin.isEmpty() ? About::tr("the program") : serverOrigin, proxy, settingsPlace,
            signInPlace);
}

void showAbout(QWidget *window, const AboutDetails &details)
{
    auto *dialog = new QDialog(window);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    // Changing window flags hides a visible widget, so the frame is set before the dialog opens.
    setDialogFrame(dialog);
    dialog->setWindowTitle(About::tr("About VELMORA"));
    dialog->setAccessibleName(About::tr("About VELMORA"));
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *content = new QLabel(details.text(), dialog);
    content->setObjectName(QStringLiteral("dialogContent"));
    // Selectable, so a line can be read out or copied on its own.
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Paths and URLs are shown character for character; with automatic detection, a value that
    // looks like markup could be rendered as such.
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    content->setMinimumWidth(420);
    content->setMaximumWidth(560);
    layout->addWidget(content);
    // Empty until the details are copied; the layout's fixed-size constraint then lets the dialog
    // grow to fit the note.
    auto *copied = new QLabel(dialog);
    copied->setObjectName(QStringLiteral("aboutCopiedNote"));
    copied->setWordWrap(true);
    layout->addWidget(copied);

    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(About::tr("Copy details"), dialog);
    copy->setObjectName(QStringLiteral("copyDetailsButton"));
    copy->setAccessibleDescription(
        About::tr("Copies these details to the clipboard, for the support desk."));
    auto *close = new QPushButton(About::tr("Close"), dialog);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleDescription(About::tr("Closes this dialog."));
    close->setDefault(true);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The text is captured by value: open() returns at once, so `details` may be gone by the time
    // the button is clicked. The dialog is the context object, which ends the connection with it.
    QObject::connect(copy, &QPushButton::clicked, dialog, [text = details.text(), copied] {
        QApplication::clipboard()->setText(text);
        copied->setText(About::tr("The details are copied: paste them into your message to the "
                                  "support desk."));
    });
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    // Puts the keyboard on the default button, so Enter or Space closes the dialog straight away.
    close->setFocus();
}
