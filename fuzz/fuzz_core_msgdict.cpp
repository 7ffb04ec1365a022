// A damaged dictionary file: short, cut, with counts or offsets that promise
// more than the file holds. Opening must fail with a text or succeed, and no
// lookup may read outside the mapping.
#include <core/s3messagedictionary.h>

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir* dir = [] {
        QTemporaryDir* d = &fuzzTempDir();
        QFile pointer(d->filePath(QStringLiteral("msg.dat")));
        if (!pointer.open(QIODevice::WriteOnly) || pointer.write("dict.bin\n") < 0)
            std::abort();
        return d;
    }();
    {
        QFile file(dir->filePath(QStringLiteral("dict.bin")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
        // Whole pages: a read past the end of the mapping then faults instead
        // of landing unnoticed in the rest of the last page.
        if (size % 4096)
            file.write(QByteArray(int(4096 - size % 4096), '\0'));
    }
    s3MessageDictionary dictionary(dir->filePath(QStringLiteral("msg.dat")));
    s3String error;
    const bool ok = dictionary.open(&error);
    if (ok != error.isEmpty())
        std::abort(); // a failure always says why
    if (!ok)
        return 0;
    // Every number near the start, and a spread over the rest of the header's count.
    for (int number = -2; number < 40; ++number) {
        for (int column : {-1, 0, 1, 2, 30, 31, 32, 33})
            (void)dictionary.text(number, column);
        (void)dictionary.name(number);
    }
    for (int number = 40; number < 100000; number = number * 3 / 2 + 7) {
        (void)dictionary.text(number, 0);
        (void)dictionary.text(number, 31);
        (void)dictionary.name(number);
    }
    return 0;
}
