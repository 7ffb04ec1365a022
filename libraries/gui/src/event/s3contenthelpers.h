#pragma once

// Helpers that the input handlers and widgets of both looks share: whether a
// field takes the number sign, whether a widget's text is cut off, the mapping
// of points and rectangles between widgets and the screen in either look, and
// the context menus of a scroll area's bars.
#include <core/s3string.h>

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <platform/windef.h>

class QAbstractScrollArea;
class s3IWidget;

// Whether "#" may go into the field: always for a paste or drop under test
// flag 194, outside a window, and while the model allows it; else only in the
// server's "URL" and "URL0" fields.
bool s3NumberCharAllowed(s3IWidget* widget, bool pasteOrDrop, int logicalColumn);
// The characters a value of the server type may hold while the widget's model
// keeps numeric fields to numbers: digits and a sign, and the separators for
// decimal types. Empty: any character.
QString s3NumericFieldChars(s3IWidget* widget, const QString& type);
// Whether the text, aligned in the widget less the margins, reaches past what
// is visible of the widget (its ancestors up to the window or a shown notebook
// page, and the screen's work area). False for an empty text or no font.
bool s3IsContentTruncatedBase(s3IWidget* widget, const s3String& text, Qt::Alignment alignment, QMargins margins);
// Mapping between widgets and the screen; false (the value unchanged) when a
// widget or its native window is missing.
bool s3MapPoint(s3IWidget* from, s3IWidget* to, QPoint& point);
bool s3MapRect(s3IWidget* from, s3IWidget* to, QRect& rect);
bool s3MapRectFromGlobal(s3IWidget* widget, QRect& rect);
bool s3MapRectToGlobal(s3IWidget* widget, QRect& rect);
// MapWindowPoints for one point (to 0: the screen); success by the last error,
// as an offset of 0 is a valid answer.
bool s3MapWindowPoints(HWND from, HWND to, QPoint& point);
void s3SetScrollBarContextMenu(QAbstractScrollArea* area, bool enabled);
