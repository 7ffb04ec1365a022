#pragma once

// What a grid holds, kept compact for large tables: no object per cell. The
// cells of all rows lie in blocks of row slots, a row's cells at its slot (a
// row keeps its slot while rows are inserted, moved and deleted around it);
// texts lie in the text store (one byte a character where Latin-1 will do, a
// text equal to the row above's once), a cell naming its text's place and
// length beside its style; colour records are kept once and named by number,
// a cell's (rarely set) in a table beside the cells. A cell costs 8 bytes and
// its text's bytes. Blocks never move, nor do the rows' entries: a growing
// table copies nothing it holds already.
#include <platform/datatable.h>
#include <platform/textstore.h>

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pvdt {

// A cell's or a label's text has a colour record of its own.
constexpr std::uint16_t kColoured = TextStore::kOwnerBit;
static_assert(DT_MAXCELLLEN < TextStore::kUnits, "a cell's longest text lies in the store's blocks");

// A cell: its text (the place a check box's value) and its style word. A new
// cell is all zero bytes (blocks of them come zeroed from the allocator), so
// its style word is 0: protected until its owner opens it.
using Cell = TextRef;

struct Column
{
    std::uint32_t slot = 0; // where its cells lie in each row
    int type = DTT_TEXT;
    int dataLength = 0; // bytes of a cell in a row buffer
    QString heading;
    int width = 80;
    DWORD style = 0;
    std::uint32_t colours = 0;
    std::uint32_t headingColours = 0;
    std::uint16_t headingStyle = 0;
    RepeatWatch repeats;
    bool checkBox() const { return type == DTT_CHECKBOX; }
    // The most UTF-16 units a text cell holds.
    int maxChars() const { return dataLength > 2 ? (dataLength - 2) / 2 : 0; }
};

struct Row
{
    std::uint32_t slot = 0;
    TextRef label; // and the label's style
    std::uint32_t colours = 0;
    // A row's bookmark (rare: only rows the table keeps a record for) lies
    // in the store beside the rows, named by the row's slot.
};

class CellStore
{
public:
    CellStore();

    // Columns in visual order.
    int columnCount() const { return int(m_columns.size()); }
    Column& column(int visual) { return m_columns[size_t(visual)]; }
    const Column& column(int visual) const { return m_columns[size_t(visual)]; }
    // A new text column before `before` (the column count: last).
    void insertColumn(int before);
    // The column at `from` stands before the one that was at `before` (the
    // column count: last).
    void moveColumn(int from, int before);
    void setColumnType(int visual, int type);

    // Rows from the top.
    // Kept beside the deque: its size is asked on every cell message.
    int rowCount() const { return m_rowCount; }
    Row& row(int index) { return m_rows[size_t(index)]; }
    const Row& row(int index) const { return m_rows[size_t(index)]; }
    // `count` empty rows before `before` (the row count: last).
    void insertRows(int before, int count);
    void deleteRows(int first, int count);
    void moveRow(int from, int before);
    void swapRows(int a, int b);
    void clearRows();
    void clearAll();

    Cell& cell(int row, int visual) { return slotCell(m_rows[size_t(row)].slot, m_columns[size_t(visual)].slot); }
    const Cell& cell(int row, int visual) const
    {
        return const_cast<CellStore*>(this)->slotCell(m_rows[size_t(row)].slot, m_columns[size_t(visual)].slot);
    }
    QString text(const Cell& cell) const { return m_texts.text(cell); }
    QString label(const Row& row) const { return m_texts.text(row.label); }
    // Copies at most `maxUnits` UTF-16 units of a cell's text to the bytes at
    // `out`, which may lie at any place (a field of a row buffer after a field of
    // odd length); the units copied.
    int copyText(const Cell& cell, int maxUnits, void* out) const { return m_texts.copy(cell, maxUnits, out); }
    int copyLabel(const Row& row, int maxUnits, void* out) const { return m_texts.copy(row.label, maxUnits, out); }
    // Writes a text, cut to `maxLength` units; `room`: the text has room for
    // all of them (a row buffer's field), NUL or not.
    void setText(int row, int visual, const char16_t* text, int maxLength, bool room = false);
    void setLabel(int row, const char16_t* text);
    std::int32_t value(int row, int visual) const { return std::int32_t(cell(row, visual).place); }
    void setValue(int row, int visual, std::int32_t value) { cell(row, visual).place = std::uint32_t(value); }

    // A data cell's own colour record (0: none).
    std::uint32_t cellColours(int row, int visual) const;
    void setCellColours(int row, int visual, std::uint32_t index);
    // A row label's own colour record (0: none).
    std::uint32_t labelColours(int row) const;
    void setLabelColours(int row, std::uint32_t index);

    // A row's bookmark (0: none).
    LPARAM bookmark(int row) const;
    void setBookmark(int row, LPARAM bookmark);

    // A data cell's list of choices (rare: kept apart from the cells).
    QString cellList(int row, int visual) const;
    void setCellList(int row, int visual, const QString& list);

    // Colour records: 0 is the record without colours.
    // A copy: a paint that lets the table set a new colour meanwhile must not
    // hold a reference into the table as it grows.
    DTCOLORS colours(std::uint32_t index) const { return m_colourTable[index]; }
    std::uint32_t colourIndex(const DTCOLORS& colours);

    // Memory the store holds, in bytes (the arrays' capacities).
    size_t bytes() const;

private:
    // Row slots per cell block: 256, so that the last, part-filled block of a
    // large table holds little room it does not use.
    static constexpr std::uint32_t kSlotShift = 8;
    Cell& slotCell(std::uint32_t rowSlot, std::uint32_t columnSlot)
    {
        return m_cells[rowSlot >> kSlotShift][size_t(rowSlot & ((1u << kSlotShift) - 1)) * m_stride + columnSlot];
    }
    std::uint32_t newRowSlot();
    void freeRowSlot(Row& row);
    void compactTexts();

    struct ColourKey
    {
        std::uint64_t a;
        std::uint64_t b;
        bool operator==(const ColourKey& o) const { return a == o.a && b == o.b; }
    };
    struct ColourKeyHash
    {
        size_t operator()(const ColourKey& k) const { return size_t(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
    };

    std::vector<Column> m_columns;
    // A deque: rows appended in batches to a list of a hundred thousand
    // never move the rows before them to a larger array.
    std::deque<Row> m_rows;
    int m_rowCount = 0;
    struct FreeCells
    {
        void operator()(Cell* cells) const { std::free(cells); }
    };
    using CellBlock = std::unique_ptr<Cell[], FreeCells>;
    // A block of new cells: zeroed memory is what a new cell is, and fresh
    // pages come zeroed without a pass over them.
    static CellBlock newCellBlock(size_t cells);
    std::vector<CellBlock> m_cells; // blocks of row slots
    std::uint32_t m_stride = 0;     // cells per row slot
    std::uint32_t m_slotsUsed = 0;  // row slots handed out
    std::vector<std::uint32_t> m_freeSlots;
    TextStore m_texts;
    std::vector<DTCOLORS> m_colourTable;
    std::unordered_map<ColourKey, std::uint32_t, ColourKeyHash> m_colourIndex;
    std::unordered_map<std::uint64_t, QString> m_lists;    // (row slot, column slot)
    std::unordered_map<std::uint32_t, LPARAM> m_bookmarks; // row slot
    // (row slot, column slot, or kLabelSlot for the row's label)
    static constexpr std::uint32_t kLabelSlot = 0xFFFFFFFF;
    std::uint32_t ownColours(std::uint16_t word, std::uint64_t key) const;
    void setOwnColours(std::uint16_t& word, std::uint64_t key, std::uint32_t index);
    std::unordered_map<std::uint64_t, std::uint32_t> m_cellColours;
};

} // namespace pvdt
