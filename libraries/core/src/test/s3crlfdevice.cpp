/*
 * Sits between a text stream and a binary file and replaces each encoded line feed on the way
 * through. writeData() converts whole code units and keeps a leftover for its next call; close()
 * writes out what remains.
 */
#include "s3crlfdevice.h"

s3CrLfDevice::s3CrLfDevice(const QString& fileName, const QByteArray& lineFeed, const QByteArray& crLf)
    : m_file(fileName), m_lineFeed(lineFeed), m_crLf(crLf)
{
}

s3CrLfDevice::~s3CrLfDevice()
{
    close();
}

bool s3CrLfDevice::openFile()
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return open(QIODevice::WriteOnly);
}

void s3CrLfDevice::close()
{
    // The base class goes first: it signals aboutToClose(), on which a text stream can still write
    // its buffer into the open file.
    if (isOpen())
        QIODevice::close();
    if (m_file.isOpen()) {
        if (!m_pending.isEmpty())
            m_file.write(m_pending);
        m_pending.clear();
        m_file.close();
    }
}

qint64 s3CrLfDevice::readData(char*, qint64)
{
    return -1;
}

qint64 s3CrLfDevice::writeData(const char* data, qint64 size)
{
    const int unit = m_lineFeed.size();
    if (unit == 0)
        return m_file.write(data, size) == size && m_file.flush() ? size : -1;

    QByteArray in = m_pending;
    in.append(data, int(size));
    // With two-byte units, 5 bytes give 4 to convert and 1 to keep. Stepping by units keeps 41 0A
    // 00 42, two UTF-16LE characters, from matching 0A 00 in the middle.
    const int whole = in.size() - in.size() % unit;
    QByteArray out;
    out.reserve(whole + whole / 8);
    for (int i = 0; i < whole; i += unit) {
        if (in.constData()[i] == m_lineFeed.constData()[0] && (unit == 1 || std::equal(m_lineFeed.constBegin(), m_lineFeed.constEnd(), in.constData() + i)))
            out += m_crLf;
        else
            out.append(in.constData() + i, unit);
    }
    m_pending = in.mid(whole);
    // What the stream hands over reaches the file at once: a trace must survive
    // a process that ends without its clean-up (the immediate exit).
    if (m_file.write(out) != out.size() || !m_file.flush())
        return -1;
    return size;
}
