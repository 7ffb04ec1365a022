// Fonts of the GDI stand-in: a logical font draws with the QFont it stands
// for, so text measured and drawn through a device context matches Qt's.
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a logical font whose other fields are all zero, so that two of them can be compared byte
// by byte. A negative height is the character height in pixels.
LOGFONTW logFont(const wchar_t* face, LONG height, LONG weight = FW_NORMAL, BYTE pitchAndFamily = 0)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The name field has 32 places. Copying at most 31 leaves the last one zero, so even a name
    // that is too long stays terminated.
    std::wcsncpy(lf.lfFaceName, face, 31);
    return lf;
}

// Enumeration callback: data carries the address of the caller's vector, which gets one entry per
// call. Any answer but 0 asks for the next font.
int collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    reinterpret_cast<std::vector<std::pair<std::wstring, BYTE>>*>(data)->push_back({font->lfFaceName, font->lfCharSet});
    return 1;
}

// Counts its calls in the caller's int and ends the enumeration at once by answering 0.
int stopAtFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 0;
}

} // namespace

TEST(GdiFont, LogicalFontsMeasureAndDrawAsTheirQtFont)
{
    struct Case
    {
        LONG height, weight;
        BYTE pitchAndFamily;
        int pixelSize, qtWeight;
        bool fixed;
    };
    // A weight of 0 leaves the choice open and must come out as normal. The fixed pitch row still
    // names DejaVu Sans, a proportional font: qt.fixedPitch() tells only what was asked for, so
    // the check of the metrics below asks QFontInfo for the font really found.
    const Case cases[] = {
        {-12, FW_NORMAL, 0, 12, QFont::Normal, false},
        {-16, FW_BOLD, FF_SWISS, 16, QFont::Bold, false},
        {-13, 0, FIXED_PITCH | FF_MODERN, 13, QFont::Normal, true},
        {-11, FW_SEMIBOLD, 0, 11, QFont::DemiBold, false},
    };
    HDC dc = GetDC(nullptr);
    ASSERT_TRUE(dc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const LOGFONTW lf = logFont(L"DejaVu Sans", c.height, c.weight, c.pitchAndFamily);
        HFONT font = CreateFontIndirectW(&lf);
        ASSERT_TRUE(font);
        const QFont qt = QFontFromHFONT(font);
        EXPECT_EQ(qt.pixelSize(), c.pixelSize);
        EXPECT_EQ(qt.weight(), c.qtWeight);
        EXPECT_EQ(qt.fixedPitch(), c.fixed);
        LOGFONTW back{};
        // The answer is the number of bytes written, which has to be the whole structure.
        EXPECT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
        EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0) << "the logical font reads back as given";

        // The context measures with the font selected into it, so this must come before the calls
        // below. The earlier font is kept to be put back.
        HGDIOBJ old = SelectObject(dc, font);
        const std::wstring text = L"Rechnung 2024";
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size));
        const QFontMetrics fm(qt);
        EXPECT_EQ(size.cx, fm.horizontalAdvance(QString::fromStdWString(text)));
        RECT r{0, 0, 0, 0};
        // With DT_CALCRECT nothing is drawn; the call only widens the empty rectangle to the text.
        // The -1 lets it find the end of the text by its closing zero.
        DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(r.right, size.cx);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, size.cy);
        // The cell is the character height plus the internal leading. A 12 pixel font in a cell of
        // 15 would have a leading of 3.
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - c.pixelSize);
        EXPECT_EQ(bool(tm.tmPitchAndFamily & TMPF_FIXED_PITCH), !QFontInfo(qt).fixedPitch()) << "the bit means variable pitch";
        // The font has to leave the context before it can be deleted, and the next case needs the
        // context as it was.
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(font));
    }
    EXPECT_FALSE(GetTextExtentPoint32W(dc, L"x", -1, nullptr));
    ReleaseDC(nullptr, dc);

    // A positive height is the cell: the character is smaller.
    const LOGFONTW cell = logFont(L"DejaVu Sans", 20);
    HFONT cellFont = CreateFontIndirectW(&cell);
    EXPECT_LT(QFontFromHFONT(cellFont).pixelSize(), 20);
    EXPECT_NEAR(QFontMetrics(QFontFromHFONT(cellFont)).height(), 20, 1);
    DeleteObject(cellFont);
}

