#pragma once

// Window, screen, keyboard and mouse services of the client over the widget
// interface and Qt, for both looks.
#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;
class s3IWidget;

// True when the widget or one of its parents is hidden by the stash pass.
bool s3HasFlaggedAncestor(const s3IWidget* widget);

// The primary screen's available geometry; null without a primary screen.
QRect s3GetWorkArea();
QRect s3IntersectWithWorkArea(const QRect& rect);
int s3GetCaptionHeight();
// A screen of at most 240 pixels width (decided once; test flags 187 and 188 decide first).
bool s3IsPdaScreen();

// The widget has a native window that is still a window.
bool s3IsWindow(const s3IWidget* widget);
void s3SetWindowTopMost(const s3IWidget* widget);
void s3SetRedraw(const s3IWidget* widget, bool redraw);
// The client rectangle of the native window; null without one.
QRect s3GetClientRect(const s3IWidget* widget);

bool s3WidgetContains(const QWidget* widget, const QPoint& globalPoint);
bool s3CursorInWidget(const QWidget* widget);
// The innermost child (depth first, in child order) under the point, else the
// widget itself; null when the point lies outside.
QWidget* s3WidgetAt(QWidget* widget, const QPoint& globalPoint);
QWidget* s3WidgetAtCursor(QWidget* root);

bool s3GetCursorPos(QPoint& point);
bool s3IsKeyDown(int virtualKey);
bool s3IsLeftButtonDown();
bool s3IsRightButtonDown();
bool s3IsCapsLockOn();
Qt::KeyboardModifiers s3KeyboardModifiers();
bool s3IsShiftPressed();
bool s3IsControlPressed();
bool s3IsAltPressed();
// The mask is not 0 and all its bits are set in the value.
bool s3HasAllBits(unsigned value, unsigned mask);
