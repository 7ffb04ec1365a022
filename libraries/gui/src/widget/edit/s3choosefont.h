#pragma once

// The font choice of a configurable font: the user picks a font and a text
// colour in the system's font dialog (Qt's font dialog under test flag 469,
// which keeps the colour). The window that asked takes no events meanwhile.
#include <core/s3string.h>

#include <platform/wingdi.h>

#include <QColor>
#include <QFont>

class s3EventModel;
class s3IWidget;
class s3RefFont;

// A new font reference (owned by the caller, empty alias) of the chosen font
// and colour; null when the user cancelled. Starts from the current font and
// its colour, or the default font in black.
s3RefFont* s3ChooseFont(s3EventModel* controller, const s3RefFont* current, bool fixedPitchOnly, const s3String& title);

// One run of the system's dialog: ok tells whether the user chose; the colour
// goes in and comes back chosen.
QFont s3ChooseFontNative(bool& ok, const QFont& initial, s3IWidget* parent, const s3String& title, bool fixedPitchOnly,
                         QColor& color);

// The face, point size, weight, italic, fixed pitch, underline and strike-out
// of a logical font.
QFont s3FontFromLogFont(const LOGFONTW& logFont);
