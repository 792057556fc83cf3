#pragma once

#include <QString>

class QWidget;

// A notice bar at the bottom centre of `anyWidget`'s window, for two seconds
// unless told otherwise; several notices stack independently.
void showNotice(QWidget *anyWidget, const QString &text, const QString &emphasised = {},
    int milliseconds = 2000);

// Puts `text` on the clipboard and shows "Copied <text>" when `source` is
// still on screen. An empty text copies nothing.
void copyWithNotice(QWidget *source, const QString &text);
