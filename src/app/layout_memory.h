#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QSettings;
class QWidget;

// Keeps how the user arranged the program across runs, in the settings
// file: the window's size, place and maximised state, every grid's column
// widths, and per screen the rows per page and the split between panels.
// A value that no longer fits (a column that is gone, a screen that is
// gone, a number out of range) is ignored, never fatal.
class LayoutMemory
{
public:
    explicit LayoutMemory(QSettings &settings);

    // Column widths go into the process-wide column lists, before any grid is made.
    void restoreColumns();
    void saveColumns();

    // False when nothing usable is kept: the window then opens as it would the first time.
    bool restoreWindow(QWidget *window);
    void saveWindow(const QWidget *window);

    int rowsPerPage(const QString &screen, int fallback, const QList<int> &choices) const;
    void setRowsPerPage(const QString &screen, int rowsPerPage);
    QByteArray splitterState(const QString &screen) const;
    void setSplitterState(const QString &screen, const QByteArray &state);

    // Forgets everything kept, and keeps nothing more until the program
    // ends, so that the next start opens with the default layout.
    void reset();
    bool isReset() const { return reset_; }

private:
    QSettings &settings_;
    bool reset_ = false;
};
