// Bitmaps, blits, gradients, clip regions, tab stops and image lists of the
// GDI stand-in, read back pixel by pixel from memory contexts.
#include <platform/commctrl.h>
#include <platform/errhandlingapi.h>
#include <platform/wingdi.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 32-bit top-down DIB section selected into its own memory context.
struct Surface
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the context was created with. It is kept so that the surface's own bitmap can be
    // taken out of the context again.
    HGDIOBJ old = nullptr;
    // Points straight into the DIB section's pixels. The memory belongs to the bitmap and is gone
    // once that is deleted.
    quint32* bits = nullptr;
    int width = 0;

    // Fills the pixels through the pointer before a context exists, so the start colour does not
    // depend on any drawing call.
    Surface(int w, int h, quint32 fill)
    {
        width = w;
        BITMAPINFO info{};
        // The negative height makes the rows run from the top down, so bits[0] is the top-left
        // pixel and the index in raw() holds.
        info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<quint32*>(p);
        for (int i = 0; i < w * h; ++i)
            bits[i] = fill;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Surface()
    {
        // The order matters: GDI does not delete a bitmap that is still selected, so the old one
        // goes back in before the context and the bitmap are deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Reading through GetPixel finishes the context's painting first.
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // Looks at the memory without the context, so it also works while the bitmap is not selected.
    // With a width of 2, raw(1, 1) is bits[3].
    quint32 raw(int x, int y) const { return bits[y * width + x]; }
};

// These pixels are 0xAARRGGBB, while a COLORREF is 0x00BBGGRR. The constants therefore go into
// bits, and results of at() are compared with RGB().
constexpr quint32 kRed = 0xFFFF0000;
constexpr quint32 kBlue = 0xFF0000FF;
constexpr quint32 kWhite = 0xFFFFFFFF;

} // namespace

