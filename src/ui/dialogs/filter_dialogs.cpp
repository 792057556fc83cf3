/*
 * Lets the user pick a date or a branch in modal dialogs that hand the choice to a callback. The
 * date picker keeps a calendar in step with its own month and year boxes and submits through its
 * OK button. The branch picker is a plain widget that open() wraps in a LargeDialog; each change
 * of the search text starts a new load, and only the newest one may fill the list. Both close
 * their dialog before they run the callback, and cancelling runs none.
 */
#include "ui/dialogs/filter_dialogs.h"
#include "data/app_repo_provider.h"
#include "data/http/failure_text.h"
#include "data/master_data/master_data_repos.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/overlay_hold.h"
#include "ui/widgets/custom_buttons.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

CustomDatePicker::CustomDatePicker(QWidget *window, std::optional<QDate> initialDate,
    std::function<void(std::optional<QDate>)> onSubmit)
    : QDialog(window)
    , calendar_(new QCalendarWidget(this))
    , month_(new QComboBox(this))
    , year_(new QSpinBox(this))
{
    setObjectName(QStringLiteral("datePicker"));
    setWindowTitle(tr("Choose a date"));
    setAccessibleName(tr("Choose a date"));
    setModal(true);
    setDialogFrame(this);
    setAttribute(Qt::WA_DeleteOnClose);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setMinimumDate(QDate(1900, 1, 1));
    calendar_->setMaximumDate(QDate(2100, 12, 31));
    calendar_->setFixedSize(300, 300);
    calendar_->setGridVisible(false);
    calendar_->setNavigationBarVisible(false); // replaced by the month and year boxes below
    // Focus goes to the calendar's own day table, so that is what gets the name.
    if (auto *days = calendar_->findChild<QAbstractItemView *>()) {
        days->setAccessibleName(tr("Calendar"));
        days->setAccessibleDescription(
            tr("Arrow keys move between days; Page Up and Page Down change the month"));
    }
    // Must come before the two connections below: for an empty field this highlights today, which
    // would otherwise count as the user's choice.
    calendar_->setSelectedDate(initialDate.value_or(QDate::currentDate()));
    dayChosen_ = initialDate.has_value();
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { dayChosen_ = true; });
    // Clicking the day that is already highlighted changes no selection, so selectionChanged alone
    // would miss a user who picks today.
    connect(calendar_, &QCalendarWidget::clicked, this, [this] { dayChosen_ = true; });

    // The month and the year are picked directly: two years back is two clicks.
    auto *previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("previousMonthButton"));
    previous->setArrowType(Qt::LeftArrow);
    previous->setAccessibleName(tr("Previous month"));
    previous->setToolTip(tr("Previous month"));
    previous->setAccessibleDescription(tr("Shows the month before"));
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("nextMonthButton"));
    next->setArrowType(Qt::RightArrow);
    next->setAccessibleName(tr("Next month"));
    next->setToolTip(tr("Next month"));
    next->setAccessibleDescription(tr("Shows the month after"));
    month_->setObjectName(QStringLiteral("monthBox"));
    month_->setAccessibleName(tr("Month"));
    month_->setAccessibleDescription(tr("The month the calendar shows"));
    // Months are added in order, so month m sits at index m - 1, which showPage() relies on; the
    // number is also kept as the item's data.
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QLocale().standaloneMonthName(m), m);
    year_->setObjectName(QStringLiteral("yearBox"));
    year_->setAccessibleName(tr("Year"));
    year_->setAccessibleDescription(tr("The year the calendar shows"));
    year_->setRange(1900, 2100);
    year_->setAccelerated(true);
    auto *navigation = new QHBoxLayout;
    navigation->addWidget(previous);
    navigation->addWidget(month_, 1);
    navigation->addWidget(year_);
    navigation->addWidget(next);
    // Fills the boxes for the first page by hand, as currentPageChanged reports only later
    // changes.
    showPage(calendar_->yearShown(), calendar_->monthShown());
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &CustomDatePicker::showPage);
    // activated comes only from the user, not from setCurrentIndex(), so showPage() can set the
    // month without a signal coming back here. The year box has no such signal, which is why
    // showPage() blocks it.
    connect(month_, &QComboBox::activated, this,
        [this] { calendar_->setCurrentPage(year_->value(), month_->currentData().toInt()); });
    connect(year_, &QSpinBox::valueChanged, this,
        [this](int year) { calendar_->setCurrentPage(year, month_->currentData().toInt()); });
    connect(previous, &QToolButton::clicked, calendar_, &QCalendarWidget::showPreviousMonth);
    connect(next, &QToolButton::clicked, calendar_, &QCalendarWidget::showNextMonth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(navigation);
    layout->addWidget(calendar_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new CustomButton(
        QStringLiteral("cancelButton"), tr("CANCEL"), [this] { reject(); }, this);
    cancel->setAccessibleDescription(tr("Closes the calendar and keeps the date as it was"));
    // OK takes the day highlighted, however it was reached.
    auto *ok = new CustomFilledButton(
        QStringLiteral("okButton"), tr("OK"),
        [this, onSubmit = std::move(onSubmit)] {
            if (result() == QDialog::Accepted)
                return; // Enter on a day and the default button both press OK
            // The calendar always highlights a day; it is a choice only once
            // the user has moved to one (or the field held it already).
            const QDate chosen = dayChosen_ ? calendar_->selectedDate() : QDate();
            // The day is read before the dialog closes. Qt deletes a closed dialog later, from the
            // event loop, so the captured callback is still there to call. Nullopt is submitted
            // when no day was chosen, even if the user turned the pages; CANCEL submits nothing.
            accept();
            if (onSubmit)
                onSubmit(chosen.isValid() ? std::optional<QDate>(chosen) : std::nullopt);
        },
        this);
    ok->setAccessibleDescription(tr("Uses the highlighted day"));
    ok->setDefault(true);
    // Enter or a double-click on a day presses the OK button itself, so it passes the same check
    // against running twice.
    connect(calendar_, &QCalendarWidget::activated, ok, &QPushButton::click);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    calendar_->setFocus();
}

// Copies the calendar's page into the two boxes, whichever control turned it.
void CustomDatePicker::showPage(int year, int month)
{
    // Without this, going from December 2023 to January 2024 would set the year while the month
    // box still says December; the year's handler would then send the calendar to December 2024.
    const QSignalBlocker blockYear(year_);
    year_->setValue(year);
    month_->setCurrentIndex(month - 1);
}

// Returns at once; the answer arrives through `onSubmit`. `context` must not be null.
void CustomDatePicker::singleDatePicker(QWidget *context, std::optional<QDate> initialDate,
    std::function<void(std::optional<QDate>)> onSubmit)
{
    auto *picker = new CustomDatePicker(context->window(), initialDate, std::move(onSubmit));
    picker->open();
}

// Frames `content` in a dark panel with a round close button. The dialog opens at `limit` and
// cannot grow beyond it.
LargeDialog::LargeDialog(QWidget *window, QWidget *content, QSize limit)
    : QDialog(window)
{
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumSize(limit);
    resize(limit);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 15, 10, 0);
    auto *panel = new QFrame(this);
    // The style sheet below selects by this object name, so the two must change together; it also
    // keeps the dark background off the content's own frames.
    panel->setObjectName(QStringLiteral("largeDialogPanel"));
    panel->setStyleSheet(
        QStringLiteral("#largeDialogPanel { background: #363434; border-radius: 5px; }"
                       "#largeDialogPanel QLabel { color: white; }"));
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(10, 10, 10, 10);
    // Makes the panel the content's parent, so the content is deleted with the dialog.
    inner->addWidget(content);
    content->setParent(panel);
    outer->addWidget(panel);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(tr("Close"));
    close->setToolTip(tr("Closes this dialog"));
    close->setText(QStringLiteral("✕"));
    close->setFixedSize(28, 28);
    close->setStyleSheet(
        QStringLiteral("QToolButton { background: white; border-radius: 14px; color: black; }"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // The button is in no layout and overlaps the panel, so it has to be lifted above it.
    close->raise();
    // Lines the button up with the panel's top right corner, from the margins set above. For a
    // limit 500 wide, x is 462 and the button, 28 wide, ends at 490, where the panel does; y is
    // 15, the top margin.
    close->move(limit.width() - 10 - 14 - 14, 15 - 14 + 14);
}

SelectionBranchDialogModal::SelectionBranchDialogModal(
    AppContext &context, std::function<void(const BranchModel &)> onSelected, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , onSelected_(std::move(onSelected))
    , search_(new QLineEdit(this))
    , list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("branchDialog"));
    search_->setObjectName(QStringLiteral("branchSearchBox"));
    search_->setMaxLength(100); // branch codes are short; a stray huge paste is cut here
    search_->setAccessibleName(tr("Search"));
    search_->setAccessibleDescription(tr("Shows the branches whose code holds this text"));
    list_->setObjectName(QStringLiteral("branchList"));
    list_->setAccessibleName(tr("Select Branch Code"));
    list_->setAccessibleDescription(tr("Enter chooses the current branch"));
    auto *layout = new QVBoxLayout(this);
    auto *searchLabel = new QLabel(tr("Search"), this);
    searchLabel->setBuddy(search_);
    layout->addWidget(searchLabel);
    layout->addWidget(search_);
    layout->addWidget(new QLabel(tr("Select Branch Code"), this));
    layout->addWidget(list_, 1);

    // Every edit starts a load without waiting for the one before; loadData() sorts out the
    // overlaps.
    connect(search_, &QLineEdit::textChanged, this, [this] { loadData(); });
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = list_->row(item);
        if (row < 0 || row >= branches_.size())
            return;
        // The branch and the callback are copied first, because accept() closes the dialog that
        // owns this widget and the callback may do anything after that.
        const BranchModel chosen = branches_[row];
        auto onSelected = onSelected_;
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->accept();
        if (onSelected)
            onSelected(chosen);
    });
    // A single click chooses a branch as well, through the same handler.
    connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);
    loadData();
}