TEST(GdiFont, TextOutDrawsInTheSelectedFontAndColours)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made to match the screen, not the memory context: a new memory context holds a monochrome
    // bitmap, and a match for that could not show red.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 30);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const RECT all{0, 0, 120, 30};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // A new bitmap has no defined content, so it is painted white first. Any red found later then
    // comes from the text.
    FillRect(mem, &all, white);
    const LOGFONTW lf = logFont(L"DejaVu Sans", -16, FW_BOLD);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, RGB(200, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    TextOutW(mem, 2, 2, L"MM", 2);
    bool red = false;
    int right = 0;
    // Smoothed edges have mixed colours, so only pixels of the exact text colour count. The bold
    // stems are thick enough to have some.
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 30; ++y)
            if (GetPixel(mem, x, y) == RGB(200, 0, 0)) {
                red = true;
                right = std::max(right, x);
            }
    EXPECT_TRUE(red);
    // The text starts at x = 2. Its last red pixel must lie within the advance of "MM" but beyond
    // that of one "M", so both letters were drawn, and in this font.
    EXPECT_LE(right, 2 + QFontMetrics(QFontFromHFONT(font)).horizontalAdvance("MM"));
    EXPECT_GT(right, 2 + QFontMetrics(QFontFromHFONT(font)).horizontalAdvance("M"));
    // Font and bitmap go out of the context before they are deleted. The brush was never selected
    // and can go at any time.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(font);
    DeleteObject(white);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

