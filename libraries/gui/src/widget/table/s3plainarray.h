#pragma once

// A growing array of plain values (copied as bytes, all-zero bytes the empty
// value) that grows in place: its memory is resized with realloc, which moves
// a large block's pages instead of copying them into fresh ones. A table's
// per-row arrays grow by half as rows arrive; copying each into new memory
// touched every page again at every step.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class s3PlainArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "values are moved as bytes");

public:
    s3PlainArray() = default;
    ~s3PlainArray() { std::free(m_data); }
    s3PlainArray(const s3PlainArray&) = delete;
    s3PlainArray& operator=(const s3PlainArray&) = delete;
    s3PlainArray(s3PlainArray&& other) noexcept { swap(other); }
    s3PlainArray& operator=(s3PlainArray&& other) noexcept
    {
        s3PlainArray(std::move(other)).swap(*this);
        return *this;
    }

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    const T* constData() const { return m_data; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void reserve(int capacity)
    {
        if (capacity <= m_capacity)
            return;
        void* grown = std::realloc(m_data, size_t(capacity) * sizeof(T));
        if (grown == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }
    // New values are empty (zero bytes).
    void resize(int size)
    {
        reserve(size);
        if (size > m_size)
            std::memset(static_cast<void*>(m_data + m_size), 0, size_t(size - m_size) * sizeof(T));
        m_size = size;
    }
    void insert(int at, int count, const T& value)
    {
        if (count <= 0)
            return;
        if (m_size + count > m_capacity)
            reserve(std::max(m_size + count, m_capacity + m_capacity / 2));
        std::memmove(static_cast<void*>(m_data + at + count), m_data + at, size_t(m_size - at) * sizeof(T));
        std::fill(m_data + at, m_data + at + count, value);
        m_size += count;
    }
    void remove(int first, int count)
    {
        if (count <= 0)
            return;
        std::memmove(static_cast<void*>(m_data + first), m_data + first + count, size_t(m_size - first - count) * sizeof(T));
        m_size -= count;
    }
    void clear()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }
    void swap(s3PlainArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    T* m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
};
