/*
 * Packs the texts of many cells into a few large blocks, with one byte per unit when all units are
 * Latin-1 and two otherwise. A cell keeps only a Ref: a place, and a word with the length and the
 * flags that tell how to read it. Texts too large for a block live in m_long, and place is then an
 * index there. assign and share fill a Ref and release empties it; bytes given up in the blocks
 * are only counted as garbage and come back with clear.
 */
#include "widget/table/s3tabletextstore.h"

namespace {

// Whether every unit is Latin-1: one pass the compiler can widen.
bool isLatin1(const char16_t* units, qsizetype n)
{
    char16_t bits = 0;
    for (qsizetype i = 0; i < n; ++i)
        bits |= units[i];
    // The OR of all units reaches 0x100 exactly when at least one of them does.
    return bits < 0x100;
}

bool sameLatin1(const char* bytes, const char16_t* units, qsizetype n)
{
    // The cast keeps bytes from 0x80 up positive; a signed char would turn 0xE9 into a value that
    // matches no unit.
    for (qsizetype i = 0; i < n; ++i)
        if (char16_t(static_cast<unsigned char>(bytes[i])) != units[i])
            return false;
    return true;
}

void widen(const char* bytes, qsizetype n, QChar* out)
{
    char16_t* to = reinterpret_cast<char16_t*>(out);
    for (qsizetype i = 0; i < n; ++i)
        to[i] = static_cast<unsigned char>(bytes[i]);
}

} // namespace

s3TableTextStore::s3TableTextStore() = default;
s3TableTextStore::~s3TableTextStore() = default;

QString s3TableTextStore::text(Ref ref) const
{
    const int n = size(ref);
    if (n == 0)
        return QString();
    if (ref.word & kLong)
        return m_long[ref.place];
    if (ref.word & kWide)
        return QString(reinterpret_cast<const QChar*>(at(ref.place)), n);
    return QString::fromLatin1(at(ref.place), n);
}

void s3TableTextStore::read(Ref ref, QString& out) const
{
    const int n = size(ref);
    if (n == 0 || (ref.word & kLong)) {
        out = n == 0 ? QString() : m_long[ref.place];
        return;
    }
    // A string shared elsewhere is left to its holders.
    if (!out.isDetached())
        out = QString();
    out.resize(n);
    if (ref.word & kWide)
        std::memcpy(out.data(), at(ref.place), size_t(n) * sizeof(QChar));
    else
        widen(at(ref.place), n, out.data());
}

// Only Latin-1 text is unpacked into scratch; the other forms are viewed where they lie. The view
// therefore holds only until scratch or the store changes, as a growing first block moves its
// bytes.
QStringView s3TableTextStore::view(Ref ref, QString& scratch) const
{
    const int n = size(ref);
    if (n == 0)
        return QStringView();
    if (ref.word & kLong)
        return QStringView(m_long[ref.place]);
    if (ref.word & kWide)
        return QStringView(reinterpret_cast<const char16_t*>(at(ref.place)), n);
    read(ref, scratch);
    return QStringView(scratch);
}

bool s3TableTextStore::equals(Ref ref, QStringView text) const
{
    const qsizetype n = size(ref);
    if (n != text.size())
        return false;
    if (n == 0)
        return true;
    if (ref.word & kLong)
        return QStringView(m_long[ref.place]) == text;
    if (ref.word & kWide)
        return std::memcmp(at(ref.place), text.utf16(), size_t(n) * sizeof(char16_t)) == 0;
    return sameLatin1(at(ref.place), text.utf16(), n);
}

bool s3TableTextStore::contains(Ref ref, char16_t unit) const
{
    const int n = size(ref);
    if (n == 0)
        return false;
    if (ref.word & kLong)
        return m_long[ref.place].contains(QChar(unit));
    if (ref.word & kWide) {
        char16_t u = 0;
        for (int i = 0; i < n; ++i) {
            std::memcpy(&u, at(ref.place) + 2 * i, sizeof u);
            if (u == unit)
                return true;
        }
        return false;
    }
    // memchr looks at the low byte only, so without the range check a search for 0x141 would find
    // 0x41.
    return unit < 0x100 && std::memchr(at(ref.place), int(unit), size_t(n)) != nullptr;
}

