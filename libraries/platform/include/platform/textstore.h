#pragma once

// The texts of a table of many cells, kept compactly: no string object per
// text. Texts lie in blocks of bytes, one byte a character when all of a
// text's characters are Latin-1 and UTF-16 units otherwise; the owner keeps
// for each text only a TextRef, its place and its length word. A text equal to
// the row above's may name the same place: both are then marked shared, and a
// shared place is never written over. The bytes no text names any more are
// counted; once they are most of the store, the owner has the texts it names
// moved into fresh blocks (compact). Only the first block grows in place, so
// that a small table holds little; full blocks never move, so a growing table
// copies nothing it holds already. A text too long for the length word is kept
// as a string of its own. Both table looks keep their cell texts here: the grid
// control beside each cell's style, the Qt look's model column by column.
#include <QString>
#include <QStringView>
#include <QTypeInfo>

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// A text's place in the store and its length word, with 16 bits beside them
// that are the owner's (the grid keeps a cell's style word there): 8 bytes.
// All zero bytes are the empty text.
struct TextRef
{
    std::uint32_t place = 0; // where the bytes begin; the index of a text of its own
    std::uint16_t word = 0;  // the length word: units and flags (TextStore)
    std::uint16_t style = 0; // the owner's
};
Q_DECLARE_TYPEINFO(TextRef, Q_PRIMITIVE_TYPE);

// Lists repeat a column's value from row to row (states, currencies), and a
// text kept once for both rows costs nothing more. A column whose values have
// not repeated for a while (numbers, names) is compared with the row above
// only every 16th row, until one repeats again.
class RepeatWatch
{
public:
    bool worthComparing(int row) const { return m_credit > 0 || (row & 15) == 0; }
    void repeated() { m_credit = kCredit; }
    void differed()
    {
        if (m_credit > 0)
            --m_credit;
    }

private:
    // Rows a column keeps comparing with the row above after its last repeat.
    static constexpr int kCredit = 32;
    int m_credit = kCredit;
};

class TextStore
{
public:
    // A length word: the text's units; kWide when they are kept as UTF-16;
    // kShared when another text may name the same place. kOwnerBit is the
    // owner's (the grid marks a text with a colour record of its own) and
    // stays as it is. Units of kUnits: a text as long or longer, kept as a
    // string of its own.
    static constexpr std::uint16_t kWide = 0x8000;
    static constexpr std::uint16_t kOwnerBit = 0x4000;
    static constexpr std::uint16_t kShared = 0x2000;
    static constexpr std::uint16_t kUnits = 0x1FFF;

    TextStore();
    ~TextStore();
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    static bool isEmpty(TextRef ref) { return (ref.word & kUnits) == 0; }
    int size(TextRef ref) const { return isLong(ref.word) ? m_long[ref.place].size() : int(ref.word & kUnits); }

    QString text(TextRef ref) const;
    // The text in `out`, whose room is used again.
    void read(TextRef ref, QString& out) const;
    // The text as a view: UTF-16 texts where they lie, Latin-1 ones read into
    // `scratch`. Valid until the store or `scratch` changes.
    QStringView view(TextRef ref, QString& scratch) const;
    // Copies at most `maxUnits` UTF-16 units of the text to the bytes at `out`,
    // which may lie at any place (a field of a row buffer after a field of odd
    // length); the units copied.
    int copy(TextRef ref, int maxUnits, void* out) const;
    bool equals(TextRef ref, QStringView text) const
    {
        const qsizetype n = ref.word & kUnits;
        if (Q_UNLIKELY(n == kUnits))
            return QStringView(m_long[ref.place]) == text;
        if (n != text.size())
            return false;
        if (n == 0)
            return true;
        if (ref.word & kWide)
            return std::memcmp(at(ref.place), text.utf16(), size_t(n) * sizeof(char16_t)) == 0;
        const char* bytes = at(ref.place);
        const char16_t* units = text.utf16();
        for (qsizetype i = 0; i < n; ++i)
            if (char16_t(static_cast<unsigned char>(bytes[i])) != units[i])
                return false;
        return true;
    }
    bool contains(TextRef ref, char16_t unit) const;

