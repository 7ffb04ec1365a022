/*
 * Keeps the contents of a table: column and row descriptors in display order, and cells in blocks
 * that are addressed by a row slot and a column slot. Moving a row or column reorders only the
 * descriptors; its slot number, and so its cells, stay put. Cell lists, bookmarks and colours sit
 * in side tables keyed by the same slots, so whatever frees a slot must clear them too. Writing a
 * text measures it first, then shares or stores it, and may end in a compaction of all texts.
 */
#include "cellstore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pvdt {

namespace {

// The units up to the NUL (at most maxLength) and whether all of them are
// Latin-1, in one pass: a table of a hundred thousand rows writes every cell.
int scanText(const char16_t* text, int maxLength, bool& latin1)
{
    int n = 0;
    // The units are ORed together, so the result stays below 0x100 only if each unit does. A null
    // text counts as empty and Latin-1.
    char16_t bits = 0;
    if (text)
        for (; n < maxLength && text[n]; ++n)
            bits |= text[n];
    latin1 = bits < 0x100;
    return n;
}

// The same for a text with room for maxLength units (a field of a row
// buffer), eight units at a time where it may read all of them.
int scanField(const char16_t* text, int maxLength, bool& latin1)
{
    int n = 0;
    bool wide = false;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i bits = zero;
    for (; n + 8 <= maxLength; n += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n));
        // Leaving before the OR keeps whatever lies behind the NUL from marking the text as wide.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) != 0)
            break; // the NUL lies in these eight: the units before it one by one
        bits = _mm_or_si128(bits, units);
    }
    // Shifting by eight leaves the high byte of each unit: 0x00E9 becomes 0, 0x20AC becomes 0x20,
    // and a single non-zero lane spoils the full mask.
    wide = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(bits, 8), zero)) != 0xFFFF;
#endif
    bool restLatin1 = true;
    // Takes the last units that do not fill eight, or the eight holding the NUL; without SSE2 it
    // scans the whole field.
    n += scanText(text + n, maxLength - n, restLatin1);
    latin1 = !wide && restLatin1;
    return n;
}

} // namespace

static_assert(std::is_trivially_copyable<Cell>::value, "cells are copied and zeroed as bytes");
static_assert(sizeof(Cell) == 8 && sizeof(Row) == 16, "cells and rows stay small");

CellStore::CellBlock CellStore::newCellBlock(size_t cells)
{
    // At least one cell is requested, since calloc may return null for a size of zero and that
    // would pass for a lack of memory.
    auto* block = static_cast<Cell*>(std::calloc(std::max<size_t>(1, cells), sizeof(Cell)));
    if (!block)
        throw std::bad_alloc();
    return CellBlock(block);
}

CellStore::CellStore()
{
    clearAll();
}

void CellStore::clearAll()
{
    m_columns.clear();
    m_stride = 0;
    clearRows();
    // Index 0 must be the set without any colour, because setOwnColours takes 0 to mean that a
    // cell has none of its own.
    m_colourTable.assign(1, DTCOLORS{DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR});
    m_colourIndex.clear();
    m_colourIndex.emplace(ColourKey{(std::uint64_t(DT_NOCOLOR) << 32) | DT_NOCOLOR, (std::uint64_t(DT_NOCOLOR) << 32) | DT_NOCOLOR}, 0);
}

// The new column gets the slot at the end of each row, wherever it is displayed. With three
// columns, inserting before 0 gives slot 3 and the display order 3, 0, 1, 2. The added cells are
// zero from the fresh block.
void CellStore::insertColumn(int before)
{
    // A new slot in every row: the cells move to a wider stride once.
    const std::uint32_t stride = m_stride + 1;
    const size_t perBlock = size_t(1) << kSlotShift;
    for (CellBlock& block : m_cells) {
        CellBlock wider = newCellBlock(perBlock * stride);
        for (size_t r = 0; r < perBlock; ++r)
            std::copy_n(block.get() + r * m_stride, m_stride, wider.get() + r * stride);
        block = std::move(wider);
    }
    Column column;
    column.slot = m_stride;
    m_stride = stride;
    before = std::clamp(before, 0, columnCount());
    m_columns.insert(m_columns.begin() + before, std::move(column));
}

void CellStore::moveColumn(int from, int before)
{
    if (from < 0 || from >= columnCount() || before < 0 || before > columnCount() || before == from || before == from + 1)
        return;
    Column moved = std::move(m_columns[size_t(from)]);
    m_columns.erase(m_columns.begin() + from);
    // The target was counted with the column still in place. Moving B in A B C D from 1 to before
    // 3 leaves A C D, so it goes in at 2: A C B D.
    if (before > from)
        --before;
    m_columns.insert(m_columns.begin() + before, std::move(moved));
}

