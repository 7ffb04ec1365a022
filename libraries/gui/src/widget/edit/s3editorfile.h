#pragma once

// The text files of the editors. Written as UTF-16 little-endian with the
// byte-order mark FF FE and CR LF line ends, a non-empty text ending with
// CR LF; read with a byte-order mark choosing UTF-8, UTF-16 or UTF-32 in its
// byte order, else in the system's 8-bit code page. The bytes are handled
// in binary: no platform's text mode touches a CR or a 0x0D byte.
#include <core/s3string.h>

#include <QByteArray>

// The system's 8-bit code page: Windows-1252 unless set otherwise.
QByteArray s3EditorEightBitCodePage();
void s3SetEditorEightBitCodePage(const QByteArray& codecName);

// How the bytes of a file were taken.
enum class s3EditorFileEncoding { EightBit,
                                  Utf8,
                                  Utf16LE,
                                  Utf16BE,
                                  Utf32LE,
                                  Utf32BE };
s3EditorFileEncoding s3DetectEditorFileEncoding(const QByteArray& bytes);

// The text of a file's bytes, CR LF line ends as LF. notText: set when bytes
// without a byte-order mark hold a zero byte, which no 8-bit text does.
s3String s3DecodeEditorText(const QByteArray& bytes, bool* notText = nullptr);
// The bytes of the file the editors write for the text.
QByteArray s3EncodeEditorText(const s3String& content);

// The file as text; false with the error text when it cannot be read or is
// no text. An empty name reads as an empty text.
bool s3ReadEditorFile(const s3String& fileName, s3String& content, s3String& errorText);
// Writes the file; it is replaced only when all of it was written, so a
// failure leaves the file as it was. False with the error text on failure.
bool s3WriteEditorFile(const s3String& fileName, const s3String& content, s3String& errorText);
