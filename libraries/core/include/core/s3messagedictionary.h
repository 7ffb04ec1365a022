#pragma once

#include <core/s3string.h>

// The user-visible text of a message number in the current language;
// "*** n ***" when the dictionary has no such number.
s3String s3GetMessageText(int number);
