/*
 * Builds a yes-or-no question over the window that holds `page`, which must not be null, and opens
 * it without waiting for the answer. The returned dialog deletes itself on closing, so a caller
 * must not use the plain pointer after that.
 */
#include "ui/dialogs/confirm_close.h"
#include "ui/dialogs/custom_dialog_box.h"

#include <QCoreApplication>

QDialog *askToConfirmClose(QWidget *page, std::function<void()> onYes)
{
    auto *dialog = new MessageDialog(page->window(),
        QCoreApplication::translate("ConfirmClose", "Confirm close"),
        QCoreApplication::translate("ConfirmClose", "Are you sure you want to close this window?"),
        false);
    dialog->setObjectName(QStringLiteral("confirmCloseDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addAction(QStringLiteral("yesButton"),
        QCoreApplication::translate("ConfirmClose", "Yes"), true, std::move(onYes));
    // Being outlined, this is the button whose outcome Esc and the close control take, so both
    // count as "No" and `onYes` does not run.
    dialog->addAction(
        QStringLiteral("noButton"), QCoreApplication::translate("ConfirmClose", "No"), false);
    dialog->open();
    return dialog;
}
