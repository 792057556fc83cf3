/*
 * Asks for a SAP number and hands it to a callback as text. Each change in the box runs
 * onEdited(), which strips what is not a digit, and then render(), which sets the error line and
 * switches OK on or off. OK and the Enter key both lead to submit(), which closes the dialog
 * before it calls back; Cancel closes without calling. openSapNumberField() words the question and
 * opens the dialog.
 */
#include "features/goods_issue/presentation/sap_number_dialog.h"
#include "ui/widgets/custom_buttons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

SAPNumberDialog::SAPNumberDialog(QWidget *window, const QString &message, const QString &detail,
    std::function<void(const QString &)> onSubmit)
    : QDialog(window)
    , onSubmit_(std::move(onSubmit))
    , box_(new QLineEdit(this))
    , error_(new QLabel(this))
{
    setObjectName(QStringLiteral("sapNumberDialog"));
    setWindowTitle(tr("Warning"));
    setAccessibleName(tr("Warning"));
    setModal(true);
    setDialogFrame(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setMaximumSize(368, 756);

    auto *layout = new QVBoxLayout(this);
    // The dialog keeps to its size hint: it follows the length of its texts and cannot be resized
    // by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(tr("Warning"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    titleRow->addWidget(title);
    titleRow->addSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    titleRow->addWidget(icon);
    titleRow->addStretch();
    layout->addLayout(titleRow);
    layout->addWidget(new QLabel(message, this));
    if (!detail.isEmpty()) {
        auto *detailLabel = new QLabel(detail, this);
        detailLabel->setObjectName(QStringLiteral("sapNumberDetail"));
        detailLabel->setWordWrap(true);
        layout->addWidget(detailLabel);
    }

    box_->setObjectName(QStringLiteral("sapNumberBox"));
    box_->setPlaceholderText(tr("SAP Number"));
    box_->setAccessibleName(tr("SAP Number"));
    box_->setAccessibleDescription(tr("The SAP document number, digits only"));
    // Only a hint for on-screen keyboards. A paste or a hardware keyboard can still bring other
    // characters, which onEdited() removes.
    box_->setInputMethodHints(Qt::ImhDigitsOnly);
    error_->setObjectName(QStringLiteral("sapNumberError"));
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xc4, 0x2b, 0x1c));
    error_->setPalette(errorPalette);
    layout->addWidget(box_);
    layout->addWidget(error_);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new CustomButton(
        QStringLiteral("cancelButton"), tr("Cancel"), [this] { reject(); }, this);
    cancel->setAccessibleDescription(tr("Closes without recording a number"));
    ok_ = new CustomFilledButton(
        QStringLiteral("okButton"), tr("OK"), [this] { submit(); }, this);
    ok_->setAccessibleDescription(tr("Records the number on every selected goods issue"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);

    connect(box_, &QLineEdit::textChanged, this, &SAPNumberDialog::onEdited);
    connect(box_, &QLineEdit::returnPressed, this, [this] {
        if (ok_->isEnabled())
            ok_->click();
    });
    // Puts the empty box in its starting state, with the "required" message shown and OK off. It
    // must come after ok_ is made, because render() uses it.
    render();
    box_->setFocus();
}

// Compares with 0 to 9 and not with QChar::isDigit(), which also accepts the digits of other
// scripts. "12-3 4" gives "1234"; text without digits gives an empty string.
QString SAPNumberDialog::digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

void SAPNumberDialog::onEdited(const QString &text)
{
    const QString digits = digitsOf(text);
    if (digits != text) {
        // The cursor moves back by the number of characters removed before it. If an "a" is typed
        // after the 2 of 123, the box holds 12a3 with the cursor at 3; one character before it
        // goes, so it lands at 2. This is worked out before setText(), which moves the cursor to
        // the end.
        const int cursor = box_->cursorPosition()
            - int(text.left(box_->cursorPosition()).size()
                - digitsOf(text.left(box_->cursorPosition())).size());
        // Without the blocker, setText() would signal textChanged and enter this method again.
        const QSignalBlocker blocker(box_);
        box_->setText(digits);
        box_->setCursorPosition(qMax(0, cursor));
    }
    render();
}

void SAPNumberDialog::submit()
{
    const QString text = box_->text();
    if (!ok_->isEnabled())
        return;
    // accept() closes a dialog that deletes itself on close, so the text and the callback are held
    // in locals and the call needs nothing from the dialog.
    auto onSubmit = onSubmit_;
    accept();
    if (onSubmit)
        onSubmit(text);
}

void SAPNumberDialog::render()
{
    const QString text = box_->text();
    const bool empty = text.isEmpty();
    // Zeros alone are refused: 000 has three zeros in three characters. 007 has two in three, so
    // it passes and is handed on with its leading zeros.
    const bool zero = !empty && text.count(u'0') == text.size();
    error_->setText(empty ? tr("SAP Number is required")
            : zero        ? tr("SAP document numbers start at 1.")
                          : QString());
    ok_->setEnabled(!empty && !zero);
}

void openSapNumberField(
    QWidget *page, qsizetype issueCount, std::function<void(const QString &)> onSubmit)
{
    // Only a count of 1 takes the singular text; 3 gives "on 3 goods issues".
    const QString detail = issueCount == 1
        ? QCoreApplication::translate(
            "SapNumberDialog", "The SAP number will be recorded on 1 goods issue.")
        : QCoreApplication::translate(
            "SapNumberDialog", "The SAP number will be recorded on %1 goods issues.")
              .arg(issueCount);
    auto *dialog = new SAPNumberDialog(page->window(),
        QCoreApplication::translate("SapNumberDialog", "Are you sure you want to proceed?"), detail,
        std::move(onSubmit));
    dialog->open();
}
