/*
 * Classifies and compares single characters, and holds a process-wide switch for wide characters.
 * Width comes from a sorted table of blocks, and the control character test from a short list of
 * permitted codes. isWide does not consult the switch, so a caller that wants both has to ask for
 * both.
 */
#include <core/s3char.h>

#include <QString>

#include <atomic>
#include <iterator>

namespace {
std::atomic<bool> useWideChars{true};

// Both ends belong to the block.
struct Range
{
    ushort low;
    ushort high;
};

// East Asian wide and full-width blocks, ascending.
constexpr Range wideRanges[] = {
    {0x1100, 0x115F},
    {0x2329, 0x232A},
    {0x2E80, 0x2E99},
    {0x2E9B, 0x2EF3},
    {0x2F00, 0x2FD5},
    {0x2FF0, 0x2FFB},
    {0x3000, 0x303E},
    {0x3041, 0x3096},
    {0x3099, 0x30FF},
    {0x3105, 0x312D},
    {0x3131, 0x318E},
    {0x3190, 0x31BA},
    {0x31C0, 0x31E3},
    {0x31F0, 0x321E},
    {0x3220, 0x3247},
    {0x3250, 0x32FE},
    {0x3300, 0x4DBF},
    {0x4E00, 0xA48C},
    {0xA490, 0xA4C6},
    {0xA960, 0xA97C},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},
    {0xFE30, 0xFE52},
    {0xFE54, 0xFE66},
    {0xFE68, 0xFE6B},
    {0xFF01, 0xFF60},
    {0xFFE0, 0xFFE6},
};
// Adding or dropping a block means changing this count as well.
static_assert(std::size(wideRanges) == 28, "the wide blocks");

// The control characters that layout strings may hold.
const QString& allowedControls()
{
    static const QString controls = QString(QChar(9)) + QChar(10) + QChar(11) + QChar(13) + QChar(16) + QChar(19) + QChar(31);
    return controls;
}
} // namespace

// Negative, zero or positive like strcmp: 'a' against 'B' gives 97 - 66 = 31 case-sensitively, but
// 97 - 98 = -1 once both are folded.
int s3Char::compare(const s3Char& other, Qt::CaseSensitivity cs) const
{
    if (cs == Qt::CaseSensitive)
        return int(unicode()) - int(other.unicode());
    return int(toCaseFolded().unicode()) - int(other.toCaseFolded().unicode());
}

bool s3Char::isWordChar() const
{
    return isLetterOrNumber() || isMark() || *this == QLatin1Char('_');
}

bool s3Char::isForbiddenControl() const
{
    if (isPrint() || isNull())
        return false;
    const ushort code = unicode();
    // Code 24 is let through here without being in the allowed list; 127 and above are never
    // forbidden.
    return code < 32 && code != 24 && !allowedControls().contains(*this);
}

bool s3Char::isWide() const
{
    const ushort code = unicode();
    for (const Range& range : wideRanges) {
        // Relies on the ascending order: 0x2E9A lies above the block ending at 0x2E99 and below
        // the next low of 0x2E9B, so the search ends there.
        if (code < range.low)
            return false;
        if (code <= range.high)
            return true;
    }
    return false;
}

bool s3UseWideChars()
{
    return useWideChars.load(std::memory_order_relaxed);
}

void s3SetUseWideChars(bool on)
{
    useWideChars.store(on, std::memory_order_relaxed);
}
