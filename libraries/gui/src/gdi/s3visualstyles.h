#pragma once

// The visual styles of native controls: whether they are on, and the themed
// parts of a widget's window. Every call is safe without a theme.
#include <core/s3string.h>

#include <platform/uxtheme.h>
#include <platform/windef.h>

class s3IWidget;

// Visual styles are on for the desktop and for this program.
bool s3IsThemeActive();
// The look's copy of whether visual styles are on, taken when the global
// switches are read and again when the options dialog applies them.
void s3SetVisualStylesActive(bool active);
bool s3VisualStylesActive();
// The theme of a class ("BUTTON") for the widget's window; null when none.
HTHEME s3OpenThemeData(const s3IWidget* widget, const s3String& className);
void s3CloseThemeData(HTHEME theme);
bool s3DrawThemeBackground(HTHEME theme, HDC hdc, int part, int state, const RECT& rect, const RECT* clip);
// The whole text with the DrawTextW format flags.
bool s3DrawThemeText(HTHEME theme, HDC hdc, int part, int state, const s3String& text, DWORD format, const RECT& rect);
