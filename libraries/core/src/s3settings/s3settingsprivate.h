#pragma once

#include <core/s3string.h>

// The conversion of ini files written before values were quoted and escaped.
class s3SettingsPrivate
{
public:
    // True when the file was rewritten. A rewrite goes to a new file that then
    // replaces the old one, so a failed write leaves the old file as it was.
    static bool updateFormat(const s3String& fileName, bool checkOnly, bool unescapeFirst,
                             bool* formatOk, s3String* errorText);
};
