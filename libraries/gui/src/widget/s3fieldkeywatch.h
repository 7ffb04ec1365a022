#pragma once

// Looks at the keys pressed in a widget of either look for a screen's
// controller before the widget handles them: a Qt widget (and, for a view,
// its viewport) through an event filter, a native window through a handler
// of its key-down message. The controller answers true to take a key.
#include <QObject>

#include <functional>

class s3IWidget;
class s3KeyCombination;

using s3KeyWatch = std::function<bool(const s3KeyCombination& key)>;

// The watch lives as long as the owner or the widget; false without widget.
bool s3WatchWidgetKeys(s3IWidget* widget, QObject* owner, s3KeyWatch pressed);
