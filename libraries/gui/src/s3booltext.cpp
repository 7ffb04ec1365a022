/*
 * Turns a yes/no value into its display text and back, using messages 531 and 532.
 */
#include "s3booltext.h"

#include <core/s3messagedictionary.h>

s3String s3BoolText(bool value)
{
    return value ? s3GetMessageTextOr(531, "Ja", "Yes") : s3GetMessageTextOr(532, "Nein", "No");
}

bool s3IsTrueText(const s3String& text)
{
    // Only an exact match counts; an empty or differently written text means false.
    return text == s3BoolText(true);
}
