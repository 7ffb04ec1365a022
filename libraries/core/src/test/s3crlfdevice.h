#pragma once

#include <core/s3file.h>

#include <QByteArray>
#include <QIODevice>

// Writes through to a file in binary mode and turns every encoded line feed
// into carriage return + line feed, so log files carry the same bytes on every
// platform. Works in code units of the encoding (two bytes for UTF-16).
class s3CrLfDevice : public QIODevice
{
public:
    // lineFeed and crLf: "\n" and "\r\n" in the file's encoding, without a
    // byte-order mark.
    s3CrLfDevice(const QString& fileName, const QByteArray& lineFeed, const QByteArray& crLf);
    ~s3CrLfDevice() override;

    // Opens the file for writing and empties it.
    bool openFile();
    QString fileName() const { return m_file.fileName(); }
    void close() override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    s3File m_file;
    QByteArray m_lineFeed;
    QByteArray m_crLf;
    // Bytes of a code unit seen so far, carried across writes.
    QByteArray m_pending;
};
