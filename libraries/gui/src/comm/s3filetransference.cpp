/*
 * Moves one file at a time between client and server, block by block. Towards the client,
 * startCopyToClient opens the target and pushFile adds blocks until the announced size is reached;
 * only then is the file committed and, if it has a checksum, offered to s3FileCache, where
 * pickFromCache looks. Towards the server, startCopyToServer opens the source, fetchFile hands out
 * the blocks, and confirmDelivered carries out a requested deletion. Both directions share the
 * size and flag members, and each start drops the transfer before it.
 */
#include "comm/s3filetransference.h"

#include "comm/s3filecache.h"

#include <core/s3assert.h>
#include <core/s3file.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {
std::atomic<int> g_testBlockSize{0};

s3String openErrorText(const s3String& path, const QString& detail)
{
    s3File file(path);
    s3String text = file.errorText(QFileDevice::OpenError);
    if (text.isEmpty())
        text = s3String(path + QLatin1String(": ") + detail);
    return text;
}

bool dumpWanted()
{
    return glob::testFlags()->contains(208);
}
} // namespace

s3FileTransference::~s3FileTransference() { closeAll(); }

void s3FileTransference::setBlockSizeForTest(int bytes) { g_testBlockSize = bytes; }

int s3FileTransference::blockSize() const
{
    // Copied once, so a change from another thread between the test and the return cannot let 0
    // through as a block size.
    const int test = g_testBlockSize;
    return test > 0 ? test : s3FileTransferSettings::instance().blockSizeBytes;
}

void s3FileTransference::closeAll()
{
    if (m_saveFile) {
        m_saveFile->cancelWriting();
        m_saveFile.reset();
    }
    if (m_file.isOpen())
        m_file.close();
    // A deletion still waiting is dropped, not carried out, so confirmDelivered has to run before
    // the next start or the source stays.
    m_pendingDelete.clear();
}

s3String s3FileTransference::clientFilePath(const s3String& name)
{
    s3String path = name;
    path.expandEnvironmentStrings();
    return path.toSlashes();
}

s3String s3FileTransference::localFilePath(const s3String& name, bool localTmp)
{
    if (!localTmp)
        return clientFilePath(name);
    const s3String relative = s3String(name).toSlashes();
    // A temporary name must stay below the temporary folder. ".." is refused only as a whole path
    // part: "a/../b" fails, "a..b" passes. The empty result tells callers to refuse the name.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char(':')) ||
        relative.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return s3String();
    return s3TempFilePath(relative);
}

bool s3FileTransference::startCopyToClient(const s3String& name, qint64 size, const s3String& checksum,
                                           bool localTmp, s3String& errText)
{
    errText.clear();
    closeAll();
    m_localTmpFile = localTmp;
    m_deleteSourceFile = false;
    m_fileSize = size;
    m_position = 0;
    m_checksum = checksum;
    const s3String path = localFilePath(name, localTmp);
    if (path.isEmpty() || size < 0) {
        errText = openErrorText(name, QLatin1String("outside the temporary folder"));
        return false;
    }
    m_saveFile.reset(new QSaveFile(path));
    if (!m_saveFile->open(QIODevice::WriteOnly)) {
        errText = openErrorText(path, m_saveFile->errorString());
        m_saveFile.reset();
        return false;
    }
    // No block will follow for an empty file, so it is committed here; it goes neither into the
    // cache nor into the dump.
    if (size == 0) {
        const bool ok = m_saveFile->commit();
        if (!ok)
            errText = openErrorText(path, m_saveFile->errorString());
        m_saveFile.reset();
        return ok;
    }
    return true;
}

bool s3FileTransference::pushFile(const QByteArray& block, s3String& errText)
{
    ASSERT(1111, block.size(), s3Literal("block.size()"));
    errText.clear();
    if (!m_saveFile)
        return false;
    // The size is tested before writing: with 900 of 1000 bytes stored, a block of 200 is refused
    // whole, and the transfer is cancelled below without replacing an existing target.
    bool ok = m_position + block.size() <= m_fileSize && m_saveFile->write(block) == block.size();
    if (ok)
        m_position += block.size();
    else
        errText = s3File(m_saveFile->fileName()).errorText(QFileDevice::WriteError);
    const bool complete = ok && m_position == m_fileSize;
    if (!ok) {
        m_saveFile->cancelWriting();
        m_saveFile.reset();
        return false;
    }
    if (complete) {
        // Taken before the commit because m_saveFile is already gone when the cache and the dump
        // need the path.
        const s3String path = QFileInfo(m_saveFile->fileName()).absoluteFilePath();
        ok = m_saveFile->commit();
        if (!ok)
            errText = s3File(path).errorText(QFileDevice::WriteError);
        m_saveFile.reset();
        // save reads the finished file, so it must come after the commit. It reports nothing back,
        // and a file that could not be cached still counts as received.
        if (ok && !m_checksum.isEmpty())
            s3FileCache::instance()->save(path, m_checksum);
        if (ok && m_localTmpFile && dumpWanted())
            dumpTemporaryFile(path, true);
    }
    return ok;
}

