#pragma once

#include <socket/so_vpk.h>

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QByteArray>

#include <initializer_list>

// Packs into a fresh buffer and hands back the bytes after the header.
struct PackBuffer
{
    s3PacketBuffer buffer;
    vpk_cursor cursor;
    PackBuffer()
    {
        buffer.resize(SIZE_PAKET_HEADER);
        vpk_init(&cursor, &buffer);
    }
    explicit PackBuffer(const QByteArray& body) : PackBuffer()
    {
        buffer.append(body.constData(), body.size());
    }
    vpk_cursor* operator&() { return &cursor; }
    QByteArray body() const
    {
        return QByteArray(buffer.constData() + SIZE_PAKET_HEADER, buffer.size() - SIZE_PAKET_HEADER);
    }
    bool atEnd() const { return cursor.cur_adr == buffer.size(); }
};

// Collects trace output while alive and sets the given test flags.
class TraceCapture
{
public:
    explicit TraceCapture(std::initializer_list<int> flags = {}) : m_flags(flags)
    {
        text().clear();
        vpk_trace_reset();
        s3TestausProxy::instance()->setCallback([](const s3String& piece, bool endOfLine) {
            text() += piece;
            if (endOfLine)
                text() += QLatin1Char('\n');
        });
    }
    ~TraceCapture()
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        vpk_trace_reset();
    }
    // Everything written so far, the collector flushed.
    QString all()
    {
        vpk_trace_write(s3String(), true);
        return text();
    }
    static QString& text()
    {
        static QString t;
        return t;
    }

private:
    // The capture sees the traces of exactly these flags.
    TestFlagsScope m_flags;
};
