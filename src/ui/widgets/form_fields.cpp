#include "ui/widgets/form_fields.h"
#include "core/formatters.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , spacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : items_)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : items_) {
        const QSize hint = item->sizeHint();
        if (x + hint.width() > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y += lineHeight + spacing_;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing_;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

NumberBox::NumberBox(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        untouched_ = false; // typed, pasted or cleared: the box now says the value
        const QString before = accepted_;
        QString allowed = filtered(before, text);
        // An amount too large to hold exactly is refused whole rather than cut
        // to a different number.
        const qsizetype point = allowed.indexOf(u'.');
        if ((point < 0 ? allowed.size() : point) > maxIntegerDigits)
            allowed = before;
        accepted_ = allowed;
        if (allowed != text) {
            // A dropped edit leaves the cursor where it was before it.
            const int cursor = allowed == before
                ? int(cursorPosition() - (text.size() - before.size()))
                : int(allowed.size());
            const QSignalBlocker blocker(this);
            setText(allowed);
            setCursorPosition(qBound(0, cursor, int(allowed.size())));
        }
        // A dropped keystroke changed nothing, so nothing is reported.
        if (allowed != before)
            Q_EMIT valueEdited(value());
    });
}

QString NumberBox::allowedPart(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch match = amount.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

QString NumberBox::filtered(const QString &before, const QString &after)
{
    const QString leading = allowedPart(after);
    if (leading == after)
        return after;
    // The leading part that is an amount is kept when the edit itself
    // started it ("2-3" pasted gives 2); an edit that only adds what cannot
    // follow is dropped and the text stays as it was.
    qsizetype unchanged = 0;
    while (unchanged < before.size() && unchanged < after.size()
        && before[unchanged] == after[unchanged])
        ++unchanged;
    return leading.size() > unchanged ? leading : before;
}

std::optional<double> NumberBox::value() const
{
    if (untouched_)
        return shown_;
    if (text().isEmpty())
        return std::nullopt;
    return text().toDouble();
}

void NumberBox::showValue(std::optional<double> value)
{
    QString shown;
    if (value) {
        try {
            // The grids' text without its grouping, which the box does not take.
            shown = formatStringToDecimal(formatShortestDouble(*value)).remove(u',');
        } catch (const NumberFormatError &) {
            shown = QString::number(*value, 'f', 2); // not finite: shown as it is
        }
    }
    const QSignalBlocker blocker(this);
    setText(shown);
    accepted_ = text();
    shown_ = value;
    untouched_ = true;
}

SuggestionBox::SuggestionBox(QWidget *parent)
    : QLineEdit(parent)
    , model_(new QStringListModel(this))
    , completer_(new QCompleter(this))
{
    setClearButtonEnabled(true);
    completer_->setModel(model_);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completer_);
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        model_->setStringList(suggestionsFor(text));
        completer_->complete();
    });
}

void SuggestionBox::offerSuggestions()
{
    model_->setStringList(suggestionsFor(text()));
    if (!model_->stringList().isEmpty())
        completer_->complete();
}

void SuggestionBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // An empty box the user moves into shows what can be chosen without a
    // keystroke; focus given by a window opening does not pop a list up.
    const Qt::FocusReason reason = event->reason();
    if (text().isEmpty()
        && (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
        offerSuggestions();
}

void SuggestionBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && !completer_->popup()->isVisible()) {
        offerSuggestions();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SuggestionBox::setSuggestions(const QStringList &codes)
{
    codes_ = codes;
    model_->setStringList(suggestionsFor(text()));
}

QStringList SuggestionBox::suggestionsFor(const QString &text) const
{
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return codes_;
    QStringList found;
    for (const QString &code : codes_)
        if (code.contains(needle, Qt::CaseInsensitive))
            found << code;
    return found;
}

QWidget *labelledField(
    const QString &label, QWidget *field, QLabel *message, int width, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedWidth(width);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new QLabel(label, box);
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(box);
    field->setAccessibleName(label);
    layout->addWidget(field);
    if (message) {
        message->setParent(box);
        QPalette palette = message->palette();
        palette.setColor(QPalette::WindowText, QColor(0xc4, 0x2b, 0x1c));
        message->setPalette(palette);
        layout->addWidget(message);
    }
    return box;
}
