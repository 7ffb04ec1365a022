#pragma once

#include <core/s3string.h>

#include <QVariant>

// " key=value", strings in double quotes with carriage returns dropped and line
// feeds written as \n: the key-value pieces of protocol error texts and traces.
inline s3String soKeyValue(const char* key, const QVariant& value)
{
    s3String text = s3Literal(" %1=").arg(QString::fromLatin1(key));
    if (value.type() == QVariant::String) {
        QString v = value.toString();
        v.remove(QLatin1Char('\r'));
        v.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text += QLatin1Char('"') + v + QLatin1Char('"');
    } else {
        text += value.toString();
    }
    return text;
}
