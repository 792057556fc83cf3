#pragma once

#include <functional>

class QDialog;

class QWidget;

// "Confirm close" with a filled "Yes" (runs `onYes` once the dialog is gone)
// and a standard "No".
QDialog *askToConfirmClose(QWidget *page, std::function<void()> onYes);
