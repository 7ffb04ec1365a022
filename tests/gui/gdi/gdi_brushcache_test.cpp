// The brush cache and the GDI drawing helpers of native painting, checked on
// the stand-in's memory contexts and windows.
#include "gdi/s3brushcache.h"
#include "zapp/system.h"

#include <core/s3color.h>
#include <core/s3colorgradient.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Sets a test flag for the length of a scope, so that a failing ASSERT, which leaves the test
// early, still clears it. It doesn't remember an earlier state: a flag that was already set is off
// afterwards too.
struct FlagScope
{
    int number;
    explicit FlagScope(int n) : number(n) { glob::testFlags()->insert(n); }
    ~FlagScope() { glob::testFlags()->remove(number); }
};

class BrushCacheTest : public ::testing::Test
{
protected:
    // The cache and its call count belong to the process, not to the fixture. The tests below rely
    // on exact call numbers, so each must begin with no brushes and a fresh count.
    void SetUp() override
    {
        s3GdiCleanupBrushes();
        s3ResetBrushCounters();
    }
    void TearDown() override { s3GdiCleanupBrushes(); }
    // Gives a different colour for each i below 65536, for example i = 300 gives (44, 1, 7). The
    // constant blue part of 7 keeps these colours apart from pure ones such as Qt::red.
    static QColor nth(int i) { return QColor(i & 0xFF, (i >> 8) & 0xFF, 7); }
};

// A 32-bit memory context of the given size, white.
struct Canvas
{
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(nullptr, w, h);
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Canvas()
    {
        // A bitmap can't be deleted while it is selected into a context, so the old one goes back
        // in first and the test's own bitmap is deleted last. A Canvas must not be copied, as both
        // copies would release the same handles.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

} // namespace

TEST_F(BrushCacheTest, OneBrushPerColourAndInvalidColoursAreNotCounted)
{
    EXPECT_EQ(s3GetBrush(QColor()), nullptr);
    HBRUSH red = s3GetBrush(Qt::red);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(s3GetBrush(QColor(255, 0, 0)), red);
    EXPECT_EQ(s3BrushHandleCount(), 1);
    EXPECT_EQ(s3BrushCacheSize(), 1);

    // 1000 invalid colours in between do not bring the sweep point forward.
    for (int i = 0; i < 31; ++i)
        s3GetBrush(nth(i));
    // Only 33 valid calls have been made so far, two for red and 31 for the loop above. Were these
    // 2000 counted as well, the total would pass the sweep points at 1001 and 2001. All 32
    // brushes, red and the 31 others, must still be there.
    for (int i = 0; i < 2000; ++i)
        s3GetBrush(QColor());
    EXPECT_EQ(s3BrushCacheSize(), 32);
}

// The colour that changes nothing reaches a device context as nothing, not
// as black: its brush paints nothing and its text keeps the context's colour.
TEST_F(BrushCacheTest, TheTransparentColourPaintsNothing)
{
    Canvas canvas(60, 20);
    const RECT all{0, 0, 60, 20};
    FillRect(canvas.dc, &all, s3GetBrush(s3TransparentColor()));
    EXPECT_EQ(canvas.at(10, 10), RGB(255, 255, 255)) << "the white stays";
    // The brush for the transparent colour is handed out without taking a place in the cache.
    EXPECT_EQ(s3BrushCacheSize(), 0);
    SetTextColor(canvas.dc, RGB(0, 0, 200));
    ASSERT_TRUE(s3DrawText(canvas.dc, all, "MMMM", s3TransparentColor(), false, true));
    bool blue = false, black = false;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 20; ++y) {
            // Smoothed glyph edges mix the text colour with white. Blue text of 200 on white never
            // falls below 200 in its blue part, so a pixel dark in all three parts can only come
            // from black text.
            const COLORREF c = canvas.at(x, y);
            blue = blue || (GetBValue(c) > 150 && GetRValue(c) < 80);
            black = black || (GetBValue(c) < 60 && GetRValue(c) < 60 && GetGValue(c) < 60);
        }
    EXPECT_TRUE(blue) << "the text in the context's own colour";
    EXPECT_FALSE(black);
}