void CellStore::setColumnType(int visual, int type)
{
    Column& c = column(visual);
    if (c.type == type)
        return;
    // Cells change their kind: a text's place is no value, and no value a place.
    for (const Row& r : m_rows) {
        Cell& cell = slotCell(r.slot, c.slot);
        if (c.checkBox()) {
            // Only the colour flag survives, as the colour entry in the side table stays as well.
            cell.place = 0;
            cell.word &= kColoured;
        } else {
            m_texts.release(cell);
        }
    }
    // Set after the loop, which needs the old type to tell values from texts.
    c.type = type;
    if (type == DTT_CHECKBOX)
        c.dataLength = 4;
}

// A freed slot is reused before a new one is opened. Its cells need no clearing here because
// freeRowSlot left them blank.
std::uint32_t CellStore::newRowSlot()
{
    if (!m_freeSlots.empty()) {
        const std::uint32_t slot = m_freeSlots.back();
        m_freeSlots.pop_back();
        return slot;
    }
    const std::uint32_t slot = m_slotsUsed++;
    // Slots are handed out one by one, so at most one block is missing.
    if ((slot >> kSlotShift) >= m_cells.size())
        m_cells.push_back(newCellBlock((size_t(1) << kSlotShift) * std::max<std::uint32_t>(1, m_stride)));
    return slot;
}

// Leaves the slot as if never used, since the next row to receive it would otherwise inherit
// texts, colours, lists or a bookmark. The caller still has to remove the Row itself.
void CellStore::freeRowSlot(Row& row)
{
    for (const Column& c : m_columns) {
        Cell& cell = slotCell(row.slot, c.slot);
        if (!c.checkBox())
            m_texts.release(cell);
        if (cell.word & kColoured)
            m_cellColours.erase((std::uint64_t(row.slot) << 32) | c.slot);
        // Comes after the release and the flag test, which both need the old contents.
        cell = Cell();
        if (!m_lists.empty())
            m_lists.erase((std::uint64_t(row.slot) << 32) | c.slot);
    }
    m_texts.release(row.label);
    if (row.label.word & kColoured)
        m_cellColours.erase((std::uint64_t(row.slot) << 32) | kLabelSlot);
    if (!m_bookmarks.empty())
        m_bookmarks.erase(row.slot);
    m_freeSlots.push_back(row.slot);
}

void CellStore::insertRows(int before, int count)
{
    if (count <= 0)
        return;
    before = std::clamp(before, 0, rowCount());
    const auto added = m_rows.insert(m_rows.begin() + before, size_t(count), Row());
    m_rowCount = int(m_rows.size());
    for (auto r = added; r != added + count; ++r)
        r->slot = newRowSlot();
}

void CellStore::deleteRows(int first, int count)
{
    first = std::clamp(first, 0, rowCount());
    // With 10 rows, deleting 5 from row 8 is cut to 2.
    count = std::clamp(count, 0, rowCount() - first);
    for (int i = first; i < first + count; ++i)
        freeRowSlot(m_rows[size_t(i)]);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    m_rowCount = int(m_rows.size());
    // Once no row is left, the blocks are dropped and slot numbers start at 0 again.
    if (m_rows.empty())
        clearRows();
}

void CellStore::moveRow(int from, int before)
{
    if (from < 0 || from >= rowCount() || before < 0 || before > rowCount() || before == from || before == from + 1)
        return;
    const Row moved = m_rows[size_t(from)];
    // Shifts the rows in between by one. From 1 to before 4, rows 2 and 3 move to 1 and 2, and the
    // moved row lands at 3.
    if (before > from)
        std::move(m_rows.begin() + from + 1, m_rows.begin() + before, m_rows.begin() + from);
    else
        std::move_backward(m_rows.begin() + before, m_rows.begin() + from, m_rows.begin() + from + 1);
    m_rows[size_t(before > from ? before - 1 : before)] = moved;
}

// Both indexes must be valid, as they are not checked.
void CellStore::swapRows(int a, int b)
{
    std::swap(m_rows[size_t(a)], m_rows[size_t(b)]);
}

// Columns and the colour table stay. The side tables must be emptied together with the slot
// counter, or new rows would meet old entries under the same numbers.
void CellStore::clearRows()
{
    m_rows.clear();
    m_rowCount = 0;
    m_cells.clear();
    m_slotsUsed = 0;
    m_freeSlots.clear();
    m_texts.clear();
    m_lists.clear();
    m_bookmarks.clear();
    m_cellColours.clear();
}

// Set room only if maxLength units can be read from text, because scanField may read beyond the
// NUL.
void CellStore::setText(int rowIndex, int visual, const char16_t* text, int maxLength, bool room)
{
    bool latin1 = true;
    const int limit = std::min(maxLength, DT_MAXCELLLEN);
    const int length = room && text ? scanField(text, limit, latin1) : scanText(text, limit, latin1);
    Column& c = column(visual);
    Cell& cell = slotCell(m_rows[size_t(rowIndex)].slot, c.slot);
    // Repeats are tried first; the callback gives the cell of the row above in the same column,
    // which row 0 does not have.
    const QStringView units(text, length);
    if (m_texts.shareRepeat(cell, c.repeats, rowIndex, units,
                            [&]() -> Cell& { return slotCell(m_rows[size_t(rowIndex - 1)].slot, c.slot); }))
        return;
    m_texts.assign(cell, units, latin1);
    if (m_texts.wantsCompaction())
        compactTexts();
}

