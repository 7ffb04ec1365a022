#pragma once

#include <QStringList>

// The remarks of reading one layout, kept up to a bound so that a hostile layout
// cannot fill memory with them; those beyond it are only counted.
class s3LayoutWarnings
{
public:
    static constexpr int kMaxKept = 100;

    void add(const QString& text)
    {
        if (m_kept.size() < kMaxKept)
            m_kept.append(text);
        else
            ++m_dropped;
    }
    void add(const s3LayoutWarnings& other)
    {
        for (const QString& text : other.m_kept)
            add(text);
        m_dropped += other.m_dropped;
    }
    const QStringList& kept() const { return m_kept; }
    qint64 dropped() const { return m_dropped; }
    // The kept remarks, and a last line with the number of those dropped.
    QStringList list() const
    {
        QStringList all = m_kept;
        if (m_dropped > 0)
            all.append(QStringLiteral("%1 more warnings not shown").arg(m_dropped));
        return all;
    }

private:
    QStringList m_kept;
    qint64 m_dropped = 0;
};