// A sweep deletes the brushes that were not asked for since the sweep before, and it comes every
// 1000 valid calls if more than 30 brushes are cached. A brush therefore survives the first sweep
// after its last use and goes at the second.
TEST_F(BrushCacheTest, SweepsKeepBrushesForOneRoundAndHonourSizeAndFlag213)
{
    struct Case
    {
        const char* what;
        int colours;
        bool suppress;
        int afterFirst;
        int afterSecond;
    };
    const Case cases[] = {
        {"31 colours: kept once, then the 30 unused go", 31, false, 31, 1},
        {"30 colours: never swept", 30, false, 30, 30},
        {"flag 213: nothing deleted", 31, true, 31, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3GdiCleanupBrushes();
        s3ResetBrushCounters();
        // The pointer makes the flag optional per row. It is destroyed at the end of the loop
        // body, so the flag never reaches the next row.
        std::unique_ptr<FlagScope> suppress(c.suppress ? new FlagScope(213) : nullptr);
        for (int i = 0; i < c.colours; ++i)
            s3GetBrush(nth(i));
        // Up to call 1001, the first sweep point: only colour 0 is asked for.
        for (int call = c.colours; call < 1001; ++call)
            s3GetBrush(nth(0));
        EXPECT_EQ(s3BrushCacheSize(), c.afterFirst);
        // Brings the total to 2001, the second sweep point. With 31 colours, the 30 that were not
        // used since call 1001 are deleted and colour 0 stays.
        for (int call = 0; call < 1000; ++call)
            s3GetBrush(nth(0));
        EXPECT_EQ(s3BrushCacheSize(), c.afterSecond);
        // Equal numbers show that a swept brush's handle is released too, not just its cache
        // entry.
        EXPECT_EQ(s3BrushHandleCount(), c.afterSecond);
    }
}

TEST_F(BrushCacheTest, TheSelfTestTracesItsCountsAndRestoresTheFlags)
{
    // Being static, the list can be filled by a lambda that captures nothing. It also outlives the
    // test body, hence the clear() for a repeated run.
    static QStringList lines;
    lines.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& t, bool) { lines << t; });
    {
        FlagScope quick(199);
        s3GetBrushBenchmark();
    }
    s3TestausProxy::instance()->setCallback(nullptr);
    EXPECT_FALSE(glob::testFlags()->contains(210));
    EXPECT_TRUE(lines.contains("CleanupIntervall: 20"));
    EXPECT_TRUE(lines.contains("CleanupMinSize:   50"));
    EXPECT_TRUE(lines.contains("1: s3GetBrush(0x00000001) new"));
    EXPECT_TRUE(lines.contains("1: s3GetBrush(0x00000001) ok"));
    // Read before any other brush call, so that the traced numbers can be compared with the live
    // ones.
    const int size = s3BrushCacheSize();
    EXPECT_TRUE(lines.contains(QString("CacheSize:    %1").arg(size)));
    EXPECT_TRUE(lines.contains(QString("BrushHandles: %1").arg(s3BrushHandleCount())));
    EXPECT_LE(size, 110);
    // The settings came back: 30 colours stay through any number of calls.
    s3GdiCleanupBrushes();
    for (int i = 0; i < 30; ++i)
        s3GetBrush(nth(i));
    for (int i = 0; i < 3000; ++i)
        s3GetBrush(nth(0));
    EXPECT_EQ(s3BrushCacheSize(), 30);
}

