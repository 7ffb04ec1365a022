/*
 * Keeps many short texts in shared byte blocks, one byte a unit for Latin-1 and two otherwise, and
 * texts of kUnits units or more as separate strings in m_long. The caller holds an 8-byte
 * reference whose word carries the length and flags, and whose place is a block position or an
 * index into m_long. Storing overwrites the reference's own bytes where they suffice, else takes
 * fresh ones from the end of the last block. Bytes given up are only counted in m_garbage; clear()
 * makes block room usable again.
 */
#include <platform/textstore.h>

#include <algorithm>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Latin-1 units to bytes.
void narrow(const char16_t* units, qsizetype n, char* to)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units a round, the rest singly: 11 units take one round and three single steps. The
    // pack clamps where the cast below truncates, so both agree only for units below 0x100.
    for (; i + 8 <= n; i += 8) {
        const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(wide, wide));
    }
#endif
    for (; i < n; ++i)
        to[i] = char(units[i]);
}

// Latin-1 bytes to units at `to`, which need not be aligned for char16_t.
void widen(const char* bytes, qsizetype n, char* to)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), _mm_unpacklo_epi8(eight, zero));
    }
#endif
    for (; i < n; ++i) {
        // Through unsigned char, since a signed char would turn byte 0xE9 into 0xFFE9 instead of
        // 0x00E9.
        const char16_t unit = static_cast<unsigned char>(bytes[i]);
        std::memcpy(to + 2 * i, &unit, sizeof unit);
    }
}

} // namespace

static_assert(sizeof(TextRef) == 8 && std::is_trivially_copyable<TextRef>::value, "a reference is 8 bytes, copied as bytes");

TextStore::TextStore() = default;
TextStore::~TextStore() = default;

bool TextStore::isLatin1(const char16_t* units, qsizetype n)
{
    // One pass the compiler can widen; a cell's text is short.
    char16_t bits = 0;
    for (qsizetype i = 0; i < n; ++i)
        bits |= units[i];
    // A high bit set in one unit survives the OR: 0x41 | 0x20AC is 0x20ED, so the text is wide. An
    // empty text counts as Latin-1.
    return bits < 0x100;
}

QString TextStore::text(TextRef ref) const
{
    const int n = int(ref.word & kUnits);
    if (n == 0)
        return QString();
    if (isLong(ref.word))
        return m_long[ref.place];
    if (ref.word & kWide)
        return QString(reinterpret_cast<const QChar*>(at(ref.place)), n);
    return QString::fromLatin1(at(ref.place), n);
}

void TextStore::read(TextRef ref, QString& out) const
{
    const int n = int(ref.word & kUnits);
    if (n == 0 || isLong(ref.word)) {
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
        widen(at(ref.place), n, reinterpret_cast<char*>(out.data()));
}

// The view borrows its units: from the store for a long or wide text, from `scratch` for Latin-1.
// A later assign can move or overwrite them, so use the view before the store or `scratch`
// changes.
QStringView TextStore::view(TextRef ref, QString& scratch) const
{
    const int n = int(ref.word & kUnits);
    if (n == 0)
        return QStringView();
    if (isLong(ref.word))
        return QStringView(m_long[ref.place]);
    if (ref.word & kWide)
        return QStringView(reinterpret_cast<const char16_t*>(at(ref.place)), n);
    read(ref, scratch);
    return QStringView(scratch);
}

// Returns the units written, without a terminator: 5 for a 12-unit text with maxUnits 5, and 0 for
// a negative maxUnits.
int TextStore::copy(TextRef ref, int maxUnits, void* out) const
{
    if (Q_UNLIKELY(isLong(ref.word))) {
        const QString& text = m_long[ref.place];
        const int n = std::max(0, std::min(text.size(), maxUnits));
        std::memcpy(out, text.utf16(), size_t(n) * sizeof(char16_t));
        return n;
    }
    const int n = std::min(int(ref.word & kUnits), maxUnits);
    if (n <= 0)
        return 0;
    auto* to = static_cast<char*>(out);
    if (ref.word & kWide) {
        std::memcpy(to, at(ref.place), size_t(n) * sizeof(char16_t));
    } else {
        widen(at(ref.place), n, to);
    }
    return n;
}

bool TextStore::contains(TextRef ref, char16_t unit) const
{
    const int n = int(ref.word & kUnits);
    if (n == 0)
        return false;
    if (isLong(ref.word))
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
    // memchr compares a single byte, so without the range test a search for 0x0141 would find
    // 0x41, an "A".
    return unit < 0x100 && std::memchr(at(ref.place), int(unit), size_t(n)) != nullptr;
}

// Returns a place with the block's number above kBlockShift and the offset below it. It may move
// the first block, so pointers into that block must be fetched again afterwards.
std::uint32_t TextStore::reserve(Blocks& blocks, size_t bytes, bool wide)
{
    if (blocks.blocks.empty()) {
        blocks.firstSize = kFirstBytes;
        while (blocks.firstSize < bytes)
            blocks.firstSize *= 2;
        blocks.blocks.emplace_back(new char[blocks.firstSize]); // written before it is read
        blocks.end = 0;
    }
    // The free room is always at the end of the last block.
    const std::uint32_t last = std::uint32_t(blocks.blocks.size()) - 1;
    // Wide text starts on an even place so that it can be viewed as char16_t: with the end at 7 it
    // goes to 8, and byte 7 stays unused.
    std::uint32_t place = blocks.end + ((wide && (blocks.end & 1)) ? 1 : 0);
    const size_t offset = place - (last << kBlockShift);
    if (offset + bytes > kBlockBytes) {
        // A text lies within one block: one that does not fit in the rest of
        // the last block starts the next.
        blocks.blocks.emplace_back(new char[kBlockBytes]);
        place = (last + 1) << kBlockShift;
    } else if (last == 0 && offset + bytes > blocks.firstSize) {
        // The first block grows until it is a full one; what it holds keeps its places.
        std::uint32_t size = blocks.firstSize;
        // With a block of 1024 bytes, offset 1000 and 100 more bytes, the size doubles once to
        // 2048.
        while (size < offset + bytes)
            size *= 2;
        std::unique_ptr<char[]> grown(new char[size]);
        std::memcpy(grown.get(), blocks.blocks[0].get(), blocks.end);
        blocks.blocks[0] = std::move(grown);
        blocks.firstSize = size;
    }
    blocks.end = place + std::uint32_t(bytes);
    return place;
}

// The reference must have been released before, as its old place is overwritten without being
// counted or freed.
void TextStore::placeLong(TextRef& ref, QStringView text)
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
    ref.place = index;
    ref.word = std::uint16_t(kUnits | (ref.word & kOwnerBit));
}

