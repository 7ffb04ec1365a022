#pragma once

// The objects behind the selection's result rows, kept packed: a search of a
// hundred thousand rows would otherwise keep three heap blocks a row. The texts
// and keys of all rows lie one after another in one byte store (the texts as
// their UTF-16 code units), each row giving where its three parts end.

#include <shared/dod.h>

#include <QByteArray>
#include <QVector>

#include <cstring>
#include <utility>

class dbObjektwahlResults
{
public:
    int size() const { return m_ends.size() / kParts; }
    bool isEmpty() const { return m_ends.isEmpty(); }
    void clear()
    {
        m_bytes = QByteArray();
        m_ends = QVector<int>();
    }

    void append(const DOD& object)
    {
        appendText(object.identNumberSearchWord());
        appendText(object.reference());
        m_bytes.append(object.dbKey());
        m_ends.append(m_bytes.size());
    }

    DOD at(int row) const
    {
        DOD object;
        object.setIdentNumberSearchWord(text(row, 0)).setReference(text(row, 1)).setDbKey(dbKey(row));
        return object;
    }
    QByteArray dbKey(int row) const { return part(row, 2); }
    QByteArray lastDbKey() const { return isEmpty() ? QByteArray() : dbKey(size() - 1); }

    // The rows in the order given, a permutation of them.
    void reorder(const QVector<int>& order)
    {
        dbObjektwahlResults reordered;
        reordered.m_bytes.reserve(m_bytes.size());
        reordered.m_ends.reserve(m_ends.size());
        for (int row : order) {
            for (int p = 0; p < kParts; ++p) {
                reordered.m_bytes.append(part(row, p));
                reordered.m_ends.append(reordered.m_bytes.size());
            }
        }
        *this = std::move(reordered);
    }

private:
    static constexpr int kParts = 3;

    int begin(int row, int p) const { return row * kParts + p == 0 ? 0 : m_ends.at(row * kParts + p - 1); }
    QByteArray part(int row, int p) const
    {
        const int from = begin(row, p);
        return m_bytes.mid(from, m_ends.at(row * kParts + p) - from);
    }
    s3String text(int row, int p) const
    {
        const int from = begin(row, p);
        const int bytes = m_ends.at(row * kParts + p) - from;
        // A key of odd length before it leaves a text unaligned: copied as bytes.
        QString result(bytes / int(sizeof(QChar)), Qt::Uninitialized);
        std::memcpy(result.data(), m_bytes.constData() + from, size_t(bytes));
        return s3String(std::move(result));
    }
    void appendText(const s3String& text)
    {
        m_bytes.append(reinterpret_cast<const char*>(text.constData()), text.size() * int(sizeof(QChar)));
        m_ends.append(m_bytes.size());
    }

    QByteArray m_bytes;
    QVector<int> m_ends;
};
