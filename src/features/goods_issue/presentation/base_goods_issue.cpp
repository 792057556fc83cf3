/*
 * Frames a goods-issue list with a filter bar and a panel that floats over the content. Two sets
 * of filters drive it: filters_ holds those in force, draft_ those being chosen. Opening the panel
 * copies the first into the second, the pickers and clear buttons change the draft, and closing
 * drops it. "Show Result" only passes the draft to a callback; filters_ changes when the owner
 * calls showFiltersInForce. One event filter, set on the three boxes and, while the panel is open,
 * on the whole application, turns clicks and keys into opening a picker or closing the panel.
 */
#include "features/goods_issue/presentation/base_goods_issue.h"
#include "ui/dialogs/filter_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/custom_buttons.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The box cannot be typed into: its text comes from renderPanel, and eventFilter turns a click,
// Space or Enter into a picker.
QLineEdit *readOnlyBox(
    const QString &name, const QString &label, const QString &description, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(label);
    box->setAccessibleDescription(description);
    box->setReadOnly(true);
    box->setFixedWidth(200);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// Builds its text from the accessible name, so the box must have been named before, as readOnlyBox
// does.
QAction *clearAction(QLineEdit *box, const QString &name)
{
    QAction *action = box->addAction(
        box->style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    action->setObjectName(name);
    action->setText(
        QCoreApplication::translate("BaseGoodsIssue", "Clear ") + box->accessibleName());
    return action;
}

// Adding the box to this layout moves it from the panel to the new field widget. It stays a
// descendant of the panel, which the outside-click test in eventFilter relies on.
QWidget *labelled(const QString &label, QLineEdit *box, QWidget *parent)
{
    auto *field = new QWidget(parent);
    auto *layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, field);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box);
    return field;
}

} // namespace

