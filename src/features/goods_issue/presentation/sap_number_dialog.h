#pragma once

#include "ui/dialogs/custom_dialog_box.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the SAP document number: digits only, "OK" only with a number of
// at least 1 (SAP document numbers start there).
class SAPNumberDialog : public QDialog
{
    Q_OBJECT

public:
    SAPNumberDialog(QWidget *window, const QString &message, const QString &detail,
        std::function<void(const QString &)> onSubmit);

    // Keeps the digits of what was typed or pasted.
    static QString digitsOf(const QString &text);

private:
    void onEdited(const QString &text);
    void render();
    void submit();

    std::function<void(const QString &)> onSubmit_;
    QLineEdit *box_;
    QLabel *error_;
    QPushButton *ok_;
};

// Opens the SAP number dialog over the window, naming how many goods issues
// the number goes on; returns at once.
void openSapNumberField(
    QWidget *page, qsizetype issueCount, std::function<void(const QString &)> onSubmit);
