#pragma once

// Services of the client over the system and Qt: the program registered for a
// file type, the clipboard, the display texts of booleans, and the meta types
// that queued signals carry.
#include <core/s3string.h>

// The command registered for a file type (e.g. ".doc") with its "%1"
// placeholders removed and its environment variables expanded; empty with an
// error text when none is registered.
s3String s3GetDefaultProgram(const s3String& fileType);
s3String s3GetDefaultProgram(const s3String& fileType, s3String& errorText);
s3String s3GetDefaultProgramAssocQueryString(const s3String& fileType);
s3String s3GetDefaultProgramRegistry(const s3String& fileType, s3String& errorText);
// "%1" in double quotes goes with its quotes, then every other "%1".
s3String s3WithoutPlaceholders(const s3String& command);

// False for an empty text; line ends go as line feeds.
bool s3SetClipboardText(const s3String& text);
// Unless keep, every "#" becomes a blank.
s3String s3GetClipboardText(bool keep);

// Messages 531 and 532, fetched once.
s3String s3BoolText(bool value);
bool s3IsTrueText(const s3String& text);

// The meta types of queued signals, and an alpha buffer for screens below 32 bits.
void s3RegisterMetaTypes();
