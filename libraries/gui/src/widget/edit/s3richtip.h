#pragma once

// The structured tool tip of entry fields and table cells: an information
// icon with a title line, the tip's free text, and up to four labelled
// values. The server hands it as one text: two tab-separated parts, two
// blank-separated parts, then the free text. Form 0 is HTML for Qt tool
// tips; any other form is plain text with line feeds for the native tooltip
// window, which shows the title apart.
#include <core/s3string.h>

s3String s3RichTipIndent(int form);
s3String s3RichTipLineBreak(int form);
// One line: %1 the label, %2 the value.
s3String s3RichTipLineFormat(int form);
s3String s3RichTipTitle(int form, const s3String& title);
s3String s3RichTip(const s3String& tipText, int form);

s3String s3RichTipQt(const s3String& tipText);
s3String s3RichTipTitleQt();
s3String s3RichTipLineQt(const s3String& label, const s3String& value);
s3String s3RichTipNative(const s3String& tipText);
s3String s3RichTipTitleNative();