void CellStore::setLabel(int rowIndex, const char16_t* text)
{
    bool latin1 = true;
    const int length = scanText(text, DT_MAXCELLLEN, latin1);
    m_texts.assign(row(rowIndex).label, QStringView(text, length), latin1);
    if (m_texts.wantsCompaction())
        compactTexts();
}

// Each holder of a text has to be passed to take, or it would keep a place in the old blocks.
// Check box cells are left out because their place is a value.
void CellStore::compactTexts()
{
    // The kept texts go into fresh blocks, in row order.
    m_texts.compact([this](auto&& take) {
        for (Row& r : m_rows) {
            take(r.label);
            for (const Column& c : m_columns)
                if (!c.checkBox())
                    take(slotCell(r.slot, c.slot));
        }
    });
}

LPARAM CellStore::bookmark(int rowIndex) const
{
    if (m_bookmarks.empty())
        return 0;
    auto it = m_bookmarks.find(row(rowIndex).slot);
    return it == m_bookmarks.end() ? 0 : it->second;
}

// Zero is not stored but erases the entry, matching what bookmark returns for a row without one.
void CellStore::setBookmark(int rowIndex, LPARAM bookmark)
{
    if (bookmark)
        m_bookmarks[row(rowIndex).slot] = bookmark;
    else
        m_bookmarks.erase(row(rowIndex).slot);
}

QString CellStore::cellList(int rowIndex, int visual) const
{
    if (m_lists.empty())
        return QString();
    auto it = m_lists.find((std::uint64_t(row(rowIndex).slot) << 32) | column(visual).slot);
    return it == m_lists.end() ? QString() : it->second;
}

void CellStore::setCellList(int rowIndex, int visual, const QString& list)
{
    // Row slot in the upper half, column slot in the lower: row slot 5 and column slot 2 give
    // 0x500000002. Colours use the same key, with kLabelSlot as the column for a row label.
    const std::uint64_t key = (std::uint64_t(row(rowIndex).slot) << 32) | column(visual).slot;
    if (list.isEmpty())
        m_lists.erase(key);
    else
        m_lists[key] = list;
}

std::uint32_t CellStore::ownColours(std::uint16_t word, std::uint64_t key) const
{
    // The flag spares uncoloured cells the lookup.
    if (!(word & kColoured))
        return 0;
    auto it = m_cellColours.find(key);
    return it == m_cellColours.end() ? 0 : it->second;
}

// Changes flag and entry together; an entry without its flag would not be found by ownColours.
void CellStore::setOwnColours(std::uint16_t& word, std::uint64_t key, std::uint32_t index)
{
    if (index) {
        m_cellColours[key] = index;
        word |= kColoured;
    } else if (word & kColoured) {
        m_cellColours.erase(key);
        word &= std::uint16_t(~kColoured);
    }
}

std::uint32_t CellStore::cellColours(int rowIndex, int visual) const
{
    return ownColours(cell(rowIndex, visual).word, (std::uint64_t(row(rowIndex).slot) << 32) | column(visual).slot);
}

void CellStore::setCellColours(int rowIndex, int visual, std::uint32_t index)
{
    setOwnColours(cell(rowIndex, visual).word, (std::uint64_t(row(rowIndex).slot) << 32) | column(visual).slot, index);
}

std::uint32_t CellStore::labelColours(int rowIndex) const
{
    const Row& r = row(rowIndex);
    return ownColours(r.label.word, (std::uint64_t(r.slot) << 32) | kLabelSlot);
}

void CellStore::setLabelColours(int rowIndex, std::uint32_t index)
{
    Row& r = row(rowIndex);
    setOwnColours(r.label.word, (std::uint64_t(r.slot) << 32) | kLabelSlot, index);
}

// Equal colour sets share one index, so cells store a number instead of four colours. A set of
// four DT_NOCOLOR yields 0, which removes a cell's own colours when set.
std::uint32_t CellStore::colourIndex(const DTCOLORS& c)
{
    const ColourKey key{(std::uint64_t(c.background) << 32) | c.text, (std::uint64_t(c.selBackground) << 32) | c.selText};
    auto it = m_colourIndex.find(key);
    if (it != m_colourIndex.end())
        return it->second;
    const auto index = std::uint32_t(m_colourTable.size());
    m_colourTable.push_back(c);
    m_colourIndex.emplace(key, index);
    return index;
}

size_t CellStore::bytes() const
{
    // An estimate: the side tables, the colour lookup and the list of free slots are not counted.
    return m_cells.size() * (size_t(1) << kSlotShift) * m_stride * sizeof(Cell) + m_rows.size() * sizeof(Row) + m_texts.bytes() + m_columns.capacity() * sizeof(Column) + m_colourTable.capacity() * sizeof(DTCOLORS);
}

} // namespace pvdt