TEST(GdiBitmap, TransparentBltLeavesTheKeyColourOutAndStretches)
{
    Surface src(4, 4, kRed);
    src.bits[0] = kBlue; // the key colour at the top-left corner
    Surface dst(8, 8, kWhite);
    // 4 x 4 pixels go onto 8 x 8, so the key pixel at (0, 0) covers the targets 0 and 1 in both
    // directions. The target (2, 0) is the first one fed by a red pixel.
    ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, 4, 4, RGB(0, 0, 255)));
    EXPECT_EQ(dst.at(0, 0), RGB(255, 255, 255)) << "the key colour is not drawn";
    EXPECT_EQ(dst.at(1, 1), RGB(255, 255, 255)) << "a source pixel covers 2 x 2 target pixels";
    EXPECT_EQ(dst.at(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(dst.at(7, 7), RGB(255, 0, 0));
}

TEST(GdiBitmap, AlphaBlendMixesPremultipliedPixelsAndAConstantAlpha)
{
    Surface src(2, 1, 0x80800000); // half-transparent red, premultiplied
    src.bits[1] = 0x00000000;      // fully transparent
    Surface dst(2, 1, kWhite);
    // Each channel becomes source + target * (1 - alpha). With alpha 128 of 255, red is 128 + 127
    // = 255 and green is 0 + 127. The checks allow 2 for rounding.
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
    const COLORREF mixed = dst.at(0, 0);
    EXPECT_NEAR(GetRValue(mixed), 255, 2);
    EXPECT_NEAR(GetGValue(mixed), 127, 2);
    EXPECT_EQ(dst.at(1, 0), RGB(255, 255, 255));

    Surface opaque(1, 1, kBlue);
    Surface dst2(1, 1, kWhite);
    // With a last field of 0 the pixels' own alpha is not used and 128 applies to the whole
    // source: red falls from 255 to 127, blue stays at 255.
    ASSERT_TRUE(AlphaBlend(dst2.dc, 0, 0, 1, 1, opaque.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
    EXPECT_NEAR(GetBValue(dst2.at(0, 0)), 255, 2);
    EXPECT_NEAR(GetRValue(dst2.at(0, 0)), 127, 2);
    // The first field is the blend operation. Anything other than AC_SRC_OVER, which is 0, is
    // refused.
    EXPECT_FALSE(AlphaBlend(dst2.dc, 0, 0, 1, 1, opaque.dc, 0, 0, 1, 1, BLENDFUNCTION{1, 0, 255, 0}));
}

TEST(GdiBitmap, DibBitsRoundTripTopDownAndBottomUp)
{
    Surface s(2, 2, 0);
    // Opposite corners with different alpha values, so that swapped rows, swapped columns or a
    // dropped alpha would show in the copies.
    s.bits[0] = 0xFF010203;
    s.bits[3] = 0x80040506;
    SelectObject(s.dc, s.old); // a selected bitmap refuses SetDIBits
    BITMAPINFO info{};
    // Without a buffer the call only fills in the header. The later calls reuse that header and
    // change nothing but the sign of the height.
    ASSERT_EQ(GetDIBits(nullptr, s.bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biWidth, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);

    info.bmiHeader.biHeight = -2;
    std::vector<quint32> rows(4);
    ASSERT_EQ(GetDIBits(nullptr, s.bitmap, 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[0], 0xFF010203u);
    EXPECT_EQ(rows[3], 0x80040506u);
    info.bmiHeader.biHeight = 2; // bottom-up: the last row comes first
    ASSERT_EQ(GetDIBits(nullptr, s.bitmap, 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
    // The bottom row now takes places 0 and 1, so the bottom-right pixel moves from place 3 to
    // place 1.
    EXPECT_EQ(rows[1], 0x80040506u);

    const std::vector<quint32> fresh{1, 2, 3, 4};
    info.bmiHeader.biHeight = -2;
    ASSERT_EQ(SetDIBits(nullptr, s.bitmap, 0, 2, fresh.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(s.raw(1, 1), 4u) << "a DIB section's bits are the bitmap's pixels";
    // The destructor expects the bitmap in the context and the earlier one in old, so this
    // restores both.
    s.old = SelectObject(s.dc, s.bitmap);
}

TEST(GdiBitmap, GradientFillRunsFromVertexToVertexInItsDirection)
{
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        SCOPED_TRACE(mode);
        Surface s(100, 100, kWhite);
        // The channels have 16 bits, so 0xFF00 is full strength. The first corner is red and the
        // second blue; x and y of the second lie just outside the filled area.
        TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 100, 0, 0, 0xFF00, 0}};
        GRADIENT_RECT r{0, 1};
        ASSERT_TRUE(GradientFill(s.dc, v, 2, &r, 1, mode));
        const COLORREF start = s.at(0, 0);
        // The last pixel in the direction is 99, one step short of the second vertex. Its colour
        // is almost but not quite pure blue, hence a bound of 240 below.
        const COLORREF end = mode == GRADIENT_FILL_RECT_H ? s.at(99, 0) : s.at(0, 99);
        const COLORREF across = mode == GRADIENT_FILL_RECT_H ? s.at(0, 99) : s.at(99, 0);
        EXPECT_GT(GetRValue(start), 240);
        EXPECT_GT(GetBValue(end), 240);
        EXPECT_EQ(across, start) << "no change across the direction";
    }
    Surface s(4, 4, kWhite);
    TRIVERTEX v[2] = {};
    // The numbers are indices into the vertex array. Only 0 and 1 exist, so 5 must make the call
    // fail.
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(GradientFill(s.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
}

TEST(GdiBitmap, ClipRegionsAreSavedAndRestored)
{
    Surface s(10, 10, kWhite);
    // GetClipRgn copies into a region that the caller already has, so one must be created first;
    // its size does not matter.
    HRGN saved = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(s.dc, saved), 0) << "no clip yet";
    IntersectClipRect(s.dc, 2, 2, 5, 5);
    ASSERT_EQ(GetClipRgn(s.dc, saved), 1);
    RECT box{};
    // Right and bottom are exclusive: the box from 2 to 5 lets pixels 2 to 4 through, which is why
    // (3, 3) turns red below and (0, 0) does not.
    EXPECT_EQ(GetRgnBox(saved, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 10, 10};
    FillRect(s.dc, &all, red);
    EXPECT_EQ(s.at(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(s.at(3, 3), RGB(255, 0, 0));
    // A null region takes the clip away, so the same fill now reaches the corner it missed before.
    SelectClipRgn(s.dc, nullptr);
    FillRect(s.dc, &all, red);
    EXPECT_EQ(s.at(0, 0), RGB(255, 0, 0));
    DeleteObject(red);
    // The copy stays the caller's own object through all changes of the context's clip, and the
    // caller has to delete it.
    EXPECT_EQ(GetObjectType(saved), OBJ_REGION);
    EXPECT_TRUE(DeleteObject(saved));
}

TEST(GdiBitmap, TabbedTextStopsAtTheGivenPositions)
{
    Surface s(400, 40, kWhite);
    const wchar_t* text = L"a\tb\tc";
    const INT stops[] = {100, 200};
    // Five characters, the tabs included. Drawing starts at 10 and the stops count from 10 too, so
    // c begins 200 to the right of the start. The low word of the answer is the width, the high
    // word the height.
    const LONG size = TabbedTextOutW(s.dc, 10, 0, text, 5, 2, stops, 10);
    SIZE c{};
    GetTextExtentPoint32W(s.dc, L"c", 1, &c);
    EXPECT_EQ(LONG(size & 0xFFFF), 200 + c.cx) << "the last piece starts at the second stop, from the origin";
    EXPECT_GT(size >> 16, 0);
    // Only the first stop is handed over, so the second tab goes on in steps of 100 and ends at
    // 200.
    const LONG repeated = TabbedTextOutW(s.dc, 0, 0, L"\t\t", 2, 1, stops, 0);
    EXPECT_EQ(repeated & 0xFFFF, 200) << "one position repeats";
}

TEST(GdiImageList, AddsStripsMasksByColourAndDraws)
{
    HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(list, nullptr);
    Surface strip(4, 2, kRed);  // two images of 2 x 2
    strip.bits[0] = 0xFF000000; // black: the mask colour
    strip.bits[3] = 0x00000000; // fully transparent in the second image
    // A bitmap can be in only one context at a time, so it is taken out of this one before the
    // list reads it.
    SelectObject(strip.dc, strip.old);
    // The answer is the index of the first image added. The strip is 4 wide and an image 2, so it
    // yields images 0 and 1, and the next strip starts at 2.
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap, RGB(0, 0, 0)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_EQ(ImageList_Add(list, strip.bitmap, nullptr), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    strip.old = SelectObject(strip.dc, strip.bitmap);

    Surface target(4, 2, kWhite);
    ASSERT_TRUE(ImageList_Draw(list, 0, target.dc, 0, 0, ILD_TRANSPARENT));
    // Image 3 is the second half of the strip added without a mask. Drawn at x = 2, its
    // transparent pixel falls on (3, 0).
    ASSERT_TRUE(ImageList_Draw(list, 3, target.dc, 2, 0, ILD_TRANSPARENT));
    EXPECT_EQ(target.at(0, 0), RGB(255, 255, 255)) << "the black pixel is masked out";
    EXPECT_EQ(target.at(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(target.at(3, 0), RGB(255, 255, 255)) << "alpha 0 stays transparent in a 32-bit list";
    EXPECT_EQ(target.at(2, 1), RGB(255, 0, 0));

    // Four images have the indices 0 to 3, so 4 is the first one that cannot be drawn.
    EXPECT_FALSE(ImageList_Draw(list, 4, target.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    // Index -1 stands for all images; the list itself stays usable until it is destroyed.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap, 0), -1) << "a destroyed list";
}
