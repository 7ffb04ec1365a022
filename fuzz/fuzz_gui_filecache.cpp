// The file cache reads back what it keeps compressed in the temporary folder. A
// cached file may have been damaged meanwhile: the read-back then fails or gives
// what the damaged bytes hold, and never asks for memory a damaged header claims.
#include "comm/s3filecache.h"

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The damaged files made here are meant not to unpack: Qt's warning about each
// is expected; every other message still shows.
QtMessageHandler g_fileCacheOtherMessages = nullptr;

void dropUnpackWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith(QLatin1String("qUncompress:")))
        g_fileCacheOtherMessages(type, context, text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (g_fileCacheOtherMessages = qInstallMessageHandler(dropUnpackWarnings), true);
    (void)quiet;
    QTemporaryDir* dir = &fuzzTempDir();
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    const QString source = dir->filePath(QStringLiteral("source"));
    const QString target = dir->filePath(QStringLiteral("target"));
    const QString cacheDir = dir->filePath(QStringLiteral("cache")) + QLatin1Char('/');
    writeFile(source, input);

    s3FileCache cache(cacheDir, 16 << 20);
    cache.save(source, s3String("entry"));
    if (!cache.contains(s3String("entry")))
        return 0;
    // What was kept comes back as it was.
    if (!cache.pick(s3String("entry"), target) || readFile(target) != input)
        std::abort();

    // The kept file damaged with bytes of its own length.
    const int kept = int(QFile(cacheDir + QStringLiteral("entry")).size());
    QByteArray damaged;
    while (damaged.size() < kept)
        damaged += input.isEmpty() ? QByteArray(1, '\xff') : input;
    damaged.resize(kept);
    writeFile(cacheDir + QStringLiteral("entry"), damaged);
    QFile::remove(target);
    if (cache.pick(s3String("entry"), target) && readFile(target) != qUncompress(damaged))
        std::abort();
    return 0;
}
