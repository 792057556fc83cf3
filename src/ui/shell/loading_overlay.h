#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// Covers the whole window while a server call runs: a grey veil at 40 %
// with a white five-bar wave spinner, and no input reaches what is beneath.
// Shows nest: it stays up until every show() has had its hide(). Esc asks
// for the running calls to be called off, unless a save is among them: a
// save that has left cannot be called back, so the veil says to wait.
class LoadingOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingOverlay(QWidget *window);
    ~LoadingOverlay() override;

    // What runs beneath the veil while it is shown.
    enum class Beneath { reads, save };

    void show(Beneath beneath = Beneath::reads);
    void hide(Beneath beneath = Beneath::reads);
    bool isShown() const { return depth_ > 0; }
    // Whether Esc calls off what runs beneath; the hint under the spinner
    // says so only when it does. On by default.
    void setCancellable(bool cancellable);

Q_SIGNALS:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRectF barsArea() const; // where the spinner's bars swell and shrink
    void coverWindow();
    void keepFocus(QWidget *now);
    void focusFirstControl();
    void describe();
    QString hint() const;

    int depth_ = 0;
    int savingDepth_ = 0;
    bool cancellable_ = true;
    QVariantAnimation wave_;
    QPointer<QWidget> focusBefore_;
    QMetaObject::Connection focusWatch_;
};
