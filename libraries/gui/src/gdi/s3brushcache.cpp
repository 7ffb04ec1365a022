/*
 * Keeps solid brushes in a table keyed by COLORREF and offers drawing helpers that work on a
 * caller's device context. Each cached brush carries a used mark: s3GetBrush() sets it, sweep()
 * clears it, and a brush found unmarked by the next sweep is deleted. Sweeps are started from
 * s3GetBrush() itself by a call counter, so apart from an explicit clean-up nothing is freed while
 * no brush is asked for. The text and parent-background helpers put back the context settings they
 * change.
 */
#include "gdi/s3brushcache.h"

#include "zapp/system.h"

#include <core/s3color.h>
#include <core/s3colorgradient.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QHash>

#include <string>

namespace {

// A cached brush; construction and destruction keep BrushHandles.
int BrushHandles = 0;
int CleanupIntervall = 1000;
int CleanupMinSize = 30;
int g_callCounter = 0;
int g_intervalCounter = 0;

class BrushData
{
public:
    explicit BrushData(COLORREF color) : m_handle(CreateSolidBrush(color)) { ++BrushHandles; }
    virtual ~BrushData()
    {
        if (m_handle)
            DeleteObject(m_handle);
        --BrushHandles;
    }
    BrushData(const BrushData&) = delete;
    BrushData& operator=(const BrushData&) = delete;

    HBRUSH m_handle;
    // Starting marked lets a new brush outlast the first sweep after its creation; it goes at the
    // second one if nobody asks for it in between.
    bool m_used = true;
};

// Empties the cache at program end.
struct s3GdiCleanup
{
    ~s3GdiCleanup() { s3GdiCleanupBrushes(); }
};

QHash<COLORREF, BrushData*>& brushCache()
{
    // The platform's object table is made first, so that it outlives the
    // cache and the clean-up at exit can still delete brushes.
    static const bool platformFirst = GetStockObject(NULL_BRUSH) != nullptr;
    static QHash<COLORREF, BrushData*> cache;
    // Made after the cache and therefore destroyed before it: its destructor still finds the table
    // and can delete the brushes.
    static s3GdiCleanup cleanup;
    Q_UNUSED(platformFirst);
    Q_UNUSED(cleanup);
    return cache;
}

s3String hex8(quintptr value)
{
    return s3String::hex(uint(value), 8, true);
}

// Removes unmarked entries and those without a handle, and clears the mark of the rest.
// s3GetBrush() marks its entry before it calls this, so the handle it is about to return survives.
void sweep()
{
    QHash<COLORREF, BrushData*>& cache = brushCache();
    for (auto it = cache.begin(); it != cache.end();) {
        BrushData* data = it.value();
        if (data && data->m_used && data->m_handle) {
            data->m_used = false;
            ++it;
            continue;
        }
        if (glob::testFlag(210))
            glob::traceLine(s3Literal("%1: s3GetBrush() delete %2").arg(s3String::number(g_callCounter), hex8(quintptr(data))));
        delete data;
        it = cache.erase(it);
    }
    if (glob::testFlag(210)) {
        glob::traceLine("---------------------------------------");
        glob::traceLine(s3Literal("CacheSize:    %1").arg(s3String::number(cache.size())));
        glob::traceLine(s3Literal("BrushHandles: %1").arg(s3String::number(BrushHandles)));
        glob::traceLine("---------------------------------------");
    }
}

} // namespace

HBRUSH s3GetBrush(const QColor& color)
{
    if (glob::testFlag(210))
        ++g_callCounter;
    if (!color.isValid())
        return nullptr;
    // The colour that changes nothing paints nothing.
    if (s3IsTransparentColor(color))
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    const COLORREF ref = s3ColorToColorRef(color);
    QHash<COLORREF, BrushData*>& cache = brushCache();
    HBRUSH handle = nullptr;
    auto it = cache.find(ref);
    if (it != cache.end() && it.value()) {
        it.value()->m_used = true;
        handle = it.value()->m_handle;
    }
    if (!handle) {
        // An entry whose brush could not be made earlier is dropped, so that creation is tried
        // afresh.
        if (it != cache.end()) {
            delete it.value();
            cache.erase(it);
        }
        auto* data = new BrushData(ref);
        if (glob::testFlag(210)) {
            if (glob::testFlag(199))
                glob::traceLine(s3Literal("%1: s3GetBrush(%2) new").arg(s3String::number(g_callCounter), hex8(ref)));
            else
                glob::traceLine(s3Literal("%1: s3GetBrush(%2), new %3")
                                    .arg(s3String::number(g_callCounter), hex8(ref), hex8(quintptr(data))));
        }
        cache.insert(ref, data);
        handle = data->m_handle;
    }
    // With an interval of 1000 the counter starts at 0 and the first check comes at call 1001. It
    // then restarts at 1, so later checks follow every 1000 calls. It restarts even if flag 213 or
    // a cache of 30 or fewer brushes prevents the sweep.
    if (++g_intervalCounter > CleanupIntervall) {
        if (!glob::testFlag(213) && cache.size() > CleanupMinSize)
            sweep();
        g_intervalCounter = 1;
    }
    if (glob::testFlag(210))
        glob::traceLine(s3Literal("%1: s3GetBrush(%2) %3")
                            .arg(s3String::number(g_callCounter), hex8(ref), s3String(handle ? "ok" : "error")));
    return handle;
}

