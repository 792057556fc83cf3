#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class LayoutMemory;
class QSettings;
class QWidget;

// Writes the layout to the settings file shortly after the user changes it
// (a column or panel dragged, the window moved or resized, rows per page
// chosen), so that a session ended by the system keeps it too.
class LayoutAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int delayMs = 500;

    LayoutAutosave(
        LayoutMemory &layout, QSettings &settings, QWidget *window, QObject *parent = nullptr);
    ~LayoutAutosave() override;

    // Writes what changed now, if anything did.
    void saveNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QByteArray snapshot() const;

    LayoutMemory &layout_;
    QSettings &settings_;
    QPointer<QWidget> window_;
    QTimer debounce_;
    QByteArray saved_;
};
