#pragma once

// Window services of the client over the widget interface, for both looks.

#include <QRect>

class s3IWidget;

// True when the widget or one of its parents is hidden by the stash pass.
bool s3HasFlaggedAncestor(const s3IWidget* widget);

// Sends WM_SETREDRAW with the flag to the widget's native window; nothing for
// a widget without one.
void s3SetRedraw(s3IWidget* widget, bool redraw);
// The available geometry of the primary screen; a null rectangle without one.
QRect s3GetWorkArea();
// Caps lock is toggled on and its key not held down at this moment.
bool s3IsCapsLockOn();