// Handles given out from the cache are invalid afterwards, so callers must fetch theirs again. The
// table holds plain pointers, and clear() alone would not free the brushes.
void s3GdiCleanupBrushes()
{
    QHash<COLORREF, BrushData*>& cache = brushCache();
    for (BrushData* data : qAsConst(cache))
        delete data;
    cache.clear();
    BrushHandles = 0;
}

void s3ResetBrushCounters()
{
    g_callCounter = 0;
    g_intervalCounter = 0;
}

int s3BrushCacheSize()
{
    return brushCache().size();
}

int s3BrushHandleCount()
{
    return BrushHandles;
}

// Needs a moment when nobody holds a cached brush, because it empties the cache several times.
void s3GetBrushBenchmark()
{
    s3TestFlagSet& flags = *glob::testFlags();
    const bool had210 = flags.contains(210);
    flags.insert(210);
    const int savedIntervall = CleanupIntervall;
    const int savedMinSize = CleanupMinSize;
    CleanupIntervall = 20;
    CleanupMinSize = 50;
    g_callCounter = 0;
    g_intervalCounter = 0;
    s3GdiCleanupBrushes();
    // i % 10 brings back the values 0 to 9 every ten passes. Ten passes make 20 calls, the
    // interval set above, so these colours are marked again between two sweeps, while higher
    // values come up once and can be deleted.
    for (COLORREF i = 1; i <= 100; ++i) {
        s3GetBrush(s3ColorFromColorRef(i));
        s3GetBrush(s3ColorFromColorRef(i % 10));
    }
    glob::traceLine("---------------------------------------");
    glob::traceLine(s3Literal("CleanupIntervall: %1").arg(s3String::number(CleanupIntervall)));
    glob::traceLine(s3Literal("CleanupMinSize:   %1").arg(s3String::number(CleanupMinSize)));
    glob::traceLine(s3Literal("CacheSize:    %1").arg(s3String::number(brushCache().size())));
    glob::traceLine(s3Literal("BrushHandles: %1").arg(s3String::number(BrushHandles)));
    glob::traceLine("---------------------------------------");
    if (!flags.contains(199)) {
        // Tracing is switched off here so that its cost does not enter the timings.
        flags.remove(210);
        s3GdiCleanupBrushes();
        s3StopWatch cached;
        for (COLORREF i = 1; i <= 10000; ++i)
            s3GetBrush(s3ColorFromColorRef(i % 10));
        glob::traceLine(s3Literal("10000 s3GetBrush() Aufrufe mit 10 Farben. Dauer = %1 ms").arg(s3String::number(cached.elapsed())));

        flags.remove(210);
        s3GdiCleanupBrushes();
        s3StopWatch created;
        for (COLORREF i = 1; i <= 10000; ++i)
            if (HBRUSH brush = CreateSolidBrush(i))
                DeleteObject(brush);
        glob::traceLine(s3Literal("10000 CreateSolidBrush()/DeleteObject Aufrufe. Dauer = %1 ms")
                            .arg(s3String::number(created.elapsed())));
    }
    if (!had210)
        flags.remove(210);
    CleanupIntervall = savedIntervall;
    CleanupMinSize = savedMinSize;
}

HDC s3EraseBackgroundDC(const s3NativeMessage& msg)
{
    return msg.message == WM_ERASEBKGND ? reinterpret_cast<HDC>(msg.wParam) : nullptr;
}

// Shifts the context's origin so that the parent, painting in its own coordinates, hits the child.
// Without rect and with the child at (30, 40) in the parent, the origin moves by (-30, -40) and
// the parent's point (30, 40) lands on the child's (0, 0).
bool s3PaintParentBackground(HWND child, HDC hdc, const RECT* rect)
{
    if (!child || !hdc)
        return false;
    HWND parent = GetParent(child);
    if (!parent)
        return false;
    HRGN saved = nullptr;
    int hadClip = 0;
    POINT reference{0, 0};
    if (rect) {
        // GetClipRgn() fills an existing region, hence the dummy. It returns 1 for a clip, 0 for
        // none and -1 on error; on error the clip is not narrowed, as it could not be put back.
        saved = CreateRectRgn(0, 0, 1, 1);
        hadClip = GetClipRgn(hdc, saved);
        if (hadClip >= 0)
            IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
        reference = POINT{rect->left, rect->top};
    }
    MapWindowPoints(child, parent, &reference, 1);
    POINT oldOrigin{};
    OffsetViewportOrgEx(hdc, -reference.x, -reference.y, &oldOrigin);
    const bool painted = SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
    SetViewportOrgEx(hdc, oldOrigin.x, oldOrigin.y, nullptr);
    if (saved) {
        // Without an earlier clip a null region removes the narrowed one. SelectClipRgn() works on
        // a copy, so the saved region can be deleted after it.
        if (hadClip == 0)
            SelectClipRgn(hdc, nullptr);
        else if (hadClip == 1)
            SelectClipRgn(hdc, saved);
        DeleteObject(saved);
    }
    return painted;
}

