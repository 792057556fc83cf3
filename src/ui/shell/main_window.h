#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// The one window, "VELMORA". A close request never closes it directly: it
// goes to the page that registered last, which asks the user first.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    // The page `owner` answers close requests while it exists.
    void setCloseHandler(QObject *owner, std::function<void()> handler);
    bool isCloseIntercepted() const { return interceptClose_; }
    // Ends the window for real, which ends the program.
    void destroyWindow();

    // Size kept, minimum size, centred, shown activated even when minimised;
    // the whole window, frame included, within the screen's free area.
    void setUpAndShow(bool placeAsNew = true); // false: keep a restored size and place
    // Shown, not minimised, raised and given the focus (as the system allows).
    void bringToFront();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fitFrameToScreen();

    struct Handler
    {
        QPointer<QObject> owner;
        std::function<void()> handle;
    };
    QList<Handler> handlers_;
    bool interceptClose_ = false;
};
