// The stand-in server's own files as an editor may have left them: "server.ini"
// (first byte even) or the users file (first byte odd) is read or refused with
// a text, never read outside its bytes.
#include "erpconfig.h"
#include "erpusersfile.h"

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QTemporaryDir* dir = &fuzzTempDir();
    const QString name = dir->filePath(QStringLiteral("input"));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1));
    }
    QString error;
    bool ok = false;
    if (data[0] % 2 == 0) {
        erpConfig config;
        ok = config.load(name, &error);
    } else {
        erpUsersFile users;
        ok = users.load(name, &error);
    }
    if (!ok && error.isEmpty())
        std::abort(); // a refusal always says why
    return 0;
}
