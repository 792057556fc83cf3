/*
 * Runs the sign-out callback directly when there is no tracker or it reports nothing unsaved, and
 * otherwise hands it to the side button of a warning dialog.
 */
#include "ui/shell/sign_out_question.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/shell/unsaved_work.h"

#include <QCoreApplication>
#include <QPointer>

void askThenSignOut(QWidget *parent, const UnsavedWork *unsavedWork, std::function<void()> signOut)
{
    if (!unsavedWork || !unsavedWork->any()) {
        signOut();
        return;
    }
    auto *question
        = new MessageDialog(parent, QCoreApplication::translate("SignOutQuestion", "Warning"),
            QCoreApplication::translate("SignOutQuestion",
                "There is work on screen that is not saved; signing out ends it. Sign out anyway?"),
            true);
    question->setObjectName(QStringLiteral("signOutUnsavedDialog"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->addSideAction(QStringLiteral("yesButton"),
        QCoreApplication::translate("SignOutQuestion", "Sign out"), std::move(signOut));
    question->addAction(
        QStringLiteral("noButton"), QCoreApplication::translate("SignOutQuestion", "Stay"), true);
    // The callback may run long after this function has returned, so whatever it captures must
    // still be valid then or be checked by it.
    question->open();
}
