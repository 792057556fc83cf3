/*
 * Ties a button's enabled state to its having a press action. The constructors all end in the
 * protected one, which connects clicked() once to a handler that runs whatever onPressed_ holds at
 * that moment, so setOnPressed() can swap the action without reconnecting.
 */
#include "ui/widgets/custom_buttons.h"

CustomButton::CustomButton(
    const QString &name, const QString &caption, std::function<void()> onPressed, QWidget *parent)
    : CustomButton(name, caption, std::move(onPressed), false, parent)
{ }

CustomButton::CustomButton(const QString &name, const QString &caption,
    std::function<void()> onPressed, bool filled, QWidget *parent)
    : QPushButton(caption, parent)
{
    setObjectName(name);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    // In a dialog, Qt makes push buttons auto-default; turning that off keeps Enter from pressing
    // this one merely because it has the focus or comes first.
    setAutoDefault(false);
    setProperty("filled", filled);
    if (filled)
        setStyleSheet(QStringLiteral(
            "QPushButton { background-color: palette(highlight); color: palette(highlighted-text);"
            " border: none; border-radius: 4px; padding: 6px 14px; }"
            "QPushButton:disabled { background-color: palette(mid); color: palette(light); }"));
    connect(this, &QPushButton::clicked, this, [this] {
        if (onPressed_)
            onPressed_();
    });
    setOnPressed(std::move(onPressed));
}

void CustomButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    setEnabled(bool(onPressed_));
}

CustomFilledButton::CustomFilledButton(
    const QString &name, const QString &caption, std::function<void()> onPressed, QWidget *parent)
    : CustomButton(name, caption, std::move(onPressed), true, parent)
{ }
