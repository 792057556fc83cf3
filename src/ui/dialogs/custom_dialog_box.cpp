#include "ui/dialogs/custom_dialog_box.h"
#include "core/done_notifier.h"
#include "ui/widgets/custom_buttons.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *topLevelOf(QWidget *page)
{
    return page ? page->window() : nullptr;
}

} // namespace

MessageDialog::MessageDialog(
    QWidget *window, const QString &title, const QString &content, bool withWarningIcon)
    : QDialog(window)
{
    setModal(true);
    setDialogFrame(this);
    setWindowTitle(title);
    setAccessibleName(title);

    auto *layout = new QVBoxLayout(this);
    // A message needs no other size; a fixed one also keeps window managers
    // from offering to maximise it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleRow->addWidget(titleLabel);
    if (withWarningIcon) {
        titleRow->addSpacing(10);
        auto *icon = new QLabel(this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
        icon->setAccessibleName(tr("Warning icon"));
        titleRow->addWidget(icon);
    }
    titleRow->addStretch();
    layout->addLayout(titleRow);

    // A message of megabytes would freeze the window while it is laid out.
    constexpr qsizetype shownAtMost = 4000;
    const QString shown
        = content.size() > shownAtMost ? content.left(shownAtMost) + QChar(0x2026) : content;
    auto *contentLabel = new QLabel(shown, this);
    contentLabel->setObjectName(QStringLiteral("dialogContent"));
    contentLabel->setWordWrap(true);
    contentLabel->setTextFormat(Qt::PlainText);
    contentLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(contentLabel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("dialogMessage"));
    scroll->setAccessibleName(tr("Message"));
    scroll->setAccessibleDescription(shown);
    sizeMessage(scroll, contentLabel, titleRow->sizeHint().width(), window);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("dialogButtons"));
    buttons->addStretch();
    layout->addLayout(buttons);
}

void MessageDialog::sizeMessage(
    QScrollArea *scroll, QLabel *content, int titleWidth, const QWidget *window)
{
    // The dialog is as wide as its title and text need, between a readable
    // minimum and its maximum (or less in a small window); the text wraps
    // at that width and shows whole unless it is longer than the dialog can
    // be high, when it scrolls.
    const QMargins margins = layout()->contentsMargins();
    const int around = margins.left() + margins.right();
    // Measured against the main window, also for a message over another dialog.
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    const QSize room = window ? window->size() * 0.9 : maximumDialog;
    const int widest = qMin(maximumDialog.width(), room.width()) - around;
    const int narrowest = qMin(minimumDialogWidth - around, widest);
    int textWidth = 0;
    for (const QString &line : content->text().split(u'\n'))
        textWidth = qMax(textWidth, content->fontMetrics().horizontalAdvance(line) + 2);
    int width = qBound(narrowest, qMax(textWidth, titleWidth), widest);
    // The label lays its text out as a document, with its own tab stops,
    // wider than the font's measure of a line: widened until no line wraps
    // that would not wrap at the widest (the shortcuts list, whose tabs
    // wrapped its lines at 144 dpi).
    const int linesAtWidest = content->heightForWidth(widest);
    if (content->heightForWidth(width) > linesAtWidest) {
        int wraps = width;
        int fits = widest;
        while (fits - wraps > 1) {
            const int middle = (wraps + fits) / 2;
            (content->heightForWidth(middle) > linesAtWidest ? wraps : fits) = middle;
        }
        width = fits;
    }
    // What the title row and the buttons take of the height.
    const int besides = 140;
    const int tallest = qMin(maximumDialog.height(), room.height()) - besides;
    const int textHeight = content->heightForWidth(width);
    if (textHeight <= tallest) {
        // Whole: no bar. Left to itself the area would judge by the label's
        // own size hint, which wraps narrower than this width, show a bar,
        // and so wrap the text into a line it has no room for.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedSize(width, textHeight);
        return;
    }
    // Scrolling: the bar takes its width from the text's.
    scroll->setFixedSize(width, qMax(tallest, content->fontMetrics().height() * 3));
}

