/*
 * Stores two ints as given and works out bounds, length and membership from the smaller and the
 * larger one, both ends included.
 */
#pragma once

// Two ints in the order given, not sorted; (-1, -1) means no range.
class s3Range
{
public:
    s3Range() = default;
    s3Range(int a, int b) : m_first(a), m_second(b) {}
    explicit s3Range(int a) : m_first(a), m_second(a) {}

    int first() const { return m_first; }
    int second() const { return m_second; }
    int min() const { return m_first < m_second ? m_first : m_second; }
    int max() const { return m_first < m_second ? m_second : m_first; }
    int span() const { return max() - min(); }
    // For (3, 1) the span is 2 and the length 3.
    int length() const { return span() + 1; }
    bool contains(int v) const { return min() <= v && v <= max(); }
    // Counted from the smaller end: in (3, 1) the value 2 has offset 1, while 5 gives -1.
    int offsetOf(int v) const { return contains(v) ? v - min() : -1; }
    void swap()
    {
        const int a = m_first;
        m_first = m_second;
        m_second = a;
    }
    // Direction does not count: (1, 3) equals (3, 1).
    bool operator==(const s3Range& other) const { return min() == other.min() && max() == other.max(); }
    bool operator!=(const s3Range& other) const { return !(*this == other); }

private:
    // The pair (-1, -1) gets no special handling: its length is 1 and contains(-1) is true.
    int m_first = -1;
    int m_second = -1;
};
