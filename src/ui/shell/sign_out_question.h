#pragma once

#include <QWidget>
#include <functional>

class UnsavedWork;

// Signs out at once when nothing unsaved is on screen; otherwise asks first
// ("Sign out anyway?") and signs out only on the button that says so. Esc,
// the close control and "Stay" keep the work.
void askThenSignOut(QWidget *parent, const UnsavedWork *unsavedWork, std::function<void()> signOut);
