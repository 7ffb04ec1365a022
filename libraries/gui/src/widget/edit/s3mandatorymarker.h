#pragma once

// The mark of a mandatory entry field: the theme's small triangle in the
// field's top-left corner, drawn above the text area in either look (for a
// native field above the edit control that shows its text).

class QWidget;

// Shows or hides the mark on the widget that shows the field's text (a
// scroll area's viewport when it is one).
void s3ShowMandatoryMarker(QWidget* textWidget, bool on);
// The mark's widget on a text widget, null while it has none.
QWidget* s3MandatoryMarkerOf(QWidget* textWidget);