TEST_F(BrushCacheTest, GradientsFillSegmentsAndEqualColoursFillFlat)
{
    Canvas canvas(100, 10);
    s3ColorGradient one;
    // Position 40 is a percentage of the width: on 100 pixels the red starts at x = 40, and x = 39
    // keeps the canvas white.
    one.addColor(Qt::red, 40);
    one.setHorizontal();
    EXPECT_TRUE(s3DrawColorGradient(canvas.dc, QRect(0, 0, 100, 10), one));
    EXPECT_EQ(canvas.at(39, 5), RGB(255, 255, 255)) << "a single colour fills from its position";
    EXPECT_EQ(canvas.at(40, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(99, 5), RGB(255, 0, 0));

    s3ColorGradient two;
    two.addColor(Qt::blue, 0);
    two.addColor(Qt::green, 100);
    // Without setHorizontal() the gradient runs from top to bottom. The limits of 200 and 150
    // leave room for the rows not being the pure end colours.
    EXPECT_TRUE(s3DrawColorGradient(canvas.dc, QRect(0, 0, 100, 10), two));
    EXPECT_GT(GetBValue(canvas.at(50, 0)), 200) << "vertical: the top row is the first colour";
    EXPECT_GT(GetGValue(canvas.at(50, 9)), 150);

    // Taken after the drawings above, whose brushes may be cached already. Yellow has not been
    // asked for yet, so the flat fill must add exactly one.
    const int before = s3BrushHandleCount();
    EXPECT_TRUE(s3FillGradientRect(canvas.dc, RECT{0, 0, 10, 10}, Qt::yellow, Qt::yellow, true));
    EXPECT_EQ(canvas.at(5, 5), RGB(255, 255, 0));
    EXPECT_EQ(s3BrushHandleCount(), before + 1) << "equal colours take the cached brush";
    EXPECT_FALSE(s3FillGradientRect(canvas.dc, RECT{0, 0, 10, 10}, QColor(), Qt::red, true));
    EXPECT_FALSE(s3DrawColorGradient(canvas.dc, QRect(0, 0, 10, 10), s3ColorGradient()));
}

TEST_F(BrushCacheTest, TextAndTheEraseContext)
{
    Canvas canvas(200, 20);
    EXPECT_FALSE(s3DrawText(canvas.dc, RECT{0, 0, 200, 20}, QString(), Qt::red, false, true));
    // A new context has black text, so an odd colour such as (1, 2, 3) shows that the earlier
    // colour is restored and not just the default.
    SetTextColor(canvas.dc, RGB(1, 2, 3));
    EXPECT_TRUE(s3DrawText(canvas.dc, RECT{0, 0, 200, 20}, "MMMM", Qt::red, false, true));
    EXPECT_EQ(GetTextColor(canvas.dc), RGB(1, 2, 3)) << "the old colour comes back";
    EXPECT_EQ(GetBkMode(canvas.dc), OPAQUE);
    bool red = false;
    for (int x = 0; x < 60 && !red; ++x)
        for (int y = 0; y < 20 && !red; ++y)
            red = GetRValue(canvas.at(x, y)) > 200 && GetGValue(canvas.at(x, y)) < 80;
    EXPECT_TRUE(red) << "the text is drawn in its colour";
    EXPECT_TRUE(s3DrawTextTabbed(canvas.dc, RECT{0, 0, 200, 20}, "a\tb", Qt::blue, false, true, {100}));

    const s3NativeMessage erase(nullptr, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc), 0);
    EXPECT_EQ(s3EraseBackgroundDC(erase), canvas.dc);
    // The same handle in wParam is ignored here: the message type decides whether wParam is taken
    // as a context.
    const s3NativeMessage paint(nullptr, WM_PAINT, reinterpret_cast<WPARAM>(canvas.dc), 0);
    EXPECT_EQ(s3EraseBackgroundDC(paint), nullptr);
}

namespace {
LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Draws in the parent's own coordinates. The colours only land at the right place in the
    // child's context if the caller has moved the origin, which is what the test below checks.
    if (message == WM_ERASEBKGND) {
        // The parent's background: red left of x = 50, blue from there.
        HDC dc = reinterpret_cast<HDC>(wParam);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        const RECT left{0, 0, 50, 100};
        const RECT right{50, 0, 100, 100};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

TEST_F(BrushCacheTest, ParentBackgroundIsPaintedAtTheChildsPlace)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = L"BrushTestParent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, L"BrushTestParent", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                  nullptr);
    // The child covers x = 40 to 59 of the parent, so the parent's colour border at 50 lies at x =
    // 10 of the child.
    HWND child = CreateWindowExW(0, L"BrushTestParent", L"", WS_CHILD, 40, 0, 20, 20, parent, nullptr, nullptr,
                                 nullptr);
    Canvas canvas(20, 20);
    EXPECT_TRUE(s3PaintParentBackground(child, canvas.dc));
    EXPECT_EQ(canvas.at(5, 5), RGB(255, 0, 0)) << "child x 5 is parent x 45";
    EXPECT_EQ(canvas.at(15, 5), RGB(0, 0, 255));

    Canvas part(20, 20);
    // Starts right of the border at x = 10, so the painted part is blue only and x = 5 must keep
    // the canvas white.
    const RECT rect{12, 0, 20, 10};
    EXPECT_TRUE(s3PaintParentBackground(child, part.dc, &rect));
    EXPECT_EQ(part.at(5, 5), RGB(255, 255, 255)) << "outside the rectangle nothing is painted";
    EXPECT_EQ(part.at(15, 5), RGB(0, 0, 255));
    // GetClipRgn needs an existing region to copy into, and its result 0 means that the context
    // has no clip region.
    HRGN clip = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(part.dc, clip), 0) << "the clip is taken away again";
    DeleteObject(clip);
    // Starts at a value other than the expected 0, so that a call that fills in nothing can't
    // pass.
    POINT origin{1, 1};
    GetViewportOrgEx(part.dc, &origin);
    EXPECT_EQ(origin.x, 0);

    EXPECT_FALSE(s3PaintParentBackground(parent, canvas.dc)) << "no parent";
    EXPECT_FALSE(s3PaintParentBackground(child, nullptr));
    // Destroys the child window along with its parent.
    DestroyWindow(parent);
}
