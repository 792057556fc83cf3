#pragma once

#include "data/master_data/branch_model.h"
#include "ui/shell/app_context.h"

#include <QCoroTask>
#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

class QCalendarWidget;
class QComboBox;
class QSpinBox;
class QLineEdit;
class QListWidget;

// A month calendar in a dialog, with the month and year picked directly:
// "OK" (or Enter on a day) hands over the highlighted day, "CANCEL" closes.
// Dates from 1900-01-01 to 2100-12-31.
class CustomDatePicker : public QDialog
{
    Q_OBJECT

public:
    CustomDatePicker(QWidget *window, std::optional<QDate> initialDate,
        std::function<void(std::optional<QDate>)> onSubmit);

    static void singleDatePicker(QWidget *context, std::optional<QDate> initialDate,
        std::function<void(std::optional<QDate>)> onSubmit);

private:
    void showPage(int year, int month);

    QCalendarWidget *calendar_;
    bool dayChosen_ = false; // the highlighted day was chosen, not only shown
    QComboBox *month_;
    QSpinBox *year_;
};

// A framed dark panel with a round close control, at most 500 x 500.
class LargeDialog : public QDialog
{
    Q_OBJECT

public:
    LargeDialog(QWidget *window, QWidget *content, QSize limit);
};

// Picks a branch, narrowing the server's list by a search text. Every
// change of the text asks the server; only the answer to the newest text
// is shown.
class SelectionBranchDialogModal : public QWidget
{
    Q_OBJECT

public:
    SelectionBranchDialogModal(AppContext &context,
        std::function<void(const BranchModel &)> onSelected, QWidget *parent = nullptr);

    static void open(
        AppContext &context, QWidget *page, std::function<void(const BranchModel &)> onSelected);

private:
    QCoro::Task<> loadData();

    AppContext &context_;
    std::function<void(const BranchModel &)> onSelected_;
    QLineEdit *search_;
    QListWidget *list_;
    QList<BranchModel> branches_;
    quint64 newestLoad_ = 0;
};
