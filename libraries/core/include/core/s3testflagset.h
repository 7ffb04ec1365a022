#pragma once

#include <core/s3string.h>

#include <QSet>

// The numbered switches of trace output and test behaviour. A number means
// nothing here; the component that tests it gives it its meaning.
class s3TestFlagSet
{
public:
    bool contains(int flag) const { return m_flags.contains(flag); }
    void insert(int flag) { m_flags.insert(flag); }
    int remove(int flag) { return m_flags.remove(flag) ? 1 : 0; }
    void unite(const s3TestFlagSet& other) { m_flags.unite(other.m_flags); }
    void clear() { m_flags.clear(); }
    bool isEmpty() const { return m_flags.isEmpty(); }
    int size() const { return m_flags.size(); }
    QList<int> values() const { return m_flags.values(); }

    // Adds the numbers of a text split at white space; a word that is no decimal
    // number adds 0, as the servers' flag texts have always been read.
    void addFromText(const s3String& text);
    // Ascending, blank-separated.
    s3String toText() const;

private:
    QSet<int> m_flags;
};

namespace glob {
// Created empty on first call, never freed. Filled and changed in the main
// thread only; any thread may call contains().
s3TestFlagSet* testFlags();
s3TestFlagSet* serverFlags();
} // namespace glob
