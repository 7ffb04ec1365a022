#include "comm/s3filecache.h"

#include <socket/so_pak.h>

#include <core/s3file.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QSaveFile>
#include <QtEndian>

#include <memory>

namespace {
void trace(const s3String& text)
{
    if (glob::testFlags()->contains(214))
        s3TestausProxy::instance()->write(text);
}

// Checksums name cache files: only a plain file name is taken.
bool isPlainName(const s3String& checksum)
{
    return !checksum.isEmpty() && !checksum.contains(QLatin1Char('/')) &&
           !checksum.contains(QLatin1Char('\\')) && checksum != QLatin1String(".") &&
           checksum != QLatin1String("..");
}
// The size a compressed file gives for its content cannot be true beyond what
// deflate can expand to (about 1032 to 1); a damaged header must not make the
// read-back ask for that much memory.
bool claimsTooMuch(const QByteArray& compressed)
{
    if (compressed.size() < 4)
        return false;
    const quint64 claimed = qFromBigEndian<quint32>(compressed.constData());
    return claimed > quint64(compressed.size()) * 1100 + 1024;
}
} // namespace

s3FileTransferSettings s3FileTransferSettings::fromValues(int blockSizeBytes, int cacheSizeMB)
{
    s3FileTransferSettings s;
    // A block travels in one message: it stays well below the longest message taken.
    s.blockSizeBytes = blockSizeBytes < 1024 ? 524288 : qMin(blockSizeBytes, pak_defaultMaxMessageLength / 2);
    s.cacheSizeMB = cacheSizeMB < 0 ? 1 : cacheSizeMB;
    return s;
}

const s3FileTransferSettings& s3FileTransferSettings::instance()
{
    static const s3FileTransferSettings settings = [] {
        s3Settings ini(2, s3Literal("winvyx"));
        return fromValues(ini.readInt(s3Literal("fileTransferBlockSizeBytes"), 524288),
                          ini.readInt(s3Literal("fileTransferCacheSizeMB"), 5));
    }();
    return settings;
}

s3FileCacheEntry::~s3FileCacheEntry()
{
    s3File file(m_path);
    const bool ok = file.remove();
    trace(s3Literal("Dateicache(RM__, checksum: %1) ok: %2, Groesse(KB): %3")
              .arg(QFileInfo(m_path).fileName(), ok ? QLatin1String("true") : QLatin1String("false"),
                   QString::number(m_size / 1024)));
}

s3FileCache::s3FileCache(const s3String& dir, int maxBytes) : m_dir(dir)
{
    m_cache.setMaxCost(maxBytes);
    QDir().mkpath(dir);
}

s3FileCache* s3FileCache::instance()
{
    // The cache lives in the run's temporary folder: when that folder is made
    // anew under another name (it vanished), the cache starts empty there
    // instead of listing files that went with the old one.
    static std::unique_ptr<s3FileCache> cache;
    const s3String dir = s3TempFilePath(s3Literal("cache")) + QLatin1Char('/');
    if (!cache || cache->m_dir != dir)
        cache = std::make_unique<s3FileCache>(dir, s3FileTransferSettings::instance().cacheSizeMB * 1048576);
    return cache.get();
}

void s3FileCache::save(const s3String& sourcePath, const s3String& checksum)
{
    if (!isPlainName(checksum))
        return;
    if (m_cache.contains(checksum)) {
        trace(s3Literal("Dateicache(SAVE, checksum: %1) already in cache").arg(checksum));
        return;
    }
    const s3String path = m_dir + checksum;
    s3File source(sourcePath);
    s3File target(path);
    s3String step;
    s3String error;
    QByteArray packed;
    QByteArray data;
    if (!source.open(QIODevice::ReadOnly)) {
        step = s3Literal("open(ReadOnly) failed");
        error = source.errorText(QFileDevice::OpenError);
    } else if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        step = s3Literal("open(WriteOnly) failed");
        error = target.errorText(QFileDevice::OpenError);
    } else if ((data = source.readAll()).size() != source.size()) {
        step = s3Literal("readAll() failed");
        error = source.errorText(QFileDevice::ReadError);
    } else if (target.write(packed = qCompress(data)) != packed.size()) {
        step = s3Literal("write() failed");
        error = target.errorText(QFileDevice::WriteError);
    }
    target.close();
    if (!step.isEmpty()) {
        target.remove();
        trace(s3Literal("Dateicache(SAVE, checksum: %1) %2 err=%3").arg(checksum, step, error));
        return;
    }
    const int size = packed.size();
    // An entry dearer than the whole cache is deleted (with its file) at once.
    const bool ok = m_cache.insert(checksum, new s3FileCacheEntry(path, size), size);
    trace(s3Literal("Dateicache(SAVE, checksum: %1) ok: %2 unkomprimiert(KB): %3, komprimiert(KB): %4, "
                    "Cache-Groesse(KB): %5")
              .arg(checksum, ok ? QLatin1String("true") : QLatin1String("false"),
                   QString::number(data.size() / 1024), QString::number(size / 1024),
                   QString::number(m_cache.totalCost() / 1024)));
}

bool s3FileCache::pick(const s3String& checksum, const s3String& targetPath)
{
    s3FileCacheEntry* entry = m_cache.take(checksum);
    if (entry == nullptr) {
        trace(s3Literal("Dateicache(PICK, checksum: %1) not in cache").arg(checksum));
        return false;
    }
    const int cost = entry->m_size;
    if (!m_cache.insert(checksum, entry, cost)) {
        trace(s3Literal("Dateicache(PICK, checksum: %1) m_cache.insert() failed cost=%2 maxCost()=%3")
                  .arg(checksum, QString::number(cost), QString::number(m_cache.maxCost())));
        return false;
    }
    s3File source(entry->m_path);
    // The target is replaced only once the whole file is written.
    QSaveFile target(s3String(targetPath).toSlashes());
    s3String step;
    s3String error;
    QByteArray data;
    QByteArray plain;
    if (!source.open(QIODevice::ReadOnly)) {
        step = s3Literal("open(ReadOnly) failed");
        error = source.errorText(QFileDevice::OpenError);
    } else if (!target.open(QIODevice::WriteOnly)) {
        step = s3Literal("open(WriteOnly) failed");
        error = target.errorString();
    } else if ((data = source.readAll()).size() != cost) {
        step = s3Literal("readAll() failed");
        error = source.errorText(QFileDevice::ReadError);
    } else if (claimsTooMuch(data)) {
        step = s3Literal("damaged");
        error = s3Literal("the kept file claims %1 bytes").arg(QString::number(qFromBigEndian<quint32>(data.constData())));
    } else if ((plain = qUncompress(data)).isEmpty() && data.size() > 4 && data.left(4) != QByteArray(4, '\0')) {
        // Read whole, but its compressed stream is broken: no read error to report.
        step = s3Literal("damaged");
        error = s3Literal("the kept file does not unpack");
    } else if (target.write(plain) != plain.size() || !target.commit()) {
        step = s3Literal("write() failed");
        error = target.errorString();
    }
    if (!step.isEmpty()) {
        target.cancelWriting();
        source.close();
        m_cache.remove(checksum);
        trace(s3Literal("Dateicache(PICK, checksum: %1) %2 err=%3").arg(checksum, step, error));
        return false;
    }
    trace(s3Literal("Dateicache(PICK, checksum: %1)").arg(checksum));
    return true;
}
