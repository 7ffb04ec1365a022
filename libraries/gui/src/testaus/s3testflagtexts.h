#pragma once

// The description texts of the test flags 1 to 540, for the flag dialog: each
// begins with the flag's number, then blanks and what the flag switches.

#include <core/s3string.h>

constexpr int s3TestFlagTextCount = 540;

// The text of flag index + 1; empty outside the table.
s3String s3TestFlagText(int index);
