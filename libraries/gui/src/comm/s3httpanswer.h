#pragma once

// One HTTP/1.x answer read from its bytes as they arrive: the status line, the
// header fields and the content, framed by its length, by chunks or by the
// end of the connection. The headers (status lines, fields, a chunked
// answer's trailer) and the content each have their bound, checked as the
// bytes come: an endless or oversized answer fails at the first byte past
// it, and nothing past a bound is kept. Interim answers (1xx) are skipped;
// their headers count with the final answer's.
#include <QByteArray>
#include <QList>
#include <QPair>

class s3HttpAnswerReader
{
public:
    enum class State { Head,
                       Content,
                       Complete,
                       Failed };
    enum class Failure { None,
                         HeadersTooLarge,
                         ContentTooLarge,
                         Malformed,
                         Cut };

    s3HttpAnswerReader(qint64 maxHeaders, qint64 maxContent);

    // Takes the bytes that arrived; what comes after the answer's end is left.
    void feed(const char* data, qint64 size);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    // The connection ended: content that runs to the end is complete now,
    // anything else unfinished is cut.
    void end();

    State state() const { return m_state; }
    Failure failure() const { return m_failure; }
    bool done() const { return m_state == State::Complete || m_state == State::Failed; }
    // The final answer's status, 0 until its status line has come.
    int status() const { return m_status; }
    // Whether the final answer's headers have come whole.
    bool headRead() const { return m_headRead; }
    // The first value of a field, the name without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // Every value of a field, in order.
    QList<QByteArray> headers(const QByteArray& name) const;
    const QByteArray& content() const { return m_content; }
    // The bytes of the headers taken so far (what their bound counts).
    qint64 headerBytes() const { return m_headerBytes; }

private:
    enum class Framing { None,
                         Length,
                         Chunked,
                         ToEnd };
    enum class ChunkStep { Size,
                           Data,
                           DataEnd,
                           Trailer };

    // A line of the head or of the chunk framing, without its CR LF; false
    // while its end has not come. Head lines count against the headers' bound.
    bool takeLine(const char*& data, const char* end, QByteArray& line, bool headLine);
    void headLine(const QByteArray& line);
    void endOfHead();
    void chunkLine(const QByteArray& line);
    void takeContent(const char*& data, qint64 most);
    void fail(Failure failure);

    qint64 m_maxHeaders;
    qint64 m_maxContent;
    State m_state = State::Head;
    Failure m_failure = Failure::None;
    int m_status = 0;
    bool m_headRead = false;
    QList<QPair<QByteArray, QByteArray>> m_fields; // names in lower case
    QByteArray m_line;
    qint64 m_headerBytes = 0;
    Framing m_framing = Framing::None;
    ChunkStep m_chunkStep = ChunkStep::Size;
    qint64 m_remaining = 0;
    QByteArray m_content;
};
