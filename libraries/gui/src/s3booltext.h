#pragma once

// The display texts of a yes/no value as screens show and send them.
#include <core/s3string.h>

// The text of true or false in the user's language.
s3String s3BoolText(bool value);
// Whether a value text means true: it equals the text of true.
bool s3IsTrueText(const s3String& text);
