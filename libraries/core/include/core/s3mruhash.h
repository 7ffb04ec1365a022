/*
 * Keeps values in a hash and their keys in a list, newest first, changing both together so that a
 * key stands once in each. Inserting or promoting puts a key in front, trimming drops from the
 * back. Lookups leave the order alone.
 */
#pragma once

#include <QHash>
#include <QList>

// A bounded most-recently-used container of the histories: values by key and
// the keys' order, newest first. Inserting beyond the maximum drops the oldest.
template <typename Key, typename Value>
class s3MruHash
{
public:
    explicit s3MruHash(int maxSize = 0) : m_maxSize(maxSize) {}

    void insert(const Key& key, const Value& value)
    {
        if (m_maxSize == 0)
            return;
        m_hash.insert(key, value);
        // Takes out the old place of a known key; listed twice, its value could be trimmed away
        // while the key stays.
        m_order.removeOne(key);
        m_order.prepend(key);
        trim(m_maxSize);
    }

    const Value* value(const Key& key) const
    {
        // The result points into the hash, so use it before the next change.
        auto it = m_hash.constFind(key);
        return it == m_hash.constEnd() ? nullptr : &it.value();
    }

    bool remove(const Key& key)
    {
        if (!m_hash.remove(key))
            return false;
        m_order.removeOne(key);
        return true;
    }

    void promote(const Key& key)
    {
        if (m_order.removeOne(key))
            m_order.prepend(key);
    }

    QList<Key> keys() const { return m_order; }
    int maxSize() const { return m_maxSize; }

    void setMaxSize(int maxSize)
    {
        if (maxSize == m_maxSize)
            return;
        m_maxSize = maxSize;
        trim(m_maxSize);
    }

    void trim(int count)
    {
        if (count < 0)
            count = 0;
        // With order C, B, A and count 2, A goes.
        while (m_order.size() > count)
            m_hash.remove(m_order.takeLast());
    }

    void clear()
    {
        m_hash.clear();
        m_order.clear();
    }

    int size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }

private:
    QHash<Key, Value> m_hash;
    QList<Key> m_order;
    int m_maxSize;
};
