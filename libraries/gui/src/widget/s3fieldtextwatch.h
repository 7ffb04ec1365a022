#pragma once

// Follows the text of an entry field of either look for a dialog's controller:
// the Qt line and text edits' own signals, the native field's change notice.
#include <QObject>

#include <functional>

class s3IWidget;

// Calls changed after every change of the field's text while owner lives;
// false when the widget is no entry field.
bool s3WatchFieldText(s3IWidget* field, QObject* owner, std::function<void()> changed);