bool s3DrawText(HDC hdc, const RECT& rect, const QString& text, const QColor& color, bool centre, bool transparent)
{
    return s3DrawTextTabbed(hdc, rect, text, color, centre, transparent, {});
}

bool s3DrawTextTabbed(HDC hdc, const RECT& rect, const QString& text, const QColor& color, bool centre,
                      bool transparent, const QVector<int>& tabs)
{
    if (text.isEmpty())
        return false;
    COLORREF oldColor = 0;
    int oldMode = 0;
    const bool coloured = color.isValid() && !s3IsTransparentColor(color);
    if (coloured)
        oldColor = SetTextColor(hdc, s3ColorToColorRef(color));
    if (transparent)
        oldMode = SetBkMode(hdc, TRANSPARENT);
    const std::wstring w = text.toStdWString();
    bool drawn;
    if (tabs.isEmpty()) {
        RECT r = rect;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXTERNALLEADING;
        if (centre)
            format |= DT_CENTER;
        drawn = DrawTextW(hdc, w.c_str(), int(w.size()), &r, format) != 0;
    } else {
        // TabbedTextOutW() cannot centre vertically, so the height of an M does it: a rect from 0
        // to 20 and a height of 14 give y = 3. Tab stops count from rect.left, and centre has no
        // effect here.
        SIZE m{};
        GetTextExtentPoint32W(hdc, L"M", 1, &m);
        const int y = (rect.top + rect.bottom - m.cy) / 2;
        drawn = TabbedTextOutW(hdc, rect.left, y, w.c_str(), int(w.size()), tabs.size(), tabs.constData(), rect.left) != 0;
    }
    if (coloured)
        SetTextColor(hdc, oldColor);
    if (transparent)
        SetBkMode(hdc, oldMode);
    return drawn;
}

bool s3FillGradientRect(HDC hdc, const RECT& rect, const QColor& from, const QColor& to, bool horizontal)
{
    if (!hdc || !from.isValid())
        return false;
    if (to.isValid() && to != from) {
        // GradientFill() takes 16-bit channels, so 255 becomes 65280.
        TRIVERTEX v[2] = {{rect.left, rect.top, COLOR16(from.red() << 8), COLOR16(from.green() << 8),
                           COLOR16(from.blue() << 8), 0},
                          {rect.right, rect.bottom, COLOR16(to.red() << 8), COLOR16(to.green() << 8),
                           COLOR16(to.blue() << 8), 0}};
        GRADIENT_RECT r{0, 1};
        return GradientFill(hdc, v, 2, &r, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V) != FALSE;
    }
    return FillRect(hdc, &rect, s3GetBrush(from)) != 0;
}

// Fills one strip per pair of neighbouring colours; positions are percentages of the rect. With 0,
// 50, 100 and a width of 200 the strips cover 0 to 99 and 100 to 199. A single colour gets one
// strip, whose missing second colour makes it a plain fill up to 100 percent.
bool s3DrawColorGradient(HDC hdc, const QRect& rect, const s3ColorGradient& gradient)
{
    const int n = gradient.colors().size();
    if (n <= 0)
        return false;
    auto position = [&](int i) { return i < n ? gradient.positions().at(i) : 100; };
    auto colour = [&](int i) { return i < n ? gradient.colors().at(i) : QColor(); };
    const bool horizontal = gradient.isHorizontal();
    bool filled = false;
    for (int i = 0; i < std::max(1, n - 1); ++i) {
        QRect part = rect;
        if (horizontal) {
            part.setLeft(rect.left() + position(i) * rect.width() / 100);
            part.setRight(rect.left() + position(i + 1) * rect.width() / 100 - 1);
        } else {
            part.setTop(rect.top() + position(i) * rect.height() / 100);
            part.setBottom(rect.top() + position(i + 1) * rect.height() / 100 - 1);
        }
        // Two equal positions give a strip without extent.
        if (!part.isValid())
            continue;
        const RECT r{part.left(), part.top(), part.left() + part.width(), part.top() + part.height()};
        // The call stands before || so that later strips are painted too after one has succeeded.
        filled = s3FillGradientRect(hdc, r, colour(i), colour(i + 1), horizontal) || filled;
    }
    return filled;
}
