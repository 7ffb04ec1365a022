#pragma once

// The cell texts of the Qt-look table, kept compact: no string object per
// cell. Texts lie in blocks of bytes, one byte a character when all of a
// text's characters are Latin-1 and UTF-16 units otherwise; a cell keeps only
// its text's place and length word (s3TableTextRef, 8 bytes). The table copies
// what it is given, so the strings of a server's answer can be read into
// again. A text equal to the row above's may name the same place; both are
// then marked shared, and a shared place is never written over. The bytes no
// cell names any more are counted; once they are most of the store, the owner
// moves the texts that are named into fresh blocks (compact). Only the first
// block grows in place, so that a small table holds little; full blocks never
// move. A text longer than a block is kept as a string of its own.
#include <QString>
#include <QStringView>
#include <QTypeInfo>

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct s3TableTextRef
{
    std::uint32_t place = 0; // where the bytes begin; an index into the long texts for one
    std::uint32_t word = 0;  // the length word: units and flags (s3TableTextStore)
};
Q_DECLARE_TYPEINFO(s3TableTextRef, Q_PRIMITIVE_TYPE);

class s3TableTextStore
{
public:
    using Ref = s3TableTextRef;
    static constexpr std::uint32_t kWide = 0x80000000u;   // UTF-16 units, else Latin-1 bytes
    static constexpr std::uint32_t kShared = 0x40000000u; // another cell may name the same place
    static constexpr std::uint32_t kLong = 0x20000000u;   // a string of its own
    static constexpr std::uint32_t kUnits = 0x1FFFFFFFu;

    s3TableTextStore();
    ~s3TableTextStore();
    s3TableTextStore(const s3TableTextStore&) = delete;
    s3TableTextStore& operator=(const s3TableTextStore&) = delete;

    static int size(Ref ref) { return int(ref.word & kUnits); }
    static bool isEmpty(Ref ref) { return (ref.word & kUnits) == 0; }

    QString text(Ref ref) const;
    // The text in `out`, whose room is used again.
    void read(Ref ref, QString& out) const;
    // The text as a view: UTF-16 texts where they lie, Latin-1 ones read into
    // `scratch`. Valid until the store or `scratch` changes.
    QStringView view(Ref ref, QString& scratch) const;
    bool equals(Ref ref, QStringView text) const;
    bool contains(Ref ref, char16_t unit) const;

    // The cell holds `text` from now on; its old text is given up.
    void assign(Ref& cell, QStringView text);
    // The cell names the text of `above`, which equals it; false when that
    // text cannot be shared (an empty or long one): assign it then.
    bool share(Ref& cell, Ref& above);
    // The cell's text is given up; the cell is empty.
    void release(Ref& cell);
    // Every text is gone; the first block's room is kept.
    void clear();

    // Whether the texts no cell names make up most of the store.
    bool wantsCompaction() const { return m_garbage > kCompactAt && m_garbage > m_placed / 2; }
    // Moves the texts the cells name into fresh blocks; `forEachRef(f)` calls
    // f(Ref&) for every cell of the owner.
    template <class ForEachRef>
    void compact(ForEachRef forEachRef);

    // Bytes held: blocks and long texts.
    size_t bytes() const;

private:
    static constexpr std::uint32_t kBlockShift = 14; // 16 KiB a block
    static constexpr std::uint32_t kBlockBytes = 1u << kBlockShift;
    static constexpr std::uint32_t kFirstBytes = 256; // the first block's first size
    static constexpr size_t kCompactAt = 64 * 1024;

    struct Blocks
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        std::uint32_t firstSize = 0; // bytes of block 0 (it grows up to a full block)
        std::uint32_t end = 0;       // the next free place
    };

    const char* at(std::uint32_t place) const
    {
        return m_blocks.blocks[place >> kBlockShift].get() + (place & (kBlockBytes - 1));
    }
    char* at(std::uint32_t place) { return m_blocks.blocks[place >> kBlockShift].get() + (place & (kBlockBytes - 1)); }
    static size_t bytesOf(std::uint32_t word) { return size_t(word & kUnits) * ((word & kWide) ? 2u : 1u); }
    // The bytes a cell's text frees when it goes: none of a shared or long one.
    static size_t ownBytes(std::uint32_t word) { return (word & (kShared | kLong)) ? 0 : bytesOf(word); }
    // Room for `bytes` bytes (UTF-16 ones at an even place) in `blocks`.
    static std::uint32_t reserve(Blocks& blocks, size_t bytes, bool wide);
    void placeLong(Ref& cell, QStringView text);
    // Writes the text's bytes at `to`: narrowed when `latin1`.
    static void write(char* to, QStringView text, bool latin1);

    Blocks m_blocks;
    std::vector<QString> m_long;
    std::vector<std::uint32_t> m_freeLong;
    size_t m_placed = 0;  // bytes placed in blocks since the last compaction
    size_t m_garbage = 0; // of them, bytes no cell names
};

template <class ForEachRef>
void s3TableTextStore::compact(ForEachRef forEachRef)
{
    Blocks fresh;
    // A shared place is moved once; the cells that name it follow it, and
    // the first of them is marked shared again only when another follows.
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, Ref*>> moved;
    size_t placed = 0;
    forEachRef([&](Ref& cell) {
        if (isEmpty(cell) || (cell.word & kLong))
            return;
        const bool shared = (cell.word & kShared) != 0;
        if (shared) {
            const auto it = moved.find(cell.place);
            if (it != moved.end()) {
                cell.place = it->second.first;
                it->second.second->word |= kShared;
                return;
            }
        }
        const size_t n = bytesOf(cell.word);
        const std::uint32_t to = reserve(fresh, n, (cell.word & kWide) != 0);
        std::memcpy(fresh.blocks[to >> kBlockShift].get() + (to & (kBlockBytes - 1)), at(cell.place), n);
        placed += n;
        if (shared)
            moved.emplace(cell.place, std::make_pair(to, &cell));
        cell.place = to;
        cell.word &= ~kShared;
    });
    m_blocks = std::move(fresh);
    m_placed = placed;
    m_garbage = 0;
}
