#pragma once

// What the input handlers and the widgets of both looks share about typed
// characters and shown text: whether a field takes the number sign, and
// whether a widget's text is cut off (so that it shows as the tool tip).
#include <core/s3string.h>

#include <QMargins>

class QAbstractScrollArea;
class s3IWidget;

// Whether "#" may be typed (pasteOrDrop false) or pasted and dropped into the
// widget; column: the logical column of a table item, -1 for none.
bool s3NumberCharAllowed(const s3IWidget* widget, bool pasteOrDrop, int column);

// Whether the text, drawn in the widget's font with the alignment into the
// widget's rectangle less the margins, lies partly outside what is visible
// of the widget.
bool s3IsContentTruncatedBase(const s3IWidget* widget, const s3String& text, Qt::Alignment alignment, QMargins margins);

// The context menus of a scroll area's two scroll bars on or off.
void s3SetScrollBarContextMenu(QAbstractScrollArea* area, bool enabled);
