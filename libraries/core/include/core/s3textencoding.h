#pragma once

#include <core/s3string.h>

#include <QByteArray>

class QTextCodec;

// Null when the NUL-terminated bytes are valid UTF-8, otherwise the first byte
// of the first invalid sequence. Overlong forms, surrogates and code points
// above U+10FFFF are invalid; U+FFFE and U+FFFF only without
// `allowNonCharacters`.
const char* s3FindInvalidUtf8(const char* bytes, bool allowNonCharacters);
// The same for a counted buffer; a NUL inside it ends the scan as well.
const char* s3FindInvalidUtf8(const char* bytes, int size, bool allowNonCharacters);

// The codec for a text file's contents: a byte-order mark decides, then valid
// UTF-8, then the codec named `fallbackName` (the locale's codec when no codec
// has that name, so the result is never null).
QTextCodec* s3CodecForText(const QByteArray& data, const s3String& fallbackName);

// The cells a text takes on screen: its length, plus one for every wide
// character while wide characters count twice (s3UseWideChars).
int s3DisplayWidth(const s3String& text);

// "0x00e4, 0x20ac": the UTF-16 codes of a text, for traces.
s3String s3CharCodes(const s3String& text);
// "0x84, 0xfe": the bytes, for traces.
s3String s3ByteCodes(const QByteArray& bytes);