    // The text holds `text` from now on (`latin1`: all its units are); its old
    // text is given up, and its place used again where the new one fits and no
    // other text names it. `text` never lies in the store.
    void assign(TextRef& ref, QStringView text, bool latin1);
    void assign(TextRef& ref, QStringView text);
    // Keeps `text` in a cell of row `row` once with the text of the row above
    // where it repeats it, as `column` finds it worth comparing; `above()`
    // gives that text's reference, asked for only when it is compared. True
    // when it did; else nothing changed.
    template <class Above>
    bool shareRepeat(TextRef& ref, RepeatWatch& column, int row, QStringView text, Above above)
    {
        if (row == 0 || text.isEmpty() || !column.worthComparing(row))
            return false;
        TextRef& upper = above();
        if (equals(upper, text) && share(ref, upper)) {
            column.repeated();
            return true;
        }
        column.differed();
        return false;
    }
    // The text names the text of `above`, which equals it; false when that
    // text cannot be shared (an empty one, or a string of its own).
    bool share(TextRef& ref, TextRef& above);
    // The text is given up; the reference is the empty text.
    void release(TextRef& ref);
    // Every text is gone; the first block's room is kept.
    void clear();

    // Whether the texts no reference names make up most of the store.
    bool wantsCompaction() const { return m_garbage > kCompactAt && m_garbage > m_placed / 2; }
    // Moves the texts the owner names into fresh blocks; `forEachText(f)`
    // calls f(TextRef&) for every reference the owner holds.
    template <class ForEachText>
    void compact(ForEachText forEachText);

    // Bytes held: blocks and strings of their own.
    size_t bytes() const;

    // Whether every unit is Latin-1.
    static bool isLatin1(const char16_t* units, qsizetype n);

private:
    static constexpr std::uint32_t kBlockShift = 14; // 16 KiB a block
    static constexpr std::uint32_t kBlockBytes = 1u << kBlockShift;
    static constexpr std::uint32_t kFirstBytes = 256; // the first block's first size
    static constexpr size_t kCompactAt = 64 * 1024;
    static_assert(2 * (kUnits - 1) <= kBlockBytes, "a text of fewer units than kUnits fits a block as UTF-16");

    struct Blocks
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        std::uint32_t firstSize = 0; // bytes of block 0 (it grows up to a full block)
        std::uint32_t end = 0;       // the next free place
    };

    static bool isLong(std::uint16_t word) { return (word & kUnits) == kUnits; }
    const char* at(std::uint32_t place) const { return m_blocks.blocks[place >> kBlockShift].get() + (place & (kBlockBytes - 1)); }
    char* at(std::uint32_t place) { return m_blocks.blocks[place >> kBlockShift].get() + (place & (kBlockBytes - 1)); }
    static size_t bytesOf(std::uint16_t word) { return size_t(word & kUnits) * ((word & kWide) ? 2u : 1u); }
    // The bytes a text frees when it goes: none of a shared place, which
    // another text may still name (it is dropped at the next compaction), nor
    // of a string of its own.
    static size_t ownBytes(std::uint16_t word) { return (word & kShared) || isLong(word) ? 0 : bytesOf(word); }
    // Room for `bytes` bytes (UTF-16 ones at an even place, read where they lie)
    // in `blocks`, within one block.
    static std::uint32_t reserve(Blocks& blocks, size_t bytes, bool wide);
    void placeLong(TextRef& ref, QStringView text);

    Blocks m_blocks;
    std::vector<QString> m_long;
    std::vector<std::uint32_t> m_freeLong;
    size_t m_placed = 0;  // bytes placed in blocks since the last compaction
    size_t m_garbage = 0; // of them, bytes no text names
};

template <class ForEachText>
void TextStore::compact(ForEachText forEachText)
{
    Blocks fresh;
    // A shared place is moved once; the texts that name it follow it, and the
    // first of them is marked shared again only when another follows.
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, TextRef*>> moved;
    size_t placed = 0;
    forEachText([&](TextRef& ref) {
        if (isEmpty(ref) || isLong(ref.word))
            return;
        const bool shared = (ref.word & kShared) != 0;
        if (shared) {
            const auto it = moved.find(ref.place);
            if (it != moved.end()) {
                ref.place = it->second.first;
                it->second.second->word |= kShared;
                return;
            }
        }
        const size_t n = bytesOf(ref.word);
        const std::uint32_t to = reserve(fresh, n, (ref.word & kWide) != 0);
        std::memcpy(fresh.blocks[to >> kBlockShift].get() + (to & (kBlockBytes - 1)), at(ref.place), n);
        placed += n;
        if (shared)
            moved.emplace(ref.place, std::make_pair(to, &ref));
        ref.place = to;
        ref.word &= std::uint16_t(~kShared);
    });
    m_blocks = std::move(fresh);
    m_placed = placed;
    m_garbage = 0;
}