// The user's branch is in force from the start. draft_ copies filters_ and badge_ takes
// filterButton_ as its parent, so both must be declared after the member they use. The panel is a
// child of this frame but is never put in its layout, which lets it float.
BaseGoodsIssue::BaseGoodsIssue(AppContext &context, const QString &userBranch,
    std::function<void(const GoodsIssueFilters &)> onShowResult, std::function<void()> onClear,
    QWidget *parent)
    : QFrame(parent)
    , context_(context)
    , filters_ {QString(), QString(), userBranch}
    , draft_(filters_)
    , onShowResult_(std::move(onShowResult))
    , onClear_(std::move(onClear))
    , filterButton_(new QToolButton(this))
    , badge_(new QLabel(filterButton_))
    , summary_(new QLabel(this))
    , panel_(new QFrame(this))
{
    setObjectName(QStringLiteral("baseGoodsIssue"));
    setFrameShape(QFrame::StyledPanel);

    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setAccessibleName(tr("Filter"));
    filterButton_->setToolTip(tr("Filter"));
    filterButton_->setIcon(QIcon(QStringLiteral(":/assets/icons/filter.svg")));
    filterButton_->setIconSize(QSize(20, 20));
    filterButton_->setFixedSize(40, 36);
    filterButton_->setCursor(Qt::PointingHandCursor);
    badge_->setObjectName(QStringLiteral("filterBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setFixedSize(16, 16);
    badge_->move(0, 0);
    // The radius of 8 px is half the badge's 16 px side, which makes it a circle.
    badge_->setStyleSheet(
        QStringLiteral("QLabel { background: #d13438; color: white; border-radius: 8px;"
                       " font-size: 10px; font-weight: bold; }"));
    summary_->setObjectName(QStringLiteral("filterSummary"));
    summary_->setWordWrap(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(filterButton_);
    bar->addWidget(summary_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(bar);

    // The panel: a flyout under the filter button, above the content.
    panel_->setObjectName(QStringLiteral("filterPanel"));
    panel_->setAccessibleName(tr("Filters"));
    panel_->setFrameShape(QFrame::StyledPanel);
    panel_->setAutoFillBackground(true);
    startBox_ = readOnlyBox(QStringLiteral("startDateBox"), tr("Start Date"),
        tr("Enter opens a calendar to choose the first day"), panel_);
    endBox_ = readOnlyBox(QStringLiteral("endDateBox"), tr("End Date"),
        tr("Enter opens a calendar to choose the last day"), panel_);
    branchBox_ = readOnlyBox(
        QStringLiteral("branchBox"), tr("Branch"), tr("Enter opens the list of branches"), panel_);
    for (QLineEdit *box : {startBox_, endBox_})
        box->setPlaceholderText(tr("MM/DD/YYYY"));
    clearStart_ = clearAction(startBox_, QStringLiteral("clearStartDate"));
    clearEnd_ = clearAction(endBox_, QStringLiteral("clearEndDate"));
    clearBranch_ = clearAction(branchBox_, QStringLiteral("clearBranch"));
    auto *panelLayout = new QGridLayout(panel_);
    panelLayout->addWidget(labelled(tr("Start Date"), startBox_, panel_), 0, 0);
    panelLayout->addWidget(labelled(tr("End Date"), endBox_, panel_), 0, 1);
    panelLayout->addWidget(labelled(tr("Branch"), branchBox_, panel_), 1, 0);
    auto *showResult = new CustomFilledButton(
        QStringLiteral("showResultButton"), tr("Show Result"),
        [this] {
            // Asked for, not in force: the owner puts the filters in force
            // once their list has come (showFiltersInForce).
            const GoodsIssueFilters asked = draft_;
            // closePanel overwrites draft_ with filters_, so the copy above has to be taken first.
            closePanel();
            if (onShowResult_)
                onShowResult_(asked);
        },
        panel_);
    showResult->setAccessibleDescription(tr("Loads the goods issues that match these filters"));
    auto *clear = new CustomButton(
        QStringLiteral("clearButton"), tr("Clear"),
        [this] {
            // The filters in force are not touched here. The callback decides what follows, and
            // the bar changes once the owner reports new filters.
            closePanel();
            if (onClear_)
                onClear_();
        },
        panel_);
    clear->setAccessibleDescription(tr("Removes every filter and loads the goods issues again"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(showResult);
    buttons->addWidget(clear);
    buttons->addStretch();
    panelLayout->addLayout(buttons, 2, 0, 1, 2);
    // An explicitly hidden child stays hidden when its parent is shown, so the panel does not
    // appear together with the frame.
    panel_->hide();

    // These filters stay for good. While the panel is open an event for a box comes through the
    // application's filter first, and returning true there ends it, so one click does not open two
    // pickers.
    for (QLineEdit *box : {startBox_, endBox_, branchBox_})
        box->installEventFilter(this);
    connect(filterButton_, &QToolButton::clicked, this,
        [this] { isPanelOpen() ? closePanel() : openPanel(); });
    // Forgets the picker's remembered date as well as the draft's text; otherwise the calendar
    // would be given the cleared date again.
    connect(clearStart_, &QAction::triggered, this, [this] {
        startDate_.reset();
        draft_.startDate.clear();
        renderBar();
        renderPanel();
    });
    connect(clearEnd_, &QAction::triggered, this, [this] {
        endDate_.reset();
        draft_.endDate.clear();
        renderBar();
        renderPanel();
    });
    // Only the draft is cleared, as no branch is remembered apart from it.
    connect(clearBranch_, &QAction::triggered, this, [this] {
        draft_.branch.clear();
        renderBar();
        renderPanel();
    });
    // The bar needs its first text now: with a user branch given, the badge starts at 1. The boxes
    // are filled when the panel opens.
    renderBar();
}

// The content goes below the bar. A newly added child is stacked above its older siblings, so the
// panel has to be raised over it again. A second call adds another widget and does not replace the
// first.
void BaseGoodsIssue::setContent(QWidget *content)
{
    layout()->addWidget(content);
    panel_->raise();
}

// While the panel is open this leaves the draft alone, and the bar goes on showing the draft until
// the panel closes.
void BaseGoodsIssue::showFiltersInForce(const GoodsIssueFilters &filters)
{
    if (filters == filters_)
        return;
    filters_ = filters;
    renderBar();
}

void BaseGoodsIssue::renderBar()
{
    // While the panel is open the bar follows what is chosen in it.
    const GoodsIssueFilters &shown = isPanelOpen() ? draft_ : filters_;
    // The count is of filters that are not empty: a start date and a branch without an end date
    // show 2.
    badge_->setText(QString::number(shown.count()));
    summary_->setText(shown.summary());
    summary_->setAccessibleName(shown.summary());
    filterButton_->setAccessibleDescription(tr("%1 filters in use").arg(shown.count()));
}

void BaseGoodsIssue::renderPanel()
{
    startBox_->setText(draft_.startDate);
    endBox_->setText(draft_.endDate);
    branchBox_->setText(draft_.branch);
}

// The order matters: the draft is taken before the boxes are filled from it, and the size is
// adjusted after that. The bar needs no new rendering, as the draft equals the filters in force at
// this moment.
void BaseGoodsIssue::openPanel()
{
    // The panel opens on the filters in force. The pickers keep their
    // memory of the last dates chosen.
    draft_ = filters_;
    renderPanel();
    // A date's clear button works only when the field held a date as the panel opened.
    clearStart_->setEnabled(!filters_.startDate.isEmpty());
    clearEnd_->setEnabled(!filters_.endDate.isEmpty());
    clearBranch_->setEnabled(true);
    panel_->adjustSize();
    // No layout places the panel, so it is moved by hand: with the button 36 px high, its top lies
    // 40 px below the button's top.
    panel_->move(filterButton_->mapTo(this, QPoint(0, filterButton_->height() + 4)));
    panel_->show();
    panel_->raise();
    startBox_->setFocus();
    // A click outside the panel lands on some other widget, so only a filter on the whole
    // application can see it.
    qApp->installEventFilter(this);
}

void BaseGoodsIssue::closePanel()
{
    // Once the panel is closed, events of other widgets no longer need to pass through
    // eventFilter.
    qApp->removeEventFilter(this);
    panel_->hide();
    // Closed without "Show Result": what was chosen is dropped, and the bar
    // shows the filters of the list on screen again.
    draft_ = filters_;
    renderBar();
}

// Also false while the frame or its window is hidden, since Qt counts a widget as visible only
// when its ancestors are.
bool BaseGoodsIssue::isPanelOpen() const
{
    return panel_->isVisible();
}

void BaseGoodsIssue::pickDate(bool start)
{
    std::optional<QDate> &remembered = start ? startDate_ : endDate_;
    // The picker is given the remembered date, which can differ from the draft's. The callback
    // captures only the flag and finds the member again, instead of holding the local reference. 5
    // March 2024 becomes "03/05/2024"; no date empties both the memory and the draft.
    CustomDatePicker::singleDatePicker(
        this, remembered, [this, start](std::optional<QDate> chosen) {
            (start ? startDate_ : endDate_) = chosen;
            (start ? draft_.startDate : draft_.endDate)
                = chosen ? chosen->toString(QStringLiteral("MM/dd/yyyy")) : QString();
            renderBar();
            renderPanel();
        });
}

void BaseGoodsIssue::pickBranch()
{
    SelectionBranchDialogModal::open(context_, this, [this](const BranchModel &branch) {
        // Only the code is kept; it is what the box, the summary and the query show or send.
        draft_.branch = branch.code;
        renderBar();
        renderPanel();
    });
}

// Returning true swallows the event, returning false lets it go on to its target. The boxes come
// first, then Escape and outside clicks while the panel is open.
bool BaseGoodsIssue::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    const bool isField = box == startBox_ || box == endBox_ || box == branchBox_;
    const bool activates = event->type() == QEvent::MouseButtonRelease
        || (event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
    if (isField && activates) {
        if (event->type() == QEvent::MouseButtonRelease) {
            // A click on the clear button is the action's, not the field's.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The last 24 px are left to the clear button: in a box 200 px wide, a release at x =
            // 180 goes on to the box, one at x = 100 opens the picker.
            if (mouse->position().x() > box->width() - 24)
                return false;
        }
        if (box == branchBox_)
            pickBranch();
        else
            pickDate(box == startBox_);
        return true;
    }
    // While a modal dialog is up, Escape and clicks are left to it and do not close the panel
    // beneath.
    if (isPanelOpen() && !QApplication::activeModalWidget()) {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            closePanel();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto *widget = qobject_cast<QWidget *>(watched);
            // A press in another window leaves the panel open. The filter button is left out
            // because its own click toggles the panel: closing here would make that click open it
            // again. The press is not swallowed, so the widget under it still reacts.
            if (widget && widget->window() == window() && widget != panel_
                && !panel_->isAncestorOf(widget) && widget != filterButton_)
                closePanel();
        }
    }
    return QFrame::eventFilter(watched, event);
}
