#pragma once

#include <core/s3string.h>

// What the look and feel knows of a language's script: the Windows charset
// (name and number), the script name and the QFontDatabase writing system.
struct s3CharsetRecord {
    s3String charsetName;
    unsigned char charsetNumber;
    s3String scriptName;
    int writingSystem;
};

// One of the eleven process-wide records, chosen by language index; an index
// outside 0 to 31 gives record 0 (Latin, ANSI). Created on first use, never freed.
const s3CharsetRecord& s3LanguageCharsetRecord(int languageIndex);
