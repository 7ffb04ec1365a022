#pragma once

// The block file transfer of one connection: a copy to the client arrives in
// blocks into a temporary file that replaces the destination only when complete;
// a copy to the server is read out in blocks, and its source is deleted only
// once the server has shown that the last block arrived.

#include <core/s3string.h>

#include <QFile>
#include <QSaveFile>

#include <memory>

class s3FileTransference
{
public:
    s3FileTransference() = default;
    // An unfinished copy to the client leaves its destination untouched.
    virtual ~s3FileTransference();

    bool startCopyToClient(const s3String& name, qint64 size, const s3String& checksum, bool localTmp,
                           s3String& errText);
    bool pushFile(const QByteArray& block, s3String& errText);
    bool startCopyToServer(const s3String& name, bool localTmp, bool deleteSource, qint64& size,
                           s3String& errText);
    bool fetchFile(QByteArray& block, s3String& errText);
    bool pickFromCache(const s3String& name, const s3String& checksum, bool localTmp);
    int blockSize() const;
    // Under test flag 208: a copy of a temporary file that crossed the connection,
    // in "tmp/file_copy_backup/to_client" or "to_server" of the working directory.
    static void dumpTemporaryFile(const s3String& path, bool toClient);

    // The server sent its next message after the last block of a copy to it:
    // the block has arrived, a source to be deleted goes now.
    void confirmDelivered();
    bool receiving() const { return m_saveFile != nullptr; }
    // A message of `messageLength` bytes cannot carry the last block of the copy
    // to the client: writing its block neither commits the file nor enters it
    // in the cache.
    bool blockCannotEnd(int messageLength) const
    {
        return m_saveFile != nullptr && m_position + messageLength < m_fileSize;
    }

    static s3String clientFilePath(const s3String& name);
    // Inside the temporary folder for a local-temporary name; such a name that
    // leads out of it (absolute, "..") gives the empty text.
    static s3String localFilePath(const s3String& name, bool localTmp);

    // Test hook: a block size other than the setting's.
    static void setBlockSizeForTest(int bytes);

private:
    void closeAll();

    std::unique_ptr<QSaveFile> m_saveFile;
    QFile m_file;
    bool m_localTmpFile = false;
    bool m_deleteSourceFile = false;
    s3String m_pendingDelete;
    s3String m_checksum;
    qint64 m_fileSize = 0;
    qint64 m_position = 0;
};
