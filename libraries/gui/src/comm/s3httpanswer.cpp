/*
 * Reads one HTTP/1.x answer out of pieces of arbitrary size. feed loops over the bytes and, by the
 * current state, has takeLine gather whole lines for headLine or chunkLine, or gives the bytes to
 * takeContent. endOfHead chooses the framing that decides who gets the rest. A line or block of
 * content split between two calls goes on from m_line and m_remaining, so the pieces must come in
 * order. Complete and Failed are final: feed and end then do nothing.
 */
#include "comm/s3httpanswer.h"

#include <cstring>

namespace {

// A chunk's size line, its extensions included: far above any sound one.
constexpr int chunkLineBound = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/1.x NNN[ reason]"; false for anything else.
bool statusOf(const QByteArray& line, int& status)
{
    // The size is tested first because the at() calls need valid positions; the shortest line
    // accepted, "HTTP/1.1 200", has 12 characters.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line.at(7)) || line.at(8) != ' ')
        return false;
    for (int i = 9; i < 12; ++i)
        if (!isDigit(line.at(i)))
            return false;
    // A fourth digit, as in "HTTP/1.1 2000", is refused here.
    if (line.size() > 12 && line.at(12) != ' ')
        return false;
    status = line.mid(9, 3).toInt();
    // A code of 000 must not pass: headLine takes a status of 0 to mean that no status line has
    // come.
    return status >= 100;
}

// A decimal length of at most 18 digits (no sign, no blank inside); -1 for none.
qint64 lengthOf(const QByteArray& text)
{
    // Eighteen digits stay below the 64-bit limit of about 9.2e18, so the conversion cannot
    // overflow.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    for (char c : text)
        if (!isDigit(c))
            return -1;
    return text.toLongLong();
}

// A chunk size in hexadecimal of at most 15 digits; -1 for none.
qint64 chunkSizeOf(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 15)
        return -1;
    bool ok = false;
    const qint64 size = text.toLongLong(&ok, 16);
    // toLongLong alone would accept a sign, so "-5" has to be refused by its characters.
    for (char c : text)
        if (!isDigit(c) && !((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return -1;
    return ok ? size : -1;
}

} // namespace

s3HttpAnswerReader::s3HttpAnswerReader(qint64 maxHeaders, qint64 maxContent)
    : m_maxHeaders(maxHeaders), m_maxContent(maxContent)
{
}

QByteArray s3HttpAnswerReader::header(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    for (const auto& field : m_fields)
        if (field.first == key)
            return field.second;
    return QByteArray();
}

QList<QByteArray> s3HttpAnswerReader::headers(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    QList<QByteArray> values;
    for (const auto& field : m_fields)
        if (field.first == key)
            values << field.second;
    return values;
}

void s3HttpAnswerReader::feed(const char* data, qint64 size)
{
    const char* end = data + size;
    while (data < end && !done()) {
        QByteArray line;
        if (m_state == State::Head) {
            if (takeLine(data, end, line, true))
                headLine(line);
        } else if (m_framing == Framing::Chunked && m_chunkStep != ChunkStep::Data) {
            if (takeLine(data, end, line, m_chunkStep == ChunkStep::Trailer))
                chunkLine(line);
        } else if (m_framing == Framing::ToEnd) {
            takeContent(data, end - data);
        } else {
            // m_remaining is above zero here, since a zero length or chunk size never leads to
            // this branch; each round therefore moves data forward.
            takeContent(data, qMin<qint64>(end - data, m_remaining));
        }
    }
}

void s3HttpAnswerReader::end()
{
    if (done())
        return;
    if (m_state == State::Content && m_framing == Framing::ToEnd)
        m_state = State::Complete;
    else
        fail(Failure::Cut);
}

bool s3HttpAnswerReader::takeLine(const char*& data, const char* end, QByteArray& line, bool headLine)
{
    const auto* newline = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
    const char* stop = newline != nullptr ? newline + 1 : end;
    const qint64 taken = stop - data;
    // The bytes are counted before they are stored, so a line that never ends cannot grow m_line
    // past the bound.
    if (headLine) {
        m_headerBytes += taken;
        if (m_headerBytes > m_maxHeaders) {
            fail(Failure::HeadersTooLarge);
            return false;
        }
    } else if (m_line.size() + taken > chunkLineBound) {
        fail(Failure::Malformed);
        return false;
    }
    // An unfinished line waits here for the next call: "HTTP/1.1 2" and then "00 OK\r\n" come out
    // as one line.
    m_line.append(data, int(taken));
    data = stop;
    if (newline == nullptr)
        return false;
    line.swap(m_line);
    m_line.clear();
    line.chop(1);
    // The CR is optional, so lines ended by a bare LF are read too.
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

void s3HttpAnswerReader::headLine(const QByteArray& line)
{
    if (m_status == 0) {
        // Blank lines before the status line are tolerated, as browsers do.
        if (!line.isEmpty() && !statusOf(line, m_status))
            fail(Failure::Malformed);
        return;
    }
    if (line.isEmpty()) {
        endOfHead();
        return;
    }
    if (isBlank(line.at(0))) {
        // An old-style continuation of the field before.
        if (m_fields.isEmpty()) {
            fail(Failure::Malformed);
            return;
        }
        m_fields.last().second += ' ' + line.trimmed();
        return;
    }
    const int colon = line.indexOf(':');
    // This covers a missing colon (-1), an empty name (0) and a blank between name and colon.
    if (colon <= 0 || isBlank(line.at(colon - 1))) {
        fail(Failure::Malformed);
        return;
    }
    m_fields.append(qMakePair(line.left(colon).toLower(), line.mid(colon + 1).trimmed()));
}

void s3HttpAnswerReader::endOfHead()
{
    if (m_status < 200) {
        // The client never asks to switch protocols; other interim answers go by.
        if (m_status == 101) {
            fail(Failure::Malformed);
            return;
        }
        // A status of 0 makes headLine expect a status line again, and the interim fields must not
        // mix with the final ones.
        m_status = 0;
        m_fields.clear();
        return;
    }
    m_state = State::Content;
    m_headRead = true;
    // These answers have no content even if they announce a length; waiting for it would end in a
    // time-out or a cut.
    if (m_status == 204 || m_status == 304) {
        m_state = State::Complete;
        return;
    }
    // A transfer coding takes precedence, so a Content-Length sent beside it is not looked at.
    const QList<QByteArray> codings = headers("transfer-encoding");
    if (!codings.isEmpty()) {
        // Chunked only as the last coding; any other coding runs to the end.
        const QByteArray last = codings.last().split(',').last().trimmed().toLower();
        // "gzip, chunked" is read as chunks, "chunked, gzip" up to the end of the connection.
        m_framing = last == "chunked" ? Framing::Chunked : Framing::ToEnd;
        return;
    }
    qint64 length = -1;
    // Repeated lengths must agree: "5, 5" counts as 5, while "5, 6" or an empty value is
    // malformed.
    for (const QByteArray& value : headers("content-length")) {
        for (const QByteArray& part : value.split(',')) {
            const qint64 one = lengthOf(part.trimmed());
            if (one < 0 || (length >= 0 && one != length)) {
                fail(Failure::Malformed);
                return;
            }
            length = one;
        }
    }
    if (length < 0) {
        m_framing = Framing::ToEnd;
    } else if (length > m_maxContent) {
        fail(Failure::ContentTooLarge);
    } else if (length == 0) {
        m_state = State::Complete;
    } else {
        m_framing = Framing::Length;
        m_remaining = length;
    }
}

void s3HttpAnswerReader::chunkLine(const QByteArray& line)
{
    switch (m_chunkStep) {
    case ChunkStep::Size: {
        const int extension = line.indexOf(';');
        // "1a;name=x" gives 26: the extension is dropped before the digits are read.
        const qint64 size = chunkSizeOf((extension < 0 ? line : line.left(extension)).trimmed());
        if (size < 0) {
            fail(Failure::Malformed);
        } else if (size == 0) {
            m_chunkStep = ChunkStep::Trailer;
        } else if (size > m_maxContent - m_content.size()) {
            // The bound holds for the sum of the chunks: with a bound of 100 and 60 bytes
            // gathered, a chunk of 41 fails and one of 40 passes.
            fail(Failure::ContentTooLarge);
        } else {
            m_remaining = size;
            m_chunkStep = ChunkStep::Data;
        }
        break;
    }
    // The CR LF behind the chunk's data arrives as an empty line; any other text means that size
    // and data disagree.
    case ChunkStep::DataEnd:
        if (!line.isEmpty())
            fail(Failure::Malformed);
        else
            m_chunkStep = ChunkStep::Size;
        break;
    case ChunkStep::Trailer:
        // Trailer fields are read past, counted with the headers.
        if (line.isEmpty())
            m_state = State::Complete;
        break;
    case ChunkStep::Data:
        break;
    }
}

void s3HttpAnswerReader::takeContent(const char*& data, qint64 most)
{
    if (most > m_maxContent - m_content.size()) {
        fail(Failure::ContentTooLarge);
        return;
    }
    m_content.append(data, int(most));
    data += most;
    if (m_framing == Framing::ToEnd)
        return;
    m_remaining -= most;
    if (m_remaining > 0)
        return;
    // A chunk's end is not the answer's end: its line end and at least the zero-size chunk still
    // have to come.
    if (m_framing == Framing::Length)
        m_state = State::Complete;
    else
        m_chunkStep = ChunkStep::DataEnd;
}

// Partial content is dropped, but status and fields stay, so a caller can still report the status
// of an answer that failed in its content.
void s3HttpAnswerReader::fail(Failure failure)
{
    m_state = State::Failed;
    m_failure = failure;
    m_content.clear();
    m_line.clear();
}
