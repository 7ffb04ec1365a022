#pragma once

// The objects behind the selection's result rows, kept packed: a search of a
// hundred thousand rows would otherwise keep three heap blocks a row. A row's
// two texts and its key lie one after another in blocks of bytes, a text as
// Latin-1 when all its characters are, else as UTF-16 units. Blocks and the
// rows' entries are allocated in fixed steps and never move: a growing list
// copies nothing it holds already and touches no memory twice.

#include <shared/dod.h>

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class dbObjektwahlResults
{
public:
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear() { *this = dbObjektwahlResults(); }

    void append(const DOD& object)
    {
        const s3String& ident = object.identNumberSearchWord();
        const s3String& reference = object.reference();
        const QByteArray key = object.dbKey();
        Entry e;
        e.ident = lengthWord(ident);
        e.reference = lengthWord(reference);
        e.key = std::uint32_t(key.size());
        char* at = room(bytesOf(e.ident) + bytesOf(e.reference) + e.key, &e);
        at = put(at, ident, e.ident);
        at = put(at, reference, e.reference);
        if (e.key > 0)
            std::memcpy(at, key.constData(), e.key);
        if ((m_size & kEntryMask) == 0)
            m_entries.emplace_back(new Entry[kEntriesPerBlock]);
        m_entries.back()[m_size & kEntryMask] = e;
        ++m_size;
    }

    DOD at(int row) const
    {
        const Entry& e = entry(row);
        const char* p = bytes(e);
        DOD object;
        object.setIdentNumberSearchWord(text(p, e.ident));
        p += bytesOf(e.ident);
        object.setReference(text(p, e.reference));
        p += bytesOf(e.reference);
        object.setDbKey(QByteArray(p, int(e.key)));
        return object;
    }
    QByteArray dbKey(int row) const
    {
        const Entry& e = entry(row);
        return QByteArray(bytes(e) + bytesOf(e.ident) + bytesOf(e.reference), int(e.key));
    }
    QByteArray lastDbKey() const { return isEmpty() ? QByteArray() : dbKey(size() - 1); }

    // The rows in the order given, a permutation of them.
    void reorder(const QVector<int>& order)
    {
        dbObjektwahlResults reordered;
        for (int row : order)
            reordered.append(at(row));
        *this = std::move(reordered);
    }

private:
    // A row's place and its parts' lengths: a text's units, kWide when they
    // are kept as UTF-16.
    struct Entry
    {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t ident = 0;
        std::uint32_t reference = 0;
        std::uint32_t key = 0;
    };
    static constexpr std::uint32_t kWide = 0x80000000u;
    static constexpr size_t kBlockBytes = 64 * 1024;
    static constexpr int kEntriesPerBlock = 4096;
    static constexpr int kEntryMask = kEntriesPerBlock - 1;

    static std::uint32_t lengthWord(const s3String& text)
    {
        const QChar* c = text.constData();
        for (int i = 0; i < text.size(); ++i)
            if (c[i].unicode() > 0xFF)
                return std::uint32_t(text.size()) | kWide;
        return std::uint32_t(text.size());
    }
    static size_t bytesOf(std::uint32_t word) { return (word & ~kWide) * ((word & kWide) ? 2u : 1u); }
    static char* put(char* at, const s3String& text, std::uint32_t word)
    {
        const QChar* c = text.constData();
        if (word & kWide) {
            std::memcpy(at, c, bytesOf(word));
        } else {
            for (int i = 0; i < text.size(); ++i)
                at[i] = char(c[i].unicode());
        }
        return at + bytesOf(word);
    }
    static s3String text(const char* p, std::uint32_t word)
    {
        const int units = int(word & ~kWide);
        if (word & kWide) {
            // A key of odd length before it leaves a text unaligned: copied as bytes.
            QString result(units, Qt::Uninitialized);
            std::memcpy(result.data(), p, bytesOf(word));
            return s3String(std::move(result));
        }
        return s3String(QString::fromLatin1(p, units));
    }
    // Room for `need` bytes of one row, in the last block or a new one (a
    // row longer than a block gets a block of its own).
    char* room(size_t need, Entry* e)
    {
        if (m_blocks.empty() || m_used + need > kBlockBytes) {
            m_blocks.emplace_back(new char[need > kBlockBytes ? need : kBlockBytes]);
            m_used = 0;
        }
        e->block = std::uint32_t(m_blocks.size() - 1);
        e->offset = std::uint32_t(m_used);
        m_used += need;
        return m_blocks.back().get() + e->offset;
    }
    const Entry& entry(int row) const { return m_entries[size_t(row) / kEntriesPerBlock][row & kEntryMask]; }
    const char* bytes(const Entry& e) const { return m_blocks[e.block].get() + e.offset; }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0; // bytes of the last block in use
    std::vector<std::unique_ptr<Entry[]>> m_entries;
    int m_size = 0;
};
