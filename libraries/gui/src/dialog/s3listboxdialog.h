#pragma once

// The list selection dialog over an event model.

#include <QList>

class s3DocWindow;

// The selection of a finished list dialog: false when the window is no list
// dialog or the dialog did not end with OK.
bool s3ListBoxDialogResult(s3DocWindow* window, int& first, QList<int>& rows);
