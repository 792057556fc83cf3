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
    auto tr = [](const char *text) { return QCoreApplication::translate("SignOutQuestion", text); };
    auto *question = new MessageDialog(parent, tr("Warning"),
        tr("There is work on screen that is not saved; signing out ends it. Sign out anyway?"),
        true);
    question->setObjectName(QStringLiteral("signOutUnsavedDialog"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->addSideAction(QStringLiteral("yesButton"), tr("Sign out"), std::move(signOut));
    question->addAction(QStringLiteral("noButton"), tr("Stay"), true);
    question->open();
}
