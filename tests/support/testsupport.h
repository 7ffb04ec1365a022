#pragma once

#include <core/s3string.h>

#include <QByteArray>
#include <QString>

#include <ostream>

// Lets GoogleTest print Qt strings in failure messages.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const s3String& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);

// Bytes from a hex text such as "00 0a ff" (white space ignored): golden bytes in tests.
QByteArray fromHex(const char* hex);