bool s3FileTransference::pickFromCache(const s3String& name, const s3String& checksum, bool localTmp)
{
    const s3String target = localTmp ? localFilePath(name, true) : name;
    if (target.isEmpty())
        return false;
    const bool picked = s3FileCache::instance()->pick(checksum, target);
    if (picked && localTmp && dumpWanted())
        dumpTemporaryFile(target, true);
    return picked;
}

bool s3FileTransference::startCopyToServer(const s3String& name, bool localTmp, bool deleteSource,
                                           qint64& size, s3String& errText)
{
    errText.clear();
    closeAll();
    m_localTmpFile = localTmp;
    m_deleteSourceFile = deleteSource;
    m_fileSize = 0;
    size = 0;
    const s3String path = localFilePath(name, localTmp);
    if (path.isEmpty()) {
        errText = openErrorText(name, localTmp ? QLatin1String("outside the temporary folder") : QLatin1String("no file name"));
        return false;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        errText = openErrorText(path, m_file.errorString());
        return false;
    }
    m_fileSize = m_file.size();
    size = m_fileSize;
    if (m_localTmpFile && dumpWanted())
        dumpTemporaryFile(path, false);
    return true;
}

bool s3FileTransference::fetchFile(QByteArray& block, s3String& errText)
{
    errText.clear();
    block.clear();
    m_pendingDelete.clear();
    // A source of 1200000 bytes with blocks of 524288 goes out as 524288, 524288 and 151424 bytes.
    const qint64 n = qMin<qint64>(blockSize(), m_fileSize - (m_file.isOpen() ? m_file.pos() : 0));
    if (n <= 0) {
        m_file.close();
        return true;
    }
    // After the last block the source is closed and its position counts as 0, so a further call
    // gets here and returns false without an error text.
    if (!m_file.isOpen())
        return false;
    block.resize(int(n));
    const bool ok = m_file.read(block.data(), n) == n;
    if (!ok) {
        errText = s3File(m_file.fileName()).errorText(QFileDevice::ReadError);
        block.clear();
    }
    if (ok && !m_file.atEnd() && m_file.pos() < m_fileSize)
        return true;
    const s3String path = m_file.fileName();
    m_file.close();
    // The answer with this block has not reached the server yet: the source
    // goes only when the server's next message shows that it did.
    if (ok && m_deleteSourceFile)
        m_pendingDelete = path;
    return ok;
}

void s3FileTransference::confirmDelivered()
{
    if (m_pendingDelete.isEmpty())
        return;
    s3File file(m_pendingDelete);
    // Forgotten before the attempt: a removal that fails is neither reported nor repeated.
    m_pendingDelete.clear();
    file.remove();
}

void s3FileTransference::dumpTemporaryFile(const s3String& path, bool toClient)
{
    const s3String function = s3Literal("s3FileTransference::dumpTemporaryFile");
    const s3String folder(toClient ? QStringLiteral("tmp/file_copy_backup/to_client")
                                   : QStringLiteral("tmp/file_copy_backup/to_server"));
    s3String error;
    if (s3CreateDirectory(folder, &error)) {
        // Only the file name is kept, so files of the same name from different folders share one
        // backup path. A failure is just traced and does not change the transfer's result.
        const s3String copy = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        if (s3CopyFile(path, copy, true, &error)) {
            s3TestausProxy::instance()->write(function + s3Literal("(%1) kopiert nach '%2'").arg(path, copy));
            return;
        }
    }
    s3TestausProxy::instance()->write(
        function + s3Literal("(%1)%2").arg(path, s3FormatKeyValue(s3Literal("errorString"), QString(error))));
}