void SelectionBranchDialogModal::open(
    AppContext &context, QWidget *page, std::function<void(const BranchModel &)> onSelected)
{
    // The content has no parent until LargeDialog takes it in on the next line.
    auto *content = new SelectionBranchDialogModal(context, std::move(onSelected));
    auto *dialog = new LargeDialog(page->window(), content, QSize(500, 500));
    dialog->setObjectName(QStringLiteral("branchSelectionDialog"));
    dialog->setWindowTitle(tr("Select Branch Code"));
    dialog->setAccessibleName(tr("Select Branch Code"));
    dialog->open();
    content->search_->setFocus();
}

// Fetches the branches for the current search text and refills the list. It runs as a coroutine
// that callers do not await, so it handles its own failures and may resume after the dialog has
// gone.
QCoro::Task<> SelectionBranchDialogModal::loadData()
{
    // Has to be tested before any member is touched after the wait, including newestLoad_.
    QPointer<SelectionBranchDialogModal> self(this);
    // If loads 2 and 3 overlap and 2 answers last, 2 no longer equals newestLoad_ and its rows are
    // dropped, so the list keeps the result for the newest text.
    const quint64 load = ++newestLoad_;
    OverlayHold overlay(context_.overlay);
    overlay.show();
    std::optional<QList<BranchModel>> branches;
    std::exception_ptr failure;
    try {
        auto fetching = context_.repos.get<BranchRepo>().getAll(search_->text());
        branches = co_await std::move(fetching);
    } catch (...) {
        // Kept for later, so that a failure passes the same test for a closed dialog or a newer
        // search as an answer does.
        failure = std::current_exception();
    }
    // A closed dialog or a newer search makes this answer moot.
    if (!self || load != newestLoad_)
        co_return;
    overlay.hide();
    // A failed load leaves the old rows and branches_ as they were, still matching each other. A
    // cancelled call is not reported to the user.
    if (!branches) {
        if (!wasCancelled(failure))
            CustomDialogBox::errorMessage(this, failureText(failure));
        co_return;
    }
    // branches_ and the list are replaced together with no wait between them, and in the same
    // order: the activation handler uses the row number as the index into branches_.
    branches_ = std::move(*branches);
    list_->clear();
    for (const BranchModel &branch : std::as_const(branches_)) {
        auto *item = new QListWidgetItem(
            QIcon(QStringLiteral(":/assets/icons/goods_issue.svg")), branch.code);
        item->setData(Qt::AccessibleTextRole, branch.code);
        list_->addItem(item);
    }
}
