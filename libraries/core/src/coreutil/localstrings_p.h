#pragma once

// Expression forms of the in-place string operations, for the configuration
// code that needs a changed copy.
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3string.h>

namespace localstr {

inline s3String expandEnvironmentStrings(const QString& text)
{
    s3String result(text);
    result.expandEnvironmentStrings();
    return result;
}

inline s3String trimBlanks(const QString& text)
{
    s3String result(text);
    result.trimBlanks();
    return result;
}

inline s3String toSlashes(const QString& text)
{
    return s3String(text).toSlashes();
}

inline s3String toBackslashes(const QString& text)
{
    return s3String(text).toBackslashes();
}

// The text of a directory that cannot be created, as s3CreateDirectory gives it.
inline s3String createDirectoryErrorText(const QString& path)
{
    s3String message = s3GetMessageText(2592);
    if (message.startsWith(QLatin1String("*** ")))
        message = s3String("Directory cannot be created");
    return s3Literal("%1\n\n%2").arg(message, path);
}

} // namespace localstr
