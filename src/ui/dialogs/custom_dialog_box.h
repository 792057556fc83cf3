#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDialog>
#include <QSize>

class QLabel;
class QScrollArea;
#include <QString>
#include <functional>
#include <optional>

// A dialog's window frame: a title and a close control, no minimise or
// maximise buttons.
void setDialogFrame(QDialog *dialog);

// A modal message dialog: title, content and a row of buttons. It is as
// wide as its title and text need, at most 368 x 756; only a text longer
// than that scrolls. Every way of closing it ends in one of its buttons'
// outcomes: Enter presses the filled button; Esc and the window's close
// control press the only button, or the cancelling one of two.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(
        QWidget *window, const QString &title, const QString &content, bool withWarningIcon);

    // Adds a button; a confirming button runs `then` after the dialog is gone.
    // A filled button is the default; an outlined one is the cancelling one.
    // `name` is the button's object name, the same in every language.
    void addAction(
        const QString &name, const QString &caption, bool filled, std::function<void()> then = {});
    // An outlined button that Esc and the close control never press.
    void addSideAction(const QString &name, const QString &caption, std::function<void()> then);

    void reject() override;

    // The largest a message dialog grows; its narrowest.
    static constexpr QSize maximumDialog {368, 756};
    static constexpr int minimumDialogWidth = 320;

private:
    void sizeMessage(QScrollArea *scroll, QLabel *content, int titleWidth, const QWidget *window);
    void addButton(const QString &name, const QString &caption, bool filled,
        std::function<void()> then, bool mayCancel);
    void finish(const std::function<void()> &then);

    QList<std::function<void()>> outcomes_;
    int cancelling_ = -1;
    bool finished_ = false;
};

// The three message dialogs every screen uses.
class CustomDialogBox
{
public:
    static QString defaultErrorText()
    {
        return QCoreApplication::translate("CustomDialogBox", "Something wrong, please check.");
    }

    // "Error Message" with a filled "OK"; completes when the dialog is closed.
    static QCoro::Task<> errorMessage(QWidget *page, std::optional<QString> message);
    // "Warning" with "Cancel" and a filled "OK" that runs `onConfirm` afterwards.
    static void warningMessage(
        QWidget *page, const QString &message, std::function<void()> onConfirm);
    // "Success Message" with a filled "OK" that runs `onConfirm` afterwards.
    static void successMessage(
        QWidget *page, const QString &message, std::function<void()> onConfirm);
};
