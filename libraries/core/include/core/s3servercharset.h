#pragma once

#include <core/s3string.h>

#include <QByteArray>

// The ERP server's 8-bit character set. Bytes 0x00-0x7F are ASCII, 0x80-0xFE
// are one fixed character each, and 0xFF escapes one raw UTF-8 sequence so
// that every text survives the trip to the server and back.

// Text from NUL-terminated bytes in the server character set; null gives "".
// An escape cut short by the end of the text never reads past the NUL.
s3String s3FromServerCharset(const char* bytes);

// The same for a counted buffer (which may hold no NUL at all). `ok`, when
// given, is false when an escape is truncated or the escaped bytes are no
// valid UTF-8; the text then holds U+FFFD where the damage is.
s3String s3FromServerCharset(const char* bytes, int size, bool* ok = nullptr);

// The text as bytes of the server character set; U+0000 and byte-order marks
// are dropped, characters without a byte of their own go escaped.
QByteArray s3ToServerCharset(const s3String& text);

// The server byte for the UTF-8 sequence at `utf8`: 255 when the character
// has no byte, 0 for U+0000 and for the byte-order mark EF BB BF. Reads no
// further than the first NUL.
unsigned char s3ServerCharsetByte(const char* utf8);

// 3 for a lead byte 1110xxxx, 2 for 110xxxxx, otherwise 1.
int s3Utf8SequenceLength(unsigned char lead);
