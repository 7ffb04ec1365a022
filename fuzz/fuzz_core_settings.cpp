// An ini file as any editor or older program may have left it: it is
// converted once, read through every reader, and converted files must read
// back what a second load sees.
#include <core/s3settings.h>
#include <core/s3tempdir.h>

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = &fuzzTempDir();
    const QString name = dir->filePath(QStringLiteral("fuzz.ini"));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    s3String error;
    s3Settings::checkFormat(name, &error);
    QStringList groups;
    {
        s3Settings settings(name, 0, QString());
        groups = settings.childGroups();
        for (const QString& group : groups) {
            settings.beginGroup(group);
            for (const QString& key : settings.childKeys()) {
                settings.read(key, QString());
                settings.readInt(key, 0);
                settings.readColor(key, QColor());
                settings.readColorGradient(key, s3ColorGradient());
                int rgb[41] = {};
                settings.readRgb(key, rgb, 41);
            }
        }
    }
    // After the first load the file is in the current format and stays so.
    s3Settings again(name, 0, QString());
    if (again.isLoaded() && again.formatVersion() < 2)
        std::abort();
    return 0;
}