// Hands out room for at most one full block; assign sends anything larger to placeLong. A place is
// the block's number shifted by kBlockShift plus the offset in the block.
std::uint32_t s3TableTextStore::reserve(Blocks& blocks, size_t bytes, bool wide)
{
    if (blocks.blocks.empty()) {
        blocks.firstSize = kFirstBytes;
        while (blocks.firstSize < bytes)
            blocks.firstSize *= 2;
        blocks.blocks.emplace_back(new char[blocks.firstSize]);
        blocks.end = 0;
    }
    // The free room is always at the end of the last block.
    const std::uint32_t last = std::uint32_t(blocks.blocks.size()) - 1;
    // Wide text needs an even place because it is read as char16_t in place: an end of 7 becomes
    // 8.
    std::uint32_t place = blocks.end + ((wide && (blocks.end & 1)) ? 1 : 0);
    const size_t offset = place - (last << kBlockShift);
    if (offset + bytes > kBlockBytes) {
        // A text never spans two blocks, so the rest of the old one stays unused.
        blocks.blocks.emplace_back(new char[kBlockBytes]);
        place = (last + 1) << kBlockShift;
    } else if (last == 0 && offset + bytes > blocks.firstSize) {
        // The first block grows until it is a full one; what it holds keeps its places.
        std::uint32_t size = blocks.firstSize;
        while (size < offset + bytes)
            size *= 2;
        std::unique_ptr<char[]> grown(new char[size]);
        // Only the first block exists here, so end is also the number of bytes in use.
        std::memcpy(grown.get(), blocks.blocks[0].get(), blocks.end);
        blocks.blocks[0] = std::move(grown);
        blocks.firstSize = size;
    }
    blocks.end = place + std::uint32_t(bytes);
    return place;
}

void s3TableTextStore::write(char* to, QStringView text, bool latin1)
{
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    if (!latin1) {
        std::memcpy(to, units, size_t(n) * sizeof(char16_t));
        return;
    }
    for (qsizetype i = 0; i < n; ++i)
        to[i] = char(units[i]);
}

// Takes a freed index before it lengthens m_long. The cell must have been released, as its old
// place is overwritten.
void s3TableTextStore::placeLong(Ref& cell, QStringView text)
{
    std::uint32_t index;
    if (!m_freeLong.empty()) {
        index = m_freeLong.back();
        m_freeLong.pop_back();
        m_long[index] = text.toString();
    } else {
        index = std::uint32_t(m_long.size());
        m_long.push_back(text.toString());
    }
    cell.place = index;
    cell.word = std::uint32_t(text.size()) | kLong;
}

// The text must not point into this store: reserve can move the first block before the text is
// written.
void s3TableTextStore::assign(Ref& cell, QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        release(cell);
        return;
    }
    const bool latin1 = isLatin1(text.utf16(), n);
    const size_t bytes = size_t(n) * (latin1 ? 1u : 2u);
    // Two limits apply: the bytes have to fit a block and the length has to fit the bits of the
    // word.
    if (bytes > kBlockBytes || size_t(n) > kUnits) {
        release(cell);
        placeLong(cell, text);
        return;
    }
    const std::uint32_t word = std::uint32_t(n) | (latin1 ? 0u : kWide);
    // The cell's own place takes a text of as many bytes or fewer.
    const size_t own = ownBytes(cell.word);
    if (own >= bytes && (latin1 || (cell.place & 1) == 0)) {
        write(at(cell.place), text, latin1);
        // The bytes left over are lost to the cell: abc over a text of 10 bytes adds 7 to the
        // garbage, and a later text of 5 needs a new place.
        m_garbage += own - bytes;
        cell.word = word;
        return;
    }
    release(cell);
    const std::uint32_t place = reserve(m_blocks, bytes, !latin1);
    write(at(place), text, latin1);
    m_placed += bytes;
    cell.place = place;
    cell.word = word;
}

bool s3TableTextStore::share(Ref& cell, Ref& above)
{
    if (isEmpty(above) || (above.word & kLong))
        return false;
    // A cell already at this place gives nothing up. For an empty or long cell an equal number
    // proves nothing, since a long one's place is an index into m_long.
    if (cell.place != above.place || isEmpty(cell) || (cell.word & kLong))
        release(cell);
    // Set before the copy, so that both cells carry the flag.
    above.word |= kShared;
    cell = above;
    return true;
}

void s3TableTextStore::release(Ref& cell)
{
    if (isEmpty(cell)) {
        cell = Ref();
        return;
    }
    if (cell.word & kLong) {
        // The slot is emptied but not removed, because the indexes in other cells must stay valid.
        m_long[cell.place] = QString();
        m_freeLong.push_back(cell.place);
    } else {
        m_garbage += ownBytes(cell.word);
    }
    cell = Ref();
}

// Refs still held by cells are not reset here and must not be used afterwards.
void s3TableTextStore::clear()
{
    // The first block stays for the next fill; the rest go.
    if (m_blocks.blocks.size() > 1)
        m_blocks.blocks.resize(1);
    m_blocks.end = 0;
    m_long.clear();
    m_freeLong.clear();
    m_placed = 0;
    m_garbage = 0;
}

size_t s3TableTextStore::bytes() const
{
    // Only the first block can be smaller than a full one.
    size_t total = m_blocks.blocks.empty() ? 0 : m_blocks.firstSize + (m_blocks.blocks.size() - 1) * size_t(kBlockBytes);
    for (const QString& text : m_long)
        total += size_t(text.capacity()) * sizeof(QChar);
    return total;
}
