#pragma once

#include <QLayout>
#include <QLineEdit>
#include <QStringList>
#include <optional>

class QCompleter;
class QStringListModel;

// Lays its items left to right and wraps onto further lines, aligned at
// their tops, when the width runs out.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 10);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> items_;
    int spacing_;
};

// A right-aligned box for amounts: digits, at most one point and two
// decimals; anything else typed or pasted is dropped at once.
class NumberBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberBox(QWidget *parent = nullptr);

    // The number shown, or none for an empty box ("12." reads as 12). Until
    // the user edits the box it is the value given to showValue, exactly:
    // what nobody touched is never rounded to what the box shows.
    std::optional<double> value() const;
    // Shows a value as the grids do (two decimals, rounded half up on its
    // decimal digits: 0.045 shows 0.05), or nothing; reports no change.
    void showValue(std::optional<double> value);
    // The leading part of `text` that an amount may have.
    static QString allowedPart(const QString &text);
    // What the box keeps when an edit turns `before` into `after`.
    static QString filtered(const QString &before, const QString &after);
    // Whole-number digits an amount may have: with two decimals that is as
    // many as a double holds exactly.
    static constexpr int maxIntegerDigits = 13;

Q_SIGNALS:
    void valueEdited(std::optional<double> value);

private:
    QString accepted_; // the text before the edit being filtered
    std::optional<double> shown_; // the value given, while the box is untouched
    bool untouched_ = false;
};

// A text box that suggests the codes containing what is typed (trimmed,
// case ignored), with a clear button; every change of its text is reported.
class SuggestionBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit SuggestionBox(QWidget *parent = nullptr);

    void setSuggestions(const QStringList &codes);
    QStringList suggestionsFor(const QString &text) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void offerSuggestions();

    QStringList codes_;
    QStringListModel *model_;
    QCompleter *completer_;
};

// A label above a field and a validation message below it.
QWidget *labelledField(
    const QString &label, QWidget *field, class QLabel *message, int width, QWidget *parent);
