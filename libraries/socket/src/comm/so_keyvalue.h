#pragma once

#include <core/s3string.h>

#include <QVariant>

// " key=value" pieces of protocol error texts and traces.
inline s3String soKeyValue(const char* key, const QVariant& value)
{
    return s3FormatKeyValue(s3String(key), value);
}