void TextStore::assign(TextRef& ref, QStringView text)
{
    assign(ref, text, isLatin1(text.utf16(), text.size()));
}

// `latin1` must be true only if every unit is below 0x100, else narrow() loses the high bytes.
void TextStore::assign(TextRef& ref, QStringView text, bool latin1)
{
    const qsizetype n = text.size();
    if (n == 0) {
        release(ref);
        return;
    }
    if (n >= kUnits) {
        release(ref);
        placeLong(ref, text);
        return;
    }
    const size_t bytes = size_t(n) * (latin1 ? 1u : 2u);
    const auto word = std::uint16_t(std::uint16_t(n) | (latin1 ? 0 : kWide) | (ref.word & kOwnerBit));
    // The text's own place takes a text of as many bytes or fewer.
    const size_t own = ownBytes(ref.word);
    char* to = nullptr;
    // Four wide units need 8 bytes, so they fit over ten Latin-1 letters at an even place; the 2
    // bytes left over become garbage because the new length no longer covers them.
    if (own >= bytes && (latin1 || (ref.place & 1) == 0)) {
        to = at(ref.place);
        m_garbage += own - bytes;
    } else {
        if (Q_UNLIKELY(isLong(ref.word)))
            release(ref);
        else
            m_garbage += own;
        ref.place = reserve(m_blocks, bytes, !latin1);
        // Looked up only after reserve(), which may have replaced the first block.
        to = at(ref.place);
        m_placed += bytes;
    }
    ref.word = word;
    if (latin1)
        narrow(text.utf16(), n, to);
    else
        std::memcpy(to, text.utf16(), bytes);
}

// Returns false and leaves both references alone when `above` is empty or long. Otherwise both
// carry kShared, while each keeps its own kOwnerBit.
bool TextStore::share(TextRef& ref, TextRef& above)
{
    if (isEmpty(above) || isLong(above.word))
        return false;
    // An equal place means the same text already, so nothing is given up. A long reference is
    // released even then, because its place is an index into m_long that merely happens to be the
    // same number.
    if (!isEmpty(ref) && (ref.place != above.place || isLong(ref.word)))
        release(ref);
    above.word |= kShared;
    ref.place = above.place;
    ref.word = std::uint16_t((above.word & ~kOwnerBit) | (ref.word & kOwnerBit));
    return true;
}

void TextStore::release(TextRef& ref)
{
    if (isEmpty(ref)) {
        ref.place = 0;
        return;
    }
    if (isLong(ref.word)) {
        // The slot is emptied but not erased, so the indexes held by other long references stay
        // right; placeLong() takes it again.
        m_long[ref.place] = QString();
        m_freeLong.push_back(ref.place);
    } else {
        m_garbage += ownBytes(ref.word);
    }
    ref.place = 0;
    ref.word &= kOwnerBit;
}

// References handed out earlier must not be used afterwards: places count from 0 again, so they
// would come to name other texts.
void TextStore::clear()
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

size_t TextStore::bytes() const
{
    // Only the first block has a varying size: three blocks count firstSize plus twice
    // kBlockBytes. Garbage and unused room are included.
    size_t total = m_blocks.blocks.empty() ? 0 : m_blocks.firstSize + (m_blocks.blocks.size() - 1) * size_t(kBlockBytes);
    for (const QString& text : m_long)
        total += size_t(text.capacity()) * sizeof(QChar);
    return total;
}
