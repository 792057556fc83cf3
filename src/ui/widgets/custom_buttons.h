#pragma once

#include <QPushButton>
#include <functional>

// The standard (outlined) button of every screen. Without a press action it
// is shown disabled and ignores clicks and keys.
class CustomButton : public QPushButton
{
    Q_OBJECT

public:
    // `name` is the object name tests and tools find it by, the same in
    // every language; `caption` is the translated text.
    CustomButton(const QString &name, const QString &caption, std::function<void()> onPressed,
        QWidget *parent = nullptr);

    // Replaces the press action; none disables the button.
    void setOnPressed(std::function<void()> onPressed);

protected:
    CustomButton(const QString &name, const QString &caption, std::function<void()> onPressed,
        bool filled, QWidget *parent);

private:
    std::function<void()> onPressed_;
};

// The same with the accent colour filled in, for the main action.
class CustomFilledButton : public CustomButton
{
    Q_OBJECT

public:
    CustomFilledButton(const QString &name, const QString &caption, std::function<void()> onPressed,
        QWidget *parent = nullptr);
};