namespace {

// The red ink of one DrawTextW into a white memory bitmap: its extent, the
// answer of the call, and the picture itself.
struct Ink
{
    int height = 0;
    // Starts right of the 240 pixel wide bitmap, while right and bottom start at -1, so the first
    // inked pixel replaces them all. If nothing was drawn, left stays greater than right.
    int left = 1000;
    int right = -1;
    int bottom = -1;
    QImage picture;
};

// Clears the whole bitmap first, so no ink of an earlier call is counted. The rectangle is a copy
// because DrawTextW may change it. The bitmap in mem must be 240 x 40, as the loops read exactly
// that.
Ink drawn(HDC mem, HFONT font, const wchar_t* text, RECT r, UINT format)
{
    const RECT all{0, 0, 240, 40};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mem, &all, white);
    // FillRect uses the brush only during the call and never selects it, so it can go right away.
    DeleteObject(white);
    HGDIOBJ old = SelectObject(mem, font);
    SetTextColor(mem, RGB(200, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    Ink ink;
    ink.height = DrawTextW(mem, text, -1, &r, format);
    ink.picture = QImage(240, 40, QImage::Format_RGB32);
    for (int x = 0; x < 240; ++x) {
        for (int y = 0; y < 40; ++y) {
            const COLORREF c = GetPixel(mem, x, y);
            ink.picture.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            // Every pixel that is not white counts, smoothed edges included, so the extent is that
            // of all visible ink.
            if (c != RGB(255, 255, 255)) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    // Leaves the context without the caller's font, so the caller may delete it and a later call
    // may bring another.
    SelectObject(mem, old);
    return ink;
}

} // namespace

// Controls draw the same captions at every paint; what one call measured
// must never answer another font, rectangle or format.
TEST(GdiFont, DrawTextAnswersEachFontRectangleAndFormatOnItsOwn)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 40);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const LOGFONTW smallLf = logFont(L"DejaVu Sans", -12);
    const LOGFONTW bigLf = logFont(L"DejaVu Sans", -24);
    HFONT small = CreateFontIndirectW(&smallLf);
    HFONT big = CreateFontIndirectW(&bigLf);
    const wchar_t* caption = L"Rechnungsadresse des Kunden";
    const UINT line = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    const RECT wide{0, 0, 240, 40};
    const RECT narrow{0, 0, 60, 40};

    // The reference. The calls that follow change the font, the rectangle or the format, and the
    // same call comes again after all of them.
    const Ink first = drawn(mem, small, caption, wide, line);
    EXPECT_NEAR(first.height, QFontMetrics(QFontFromHFONT(small)).height(), 1);
    EXPECT_LE(first.left, 2);

    const Ink bigger = drawn(mem, big, caption, wide, line);
    EXPECT_NEAR(bigger.height, QFontMetrics(QFontFromHFONT(big)).height(), 1) << "another font is measured anew";
    // The same font and caption as at first, with a rectangle of a quarter of the width. An answer
    // kept from the wide one would run past 60.
    const Ink cut = drawn(mem, small, caption, narrow, line | DT_END_ELLIPSIS);
    EXPECT_LE(cut.right, 60) << "a narrower rectangle cuts the text again";
    const Ink whole = drawn(mem, small, caption, wide, line | DT_END_ELLIPSIS);
    EXPECT_GT(whole.right, 100) << "... and a wide one shows it whole";
    // A short word leaves much free space in the 240 pixels, so centring moves it far from the
    // left edge.
    const Ink centred = drawn(mem, small, L"Kunde", wide, line | DT_CENTER);
    const Ink left = drawn(mem, small, L"Kunde", wide, line);
    EXPECT_GT(centred.left, left.left + 60) << "another format places the text anew";
    // Ink centred in 0 to 240 has edges that add up to 240, for example 100 and 140. The 4 allows
    // for rounding and the blank sides of the letters.
    EXPECT_NEAR(centred.left + centred.right, 240, 4);
    const Ink bottom = drawn(mem, small, L"Kunde", wide, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
    // The rectangle is 40 high and the font 12, so text at the bottom ends clearly lower than text
    // in the middle.
    EXPECT_GT(bottom.bottom, left.bottom + 5);

    // Compares every pixel, so a measure left over from the big font or the narrow rectangle would
    // show.
    EXPECT_EQ(drawn(mem, small, caption, wide, line).picture, first.picture) << "the same call draws the same again";
    // A measure asked after the drawing is the font's advance, not the inked box.
    RECT calc{0, 0, 0, 0};
    // drawn() has put the earlier font back, so the small one must be selected again for this
    // measure.
    HGDIOBJ old = SelectObject(mem, small);
    EXPECT_EQ(DrawTextW(mem, caption, -1, &calc, line | DT_CALCRECT), first.height);
    SelectObject(mem, old);
    EXPECT_EQ(calc.right, QFontMetrics(QFontFromHFONT(small)).horizontalAdvance(QString::fromWCharArray(caption)));

    SelectObject(mem, oldBitmap);
    DeleteObject(small);
    DeleteObject(big);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// A check box's caption "&Aktiv" in a rectangle as wide as "Aktiv":
// the mnemonic's "&" takes no room, so the caption shows whole, not cut.
TEST(GdiFont, AMnemonicTakesNoRoomWhenTheTextIsCutWithAnEllipsis)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 40);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const LOGFONTW lf = logFont(L"DejaVu Sans", -12);
    HFONT font = CreateFontIndirectW(&lf);
    const UINT line = DT_SINGLELINE | DT_VCENTER;
    // The mnemonic stands at the start, before the second word and in the middle of a word, as its
    // "&" must not count in any place.
    for (const wchar_t* caption : {L"&Aktiv", L"Ganzes &Wort", L"Groß/&klein"}) {
        SCOPED_TRACE(QString::fromWCharArray(caption).toStdString());
        QString shown = QString::fromWCharArray(caption);
        shown.remove(QLatin1Char('&'));
        // The width of the letters alone: for "&Aktiv" that of "Aktiv".
        const int width = QFontMetrics(QFontFromHFONT(font)).horizontalAdvance(shown);
        const Ink whole = drawn(mem, font, caption, RECT{0, 0, 240, 40}, line);
        // (two pixels for a last letter whose ink reaches past its advance)
        const Ink fitted = drawn(mem, font, caption, RECT{0, 0, width + 2, 40}, line | DT_END_ELLIPSIS);
        // Both texts start at x = 0, so equal pictures mean the same letters in the same places
        // and no ellipsis.
        EXPECT_EQ(fitted.picture, whole.picture);
        // Eight pixels less than the letters need, so this time something has to go. It proves
        // that the fitted case did not pass just because nothing is ever cut.
        const Ink cut = drawn(mem, font, caption, RECT{0, 0, width - 8, 40}, line | DT_END_ELLIPSIS);
        EXPECT_NE(cut.picture, whole.picture) << "a narrower rectangle still cuts it";
    }
    SelectObject(mem, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(GdiFont, InstalledFamiliesAreEnumeratedByCharset)
{
    HDC dc = GetDC(nullptr);
    std::vector<std::pair<std::wstring, BYTE>> found;
    // Written in lower case on purpose: the search must ignore case, and the callback gets the
    // family's own spelling.
    LOGFONTW lf = logFont(L"dejavu sans", 0);
    // Asks for all character sets. The family is then reported once for each set it covers, so
    // found may hold the same name several times.
    lf.lfCharSet = DEFAULT_CHARSET;
    // The answer is what the callback returned last, here the 1 of collect.
    EXPECT_EQ(EnumFontFamiliesExW(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0), 1);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().first, L"DejaVu Sans");
    bool russian = false;
    for (const auto& f : found)
        russian = russian || f.second == RUSSIAN_CHARSET;
    EXPECT_TRUE(russian) << "DejaVu Sans covers Cyrillic";

    found.clear();
    // The face is still DejaVu Sans, which does not cover Japanese, so the two conditions together
    // leave nothing.
    lf.lfCharSet = SHIFTJIS_CHARSET;
    EnumFontFamiliesExW(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0);
    EXPECT_TRUE(found.empty());
    found.clear();
    const LOGFONTW none = logFont(L"No Such Family 4711", 0);
    EnumFontFamiliesExW(dc, &none, collect, reinterpret_cast<LPARAM>(&found), 0);
    EXPECT_TRUE(found.empty());

    int calls = 0;
    // An empty face name asks for all families, so more than one call would follow if the 0 were
    // ignored.
    const LOGFONTW all = logFont(L"", 0);
    EXPECT_EQ(EnumFontFamiliesExW(dc, &all, stopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
    EXPECT_EQ(calls, 1) << "a callback answering 0 stops the enumeration";
    ReleaseDC(nullptr, dc);

    UINT smoothing = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothing, 0));
    // Which of the two is answered is left open; the test only wants one of the known kinds, not
    // the 0 it started with.
    EXPECT_TRUE(smoothing == FE_FONTSMOOTHINGSTANDARD || smoothing == FE_FONTSMOOTHINGCLEARTYPE);
    // A missing place for the answer and, below, an unknown action must both be refused.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoW(0xFFFF, 0, &smoothing, 0));
}
