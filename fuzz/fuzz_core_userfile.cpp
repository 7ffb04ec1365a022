// The user's file the server hands over at login: options, command history,
// column configuration and object history are read from it, whatever it holds,
// and every list stays within what it keeps, whatever counts the file claims.
#include <core/s3columnconfig.h>
#include <core/s3commandhistory.h>
#include <core/s3objecthistory.h>
#include <core/s3user.h>

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = &fuzzTempDir();
    const QString name = dir->filePath(QStringLiteral("userfile1"));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    s3User* user = s3User::instance();
    user->reset();
    user->startSaving();
    user->readHistory(name);
    if (s3CommandHistory::instance()->entries().size() > s3CommandHistory::maxEntries)
        std::abort();
    const QList<s3String> screens = s3ObjectHistory::instance()->screens();
    if (screens.size() > s3ObjectHistory::maxScreens)
        std::abort();
    for (const s3String& screen : screens) {
        s3ObjectList objects;
        if (s3ObjectHistory::instance()->objectHistory(screen.toInt(), objects) &&
            objects.size() > s3ObjectHistory::maxObjectsPerScreen)
            std::abort();
    }
    user->reset();
    return 0;
}