void setDialogFrame(QDialog *dialog)
{
    dialog->setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void MessageDialog::addAction(
    const QString &name, const QString &caption, bool filled, std::function<void()> then)
{
    addButton(name, caption, filled, std::move(then), !filled);
}

void MessageDialog::addSideAction(
    const QString &name, const QString &caption, std::function<void()> then)
{
    addButton(name, caption, false, std::move(then), false);
}

void MessageDialog::addButton(const QString &name, const QString &caption, bool filled,
    std::function<void()> then, bool mayCancel)
{
    const int index = int(outcomes_.size());
    outcomes_.append(std::move(then));
    if (mayCancel && cancelling_ < 0)
        cancelling_ = index;
    auto press = [this, index] { finish(outcomes_[index]); };
    auto *button = filled
        ? static_cast<CustomButton *>(new CustomFilledButton(name, caption, press, this))
        : new CustomButton(name, caption, press, this);
    // Heard with the button, as the question it answers.
    button->setAccessibleDescription(findChild<QLabel *>(QStringLiteral("dialogContent"))->text());
    findChild<QHBoxLayout *>(QStringLiteral("dialogButtons"))->addWidget(button);
    if (filled) {
        button->setDefault(true);
        button->setFocus();
    }
}

void MessageDialog::reject()
{
    // Esc and the close control: the one button's outcome, or the cancelling one's.
    if (outcomes_.size() == 1)
        finish(outcomes_.first());
    else
        finish(cancelling_ >= 0 ? outcomes_[cancelling_] : std::function<void()>());
}

void MessageDialog::finish(const std::function<void()> &then)
{
    if (finished_)
        return;
    finished_ = true;
    if (then) {
        // Runs once the dialog is gone, so it may open another or leave the page;
        // never after its window has gone.
        QPointer<QObject> window = parentWidget() ? static_cast<QObject *>(parentWidget()) : qApp;
        connect(this, &QObject::destroyed, qApp, [window, then] {
            if (window)
                QTimer::singleShot(0, window.data(), then);
        });
        accept();
    } else {
        QDialog::reject();
    }
}

QCoro::Task<> CustomDialogBox::errorMessage(QWidget *page, std::optional<QString> message)
{
    auto *dialog = new MessageDialog(topLevelOf(page),
        QCoreApplication::translate("CustomDialogBox", "Error Message"),
        message.value_or(defaultErrorText()), false);
    dialog->setObjectName(QStringLiteral("errorMessageDialog"));
    dialog->addAction(
        QStringLiteral("okButton"), QCoreApplication::translate("CustomDialogBox", "OK"), true);
    // The wait ends when the dialog is closed or goes with its window; the
    // notifier lives here, so its queued wake-up is never dropped.
    DoneNotifier closedNotifier;
    QPointer<MessageDialog> guarded(dialog);
    QObject::connect(dialog, &QDialog::finished, &closedNotifier, &DoneNotifier::notify);
    QObject::connect(dialog, &QObject::destroyed, &closedNotifier, &DoneNotifier::notify);
    auto closed = qCoro(&closedNotifier, &DoneNotifier::done);
    dialog->open();
    co_await std::move(closed);
    if (guarded)
        guarded->deleteLater();
}

void CustomDialogBox::warningMessage(
    QWidget *page, const QString &message, std::function<void()> onConfirm)
{
    auto *dialog = new MessageDialog(
        topLevelOf(page), QCoreApplication::translate("CustomDialogBox", "Warning"), message, true);
    dialog->setObjectName(QStringLiteral("warningMessageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addAction(QStringLiteral("cancelButton"),
        QCoreApplication::translate("CustomDialogBox", "Cancel"), false);
    dialog->addAction(QStringLiteral("okButton"),
        QCoreApplication::translate("CustomDialogBox", "OK"), true, std::move(onConfirm));
    dialog->open();
}

void CustomDialogBox::successMessage(
    QWidget *page, const QString &message, std::function<void()> onConfirm)
{
    auto *dialog = new MessageDialog(topLevelOf(page),
        QCoreApplication::translate("CustomDialogBox", "Success Message"), message, false);
    dialog->setObjectName(QStringLiteral("successMessageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addAction(QStringLiteral("okButton"),
        QCoreApplication::translate("CustomDialogBox", "OK"), true, std::move(onConfirm));
    dialog->open();
}
