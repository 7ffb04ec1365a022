/*
 * Turns a Frame into a length-prefixed little-endian byte message and back. encode writes the kind
 * byte and that kind's fields into a payload, then puts the payload size in front. On the
 * receiving side, Reader::next cuts one whole payload out of its buffer and hands it to
 * decodePayload, which reads the fields through a Cursor. Both directions must list the fields of
 * a kind in the same order, since nothing in the bytes names them.
 */
#include <platform/ddewire.h>

#include <QtEndian>

namespace ddewire {

namespace {

void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The length counts UTF-16 units, not bytes: "AB" becomes 02 00 00 00 41 00 42 00. Text beyond
// maxText is cut here because Cursor::text refuses a longer count.
void putText(QByteArray& out, const QString& text)
{
    const QString clipped = text.left(maxText);
    putU32(out, quint32(clipped.size()));
    for (const QChar c : clipped) {
        char bytes[2];
        qToLittleEndian(c.unicode(), bytes);
        out.append(bytes, 2);
    }
}

// The leading flag keeps absent data (a single 0 byte) distinct from present but empty data (a 1
// byte and a zero size).
void putBytes(QByteArray& out, bool present, const QByteArray& bytes)
{
    out.append(char(present ? 1 : 0));
    if (present) {
        putU32(out, quint32(bytes.size()));
        out.append(bytes);
    }
}

// Bounds-checked reader that checks the remaining bytes before it advances, so m_pos stays within
// the array. A failed read doesn't rewind: text and bytes may already have consumed their prefix,
// so decoding has to stop at the first failure.
class Cursor
{
public:
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}
    bool u8(quint8* value)
    {
        if (m_bytes.size() - m_pos < 1)
            return false;
        *value = quint8(m_bytes.at(m_pos++));
        return true;
    }
    bool u32(quint32* value)
    {
        if (m_bytes.size() - m_pos < 4)
            return false;
        *value = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool text(QString* value)
    {
        quint32 units = 0;
        // The count is held to maxText before it is doubled, and the bytes must be there before
        // the resize, so a false length can't cause a large allocation.
        if (!u32(&units) || units > quint32(maxText) || quint32(m_bytes.size() - m_pos) < units * 2)
            return false;
        value->resize(int(units));
        for (quint32 i = 0; i < units; ++i) {
            // Units are assembled byte by byte from the stream order, and a zero unit fails the
            // whole text.
            const quint16 unit = qFromLittleEndian<quint16>(m_bytes.constData() + m_pos + 2 * i);
            if (unit == 0)
                return false;
            (*value)[int(i)] = QChar(unit);
        }
        m_pos += int(units * 2);
        return true;
    }
    bool bytes(bool* present, QByteArray* value)
    {
        quint8 flag = 0;
        if (!u8(&flag) || flag > 1)
            return false;
        *present = flag == 1;
        value->clear();
        if (!*present)
            return true;
        quint32 size = 0;
        if (!u32(&size) || quint32(m_bytes.size() - m_pos) < size)
            return false;
        *value = m_bytes.mid(m_pos, int(size));
        m_pos += int(size);
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    // Held by reference, so the array must outlive the cursor.
    const QByteArray& m_bytes;
    int m_pos = 0;
};

} // namespace

QByteArray encode(const Frame& frame)
{
    QByteArray payload;
    payload.append(char(frame.kind));
    switch (frame.kind) {
    case Kind::Connect:
        putText(payload, frame.service);
        putText(payload, frame.topic);
        putU32(payload, frame.codePage);
        putU32(payload, frame.flags);
        break;
    case Kind::Accept:
        putText(payload, frame.service);
        putU32(payload, frame.flags);
        break;
    case Kind::Refuse:
        break;
    case Kind::Transaction:
        putU32(payload, frame.id);
        putU32(payload, frame.type);
        putU32(payload, frame.format);
        putText(payload, frame.item);
        putBytes(payload, frame.hasData, frame.data);
        break;
    case Kind::Result:
        putU32(payload, frame.id);
        putU32(payload, frame.result);
        putBytes(payload, frame.hasData, frame.data);
        // The answer's own format, which may differ from the one asked for.
        if (frame.hasData)
            putU32(payload, frame.format);
        break;
    }
    // The prefix leaves out its own four bytes: a Refuse frame has a one-byte payload and goes out
    // as five bytes.
    QByteArray out;
    putU32(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

// On false the frame may be partly filled and shouldn't be used; an empty payload leaves it
// untouched.
bool decodePayload(const QByteArray& payload, Frame* frame)
{
    Cursor in(payload);
    quint8 kind = 0;
    if (!in.u8(&kind))
        return false;
    *frame = Frame();
    bool ok = false;
    switch (Kind(kind)) {
    case Kind::Connect:
        // The && chain fixes the read order and stops at the first field that fails.
        ok = in.text(&frame->service) && in.text(&frame->topic) && in.u32(&frame->codePage) && in.u32(&frame->flags);
        break;
    case Kind::Accept:
        ok = in.text(&frame->service) && in.u32(&frame->flags);
        break;
    case Kind::Refuse:
        ok = true;
        break;
    case Kind::Transaction:
        ok = in.u32(&frame->id) && in.u32(&frame->type) && in.u32(&frame->format) && in.text(&frame->item) && in.bytes(&frame->hasData, &frame->data);
        break;
    case Kind::Result:
        // The format follows only when data is present, matching encode; without data it keeps its
        // default.
        ok = in.u32(&frame->id) && in.u32(&frame->result) && in.bytes(&frame->hasData, &frame->data) && (!frame->hasData || in.u32(&frame->format));
        break;
    default:
        return false;
    }
    frame->kind = Kind(kind);
    // Leftover bytes after the last field also make the payload invalid.
    return ok && in.atEnd();
}

Reader::Status Reader::next(Frame* frame)
{
    if (m_buffer.size() < 4)
        return Status::NeedMore;
    // The size is only peeked at, so a partial frame stays buffered whole for the next call.
    const quint32 size = qFromLittleEndian<quint32>(m_buffer.constData());
    if (size == 0 || size > maxPayload)
        return Status::Error;
    if (quint32(m_buffer.size() - 4) < size)
        return Status::NeedMore;
    const QByteArray payload = m_buffer.mid(4, int(size));
    // The frame leaves the buffer before it is decoded, so a malformed payload is consumed,
    // whereas a bad size stays and gives Error again on the next call.
    m_buffer.remove(0, int(size) + 4);
    return decodePayload(payload, frame) ? Status::Frame : Status::Error;
}

} // namespace ddewire
