/*
 * Keeps text logs by name in a process-wide registry that owns their streams. open() builds a
 * s3CrLfDevice with the line ends in the chosen codec and puts a stream on top of it. stream()
 * hands that stream out for writing, and close() or closeAll() takes it from the registry and
 * deletes it, which flushes the text and deletes the device.
 */
#include <core/s3logfilestream.h>

#include "s3crlfdevice.h"

#include <QHash>
#include <QTextCodec>

namespace {

QHash<s3String, s3LogFileStream*>& registry()
{
    // Allocated once and not deleted, so it can still be used while static objects are destroyed
    // at exit.
    static auto* logs = new QHash<s3String, s3LogFileStream*>;
    return *logs;
}

// "\n" in the codec's bytes, without a byte-order mark.
QByteArray encoded(QTextCodec* codec, const QString& text)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

} // namespace

s3LogFileStream::s3LogFileStream() = default;

s3LogFileStream::s3LogFileStream(s3CrLfDevice* device) : QTextStream(device), m_device(device) {}

s3LogFileStream::~s3LogFileStream()
{
    if (m_device) {
        // The buffer must go out while the device lives, and the device is detached because the
        // base destructor runs after its deletion.
        flush();
        setDevice(nullptr);
        delete m_device;
    }
}

s3String s3LogFileStream::fileName() const
{
    return m_device ? s3String(m_device->fileName()) : s3String();
}

bool s3LogFileStream::open(const s3String& name, const s3String& fileName, int codecMib)
{
    // A name that is already open keeps its file and codec; the other arguments are ignored.
    if (isOpen(name))
        return true;
    QTextCodec* codec = QTextCodec::codecForMib(codecMib);
    if (!codec)
        return false;
    const s3String path = fileName.isEmpty() ? s3Literal("log_%1.txt").arg(name) : fileName;
    auto* device = new s3CrLfDevice(path, encoded(codec, QStringLiteral("\n")),
                                    encoded(codec, QStringLiteral("\r\n")));
    if (!device->openFile()) {
        delete device;
        return false;
    }
    auto* log = new s3LogFileStream(device);
    log->setCodec(codec);
    // Only the two UTF-16 forms start with a byte-order mark.
    log->setGenerateByteOrderMark(codecMib == 1014 || codecMib == 1013);
    registry().insert(name, log);
    return true;
}

bool s3LogFileStream::isOpen(const s3String& name)
{
    return registry().contains(name);
}

QTextStream& s3LogFileStream::stream(const s3String& name)
{
    if (s3LogFileStream* log = registry().value(name))
        return *log;
    static QString* buffer = new QString;
    static QTextStream* dummy = new QTextStream(buffer, QIODevice::ReadWrite);
    // Text for an unknown name goes into one shared buffer, emptied at each such request so that
    // it does not pile up.
    dummy->flush();
    buffer->clear();
    return *dummy;
}

void s3LogFileStream::close(const s3String& name)
{
    delete registry().take(name);
}

void s3LogFileStream::closeAll()
{
    QHash<s3String, s3LogFileStream*>& logs = registry();
    const QList<s3LogFileStream*> streams = logs.values();
    logs.clear();
    qDeleteAll(streams);
}

s3String s3LogFileStream::listOpen()
{
    s3String text;
    const QHash<s3String, s3LogFileStream*>& logs = registry();
    for (auto it = logs.constBegin(); it != logs.constEnd(); ++it) {
        text += it.key();
        if (it.value())
            text += QLatin1Char(' ') + it.value()->fileName();
        text += QLatin1Char('\n');
    }
    return text;
}
