#pragma once

#include <QtGlobal>

#include <memory>

// The packet buffer of a connection: the 64-byte message header followed by the
// packed values. A typical message fits in the room kept inside the object, so
// packing and receiving it allocates nothing.
class s3PacketBuffer
{
public:
    enum { InlineRoom = 16384 };

    s3PacketBuffer() = default;
    s3PacketBuffer(const s3PacketBuffer&) = delete;
    s3PacketBuffer& operator=(const s3PacketBuffer&) = delete;

    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    char* data() { return m_data; }
    const char* data() const { return m_data; }
    const char* constData() const { return m_data; }

    // Keeps the bytes below the new size; growing leaves the new bytes undefined.
    void resize(int size);
    void append(const char* bytes, int len);
    void clear() { m_size = 0; }

private:
    void grow(int needed);

    char m_inline[InlineRoom];
    std::unique_ptr<char[]> m_heap;
    char* m_data = m_inline;
    int m_size = 0;
    int m_capacity = InlineRoom;
};
