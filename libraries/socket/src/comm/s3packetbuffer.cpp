/*
 * Enlarges a byte buffer on the heap and adds bytes at its end, keeping the content already there.
 */
#include <socket/s3packetbuffer.h>

#include <core/s3assert.h>

#include <algorithm>
#include <cstring>
#include <limits>

void s3PacketBuffer::grow(int needed)
{
    if (needed <= m_capacity)
        return;
    // Twice the size or what is needed, whichever is larger, as a long message
    // is usually followed by another one of its kind.
    const qint64 wanted = std::max<qint64>(qint64(m_size) * 2, needed);
    // With 100 bytes held and 150 needed the new block gets 200, with 500 needed it gets 500;
    // doubling past the int range stops at its maximum.
    const int capacity = int(std::min<qint64>(wanted, std::numeric_limits<int>::max()));
    std::unique_ptr<char[]> heap(new char[size_t(capacity)]);
    if (m_size > 0)
        std::memcpy(heap.get(), m_data, size_t(m_size));
    m_heap = std::move(heap);
    m_data = m_heap.get();
    m_capacity = capacity;
}

void s3PacketBuffer::resize(int size)
{
    ASSERT(1111, size >= 0);
    grow(size);
    m_size = size;
}

void s3PacketBuffer::appendSlow(const char* bytes, int len)
{
    if (len <= 0)
        return;
    // Written as a subtraction because m_size + len could itself overflow.
    ASSERT(1111, m_size <= std::numeric_limits<int>::max() - len);
    grow(m_size + len);
    std::memcpy(m_data + m_size, bytes, size_t(len));
    m_size += len;
}

char* s3PacketBuffer::extendSlow(int len)
{
    ASSERT(1111, len >= 0 && m_size <= std::numeric_limits<int>::max() - len);
    grow(m_size + len);
    // Taken after grow, which may move the data; a later growth makes the returned pointer
    // invalid.
    char* at = m_data + m_size;
    m_size += len;
    return at;
}
