#pragma once

// The files a free-text screen opens from, as the server leaves them in the
// temporary folder: the demo's layout of the screen under the name the
// server gives it, and the text.
#include "buildpaths.h"
#include <core/s3tempdir.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// An older file of either name goes first; without a text name only the
// layout is placed. False when a file could not be written.
inline bool placeFreeTextFiles(const char* demoLayout, const QString& layoutName, const QString& textName = QString(),
                               const QByteArray& text = QByteArray())
{
    const QString layout = s3TempFilePath(layoutName);
    QFile::remove(layout);
    if (!QFile::copy(sourcePath("data/demo/") + QLatin1String(demoLayout), layout))
        return false;
    if (textName.isEmpty())
        return true;
    QFile file(s3TempFilePath(textName));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
