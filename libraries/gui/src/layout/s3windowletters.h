#pragma once

// One letter, one thing in a window: Alt with a letter either opens a menu of
// the menu bar or reaches one control. The usual menus keep their letters; a
// control whose letter a menu title or a control before it in Tab order
// already has takes the next free letter of its own text.
#include <core/s3string.h>

#include <QSet>

class s3DocWindow;

// Moves the letters of the window's captions, buttons, check boxes and
// notebook pages where they meet the menu bar's or each other's.
void s3AssignWindowLetters(s3DocWindow* frame);

// The text with its letter moved to the first letter after the marked one
// (then from the start) whose case-folded form is not taken; without a
// letter when none is free.
s3String s3TextWithFreeLetter(const s3String& text, const QSet<QChar>& taken);
