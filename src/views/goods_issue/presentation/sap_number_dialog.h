#pragma once

#include "shared/custom_dialog_box.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the SAP document number: digits only, "OK" only with at least one.
class SAPNumberDialog : public QDialog
{
    Q_OBJECT

public:
    SAPNumberDialog(
        QWidget *window, const QString &message, std::function<void(const QString &)> onSubmit);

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

// Opens the SAP number dialog over the window; returns at once.
void openSapNumberField(QWidget *page, std::function<void(const QString &)> onSubmit);
