/*
 * Holds a set of integer flags that several threads can query and change at the same time. Small
 * numbers are bits in an array of atomic 64-bit words; the others lie in a set guarded by m_lock.
 * Copying, uniting and text output go through values(), a sorted list, so the locks of two sets
 * are not held together. The two sets at the end are shared by the whole process.
 */
#include <core/s3testflagset.h>

#include <QRegularExpression>

#include <algorithm>

s3TestFlagSet::s3TestFlagSet(const s3TestFlagSet& other)
{
    assign(other.values());
}

s3TestFlagSet& s3TestFlagSet::operator=(const s3TestFlagSet& other)
{
    // Assigning a set to itself would empty it for a moment, which other threads could see.
    if (this != &other)
        assign(other.values());
    return *this;
}

void s3TestFlagSet::assign(const QList<int>& flags)
{
    clear();
    for (int flag : flags)
        insert(flag);
}

bool s3TestFlagSet::containsLarge(int flag) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_large.contains(flag);
}

void s3TestFlagSet::insert(int flag)
{
    if (isSmall(flag)) {
        m_small[flag >> 6].fetch_or(bit(flag), std::memory_order_acq_rel);
        return;
    }
    std::lock_guard<std::shared_mutex> lock(m_lock);
    m_large.insert(flag);
}

int s3TestFlagSet::remove(int flag)
{
    if (isSmall(flag)) {
        // fetch_and() returns the word as it was before, so of two threads removing the same flag
        // only one gets 1.
        const quint64 before = m_small[flag >> 6].fetch_and(~bit(flag), std::memory_order_acq_rel);
        return (before & bit(flag)) ? 1 : 0;
    }
    std::lock_guard<std::shared_mutex> lock(m_lock);
    return m_large.remove(flag) ? 1 : 0;
}

void s3TestFlagSet::unite(const s3TestFlagSet& other)
{
    const QList<int> flags = other.values();
    for (int flag : flags)
        insert(flag);
}

void s3TestFlagSet::clear()
{
    for (auto& word : m_small)
        word.store(0, std::memory_order_release);
    std::lock_guard<std::shared_mutex> lock(m_lock);
    m_large.clear();
}

int s3TestFlagSet::size() const
{
    // The words are read one after another, so a change made meanwhile may be counted only in
    // part.
    int n = 0;
    for (const auto& word : m_small)
        n += __builtin_popcountll(word.load(std::memory_order_acquire));
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return n + m_large.size();
}

QList<int> s3TestFlagSet::values() const
{
    QList<int> flags;
    for (int i = 0; i < smallCount / 64; ++i) {
        const quint64 word = m_small[i].load(std::memory_order_acquire);
        // Flag 120 is found in word 1 at bit 56, as 1 * 64 + 56. The loop ends early once no
        // higher bit is set.
        for (int b = 0; b < 64 && (word >> b) != 0; ++b) {
            if (word & (quint64(1) << b))
                flags << i * 64 + b;
        }
    }
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        flags += m_large.values();
    }
    std::sort(flags.begin(), flags.end());
    return flags;
}

void s3TestFlagSet::addFromText(const s3String& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = text.split(whiteSpace, Qt::SkipEmptyParts);
    // The flags join those already set; nothing is cleared first.
    for (const QString& word : words)
        insert(word.toInt(nullptr, 10));
}

s3String s3TestFlagSet::toText() const
{
    const QList<int> sorted = values();
    QStringList words;
    words.reserve(sorted.size());
    for (int flag : sorted)
        words << QString::number(flag);
    return words.join(QLatin1Char(' '));
}

namespace glob {
s3TestFlagSet* testFlags()
{
    // Not deleted, so flags can still be queried while static objects are destroyed at exit.
    static s3TestFlagSet* flags = new s3TestFlagSet;
    return flags;
}

s3TestFlagSet* serverFlags()
{
    static s3TestFlagSet* flags = new s3TestFlagSet;
    return flags;
}
} // namespace glob
