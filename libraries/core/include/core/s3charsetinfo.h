#pragma once

#include <core/s3string.h>

// What the look and feel knows of a language's script: the Windows font
// charset (name and number), the script name and the QFontDatabase writing system.
struct s3CharsetInfo
{
    s3String charsetName;
    unsigned char charset;
    s3String scriptName;
    int writingSystem;
};

// The row of a language number (its place in the language letters); a number
// outside 0 to 31 gives row 0 (Latin, ANSI). The eleven rows are built on
// first use and kept for the life of the process.
const s3CharsetInfo& s3GetCharsetInfo(int languageNumber);
// The row of the current language.
const s3CharsetInfo& s3CurrentCharsetInfo();
