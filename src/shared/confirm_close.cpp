/*
 * Asks, over the window that holds `page`, whether to close it; `onYes` is moved into the "Yes"
 * button, while "No" carries no action. `page` must not be null.
 */
#include "shared/confirm_close.h"
#include "shared/custom_dialog_box.h"

void askToConfirmClose(QWidget *page, std::function<void()> onYes)
{
    auto *dialog = new MessageDialog(page->window(), QStringLiteral("Confirm close"),
        QStringLiteral("Are you sure you want to close this window?"), false);
    dialog->setObjectName(QStringLiteral("confirmCloseDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addAction(QStringLiteral("Yes"), true, std::move(onYes));
    dialog->addAction(QStringLiteral("No"), false);
    dialog->open();
}
