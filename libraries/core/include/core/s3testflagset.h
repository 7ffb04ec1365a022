#pragma once

#include <core/s3string.h>

#include <QList>
#include <QSet>

#include <atomic>
#include <shared_mutex>

// The numbered switches of trace output and test behaviour. A number means
// nothing here; the component that tests it gives it its meaning.
//
// The main thread changes the process-wide sets at run time (temporary flags,
// login) while other threads test them, so every operation is safe against
// concurrent readers. Flags 0 to 1023 live in an atomic bitmap, which keeps
// contains() a single load; other numbers sit in a locked set.
class s3TestFlagSet
{
public:
    s3TestFlagSet() = default;
    s3TestFlagSet(const s3TestFlagSet& other);
    s3TestFlagSet& operator=(const s3TestFlagSet& other);

    bool contains(int flag) const
    {
        if (isSmall(flag))
            return (m_small[flag >> 6].load(std::memory_order_acquire) & bit(flag)) != 0;
        return containsLarge(flag);
    }
    void insert(int flag);
    // How many were removed: 0 or 1.
    int remove(int flag);
    void unite(const s3TestFlagSet& other);
    void clear();
    bool isEmpty() const { return size() == 0; }
    int size() const;
    // Ascending.
    QList<int> values() const;

    // Adds the numbers of a text split at white space; a word that is no decimal
    // number adds 0, as the servers' flag texts have always been read.
    void addFromText(const s3String& text);
    // Ascending, blank-separated.
    s3String toText() const;

private:
    static constexpr int smallCount = 1024;
    static bool isSmall(int flag) { return flag >= 0 && flag < smallCount; }
    static quint64 bit(int flag) { return quint64(1) << (flag & 63); }
    bool containsLarge(int flag) const;
    void assign(const QList<int>& flags);

    std::atomic<quint64> m_small[smallCount / 64] = {};
    mutable std::shared_mutex m_lock;
    QSet<int> m_large;
};

namespace glob {
// Created empty on first call, never freed.
s3TestFlagSet* testFlags();
s3TestFlagSet* serverFlags();
// Whether the process-wide test flag `number` is set.
inline bool testFlag(int number)
{
    return testFlags()->contains(number);
}
} // namespace glob
