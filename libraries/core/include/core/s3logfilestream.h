#pragma once

#include <core/s3string.h>

#include <QTextStream>

class s3CrLfDevice;

// Named log files: a log is opened once under a short name ("testaus" for the
// trace file, "error" for the error log) and then written through that name
// from anywhere. Writing to a name that is not open goes nowhere.
class s3LogFileStream : public QTextStream
{
public:
    ~s3LogFileStream() override;

    // True when the log is open afterwards. An empty fileName means "log_" +
    // name + ".txt"; a name that is open already keeps its file and codec.
    static bool open(const s3String& name, const s3String& fileName, int codecMib);
    static bool isOpen(const s3String& name);
    // The log's stream, or a stream whose text is discarded.
    static QTextStream& stream(const s3String& name);
    static void close(const s3String& name);
    static void closeAll();
    // One line per log: the name, a blank and the file name.
    static s3String listOpen();

private:
    s3LogFileStream();
    explicit s3LogFileStream(s3CrLfDevice* device);
    s3String fileName() const;

    s3CrLfDevice* m_device = nullptr;

    Q_DISABLE_COPY(s3LogFileStream)
};
