#pragma once

// The installation's switches of the options dialog that change typing, off
// by default: the keypad's Enter moves on like Tab, and the keypad's decimal
// key types a point or a comma whatever the keyboard layout gives it.
extern bool useEnter2Tab;
extern bool useDecimal2Point;
extern bool useDecimal2Comma;
