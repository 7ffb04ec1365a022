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

LOGFONTW logFont(const wchar_t* face, LONG height, LONG weight = FW_NORMAL, BYTE pitchAndFamily = 0)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::wcsncpy(lf.lfFaceName, face, 31);
    return lf;
}

int collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    reinterpret_cast<std::vector<std::pair<std::wstring, BYTE>>*>(data)->push_back({font->lfFaceName, font->lfCharSet});
    return 1;
}

int stopAtFirst(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 0;
}

} // namespace

TEST(GdiFont, LogicalFontsMeasureAndDrawAsTheirQtFont)
{
    struct Case {
        LONG height, weight;
        BYTE pitchAndFamily;
        int pixelSize, qtWeight;
        bool fixed;
    };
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
        EXPECT_EQ(GetObjectW(font, sizeof back, &back), int(sizeof back));
        EXPECT_EQ(std::memcmp(&back, &lf, sizeof lf), 0) << "the logical font reads back as given";

        HGDIOBJ old = SelectObject(dc, font);
        const std::wstring text = L"Rechnung 2024";
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size));
        const QFontMetrics fm(qt);
        EXPECT_EQ(size.cx, fm.horizontalAdvance(QString::fromStdWString(text)));
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        EXPECT_EQ(r.right, size.cx);
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, size.cy);
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - c.pixelSize);
        EXPECT_EQ(bool(tm.tmPitchAndFamily & TMPF_FIXED_PITCH), !QFontInfo(qt).fixedPitch()) << "the bit means variable pitch";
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
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 30);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    const RECT all{0, 0, 120, 30};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mem, &all, white);
    const LOGFONTW lf = logFont(L"DejaVu Sans", -16, FW_BOLD);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(mem, font);
    SetTextColor(mem, RGB(200, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    TextOutW(mem, 2, 2, L"MM", 2);
    bool red = false;
    int right = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 30; ++y)
            if (GetPixel(mem, x, y) == RGB(200, 0, 0)) {
                red = true;
                right = std::max(right, x);
            }
    EXPECT_TRUE(red);
    EXPECT_LE(right, 2 + QFontMetrics(QFontFromHFONT(font)).horizontalAdvance("MM"));
    EXPECT_GT(right, 2 + QFontMetrics(QFontFromHFONT(font)).horizontalAdvance("M"));
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(font);
    DeleteObject(white);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(GdiFont, InstalledFamiliesAreEnumeratedByCharset)
{
    HDC dc = GetDC(nullptr);
    std::vector<std::pair<std::wstring, BYTE>> found;
    LOGFONTW lf = logFont(L"dejavu sans", 0);
    lf.lfCharSet = DEFAULT_CHARSET;
    EXPECT_EQ(EnumFontFamiliesExW(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0), 1);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().first, L"DejaVu Sans");
    bool russian = false;
    for (const auto& f : found)
        russian = russian || f.second == RUSSIAN_CHARSET;
    EXPECT_TRUE(russian) << "DejaVu Sans covers Cyrillic";

    found.clear();
    lf.lfCharSet = SHIFTJIS_CHARSET;
    EnumFontFamiliesExW(dc, &lf, collect, reinterpret_cast<LPARAM>(&found), 0);
    EXPECT_TRUE(found.empty());
    found.clear();
    const LOGFONTW none = logFont(L"No Such Family 4711", 0);
    EnumFontFamiliesExW(dc, &none, collect, reinterpret_cast<LPARAM>(&found), 0);
    EXPECT_TRUE(found.empty());

    int calls = 0;
    const LOGFONTW all = logFont(L"", 0);
    EXPECT_EQ(EnumFontFamiliesExW(dc, &all, stopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
    EXPECT_EQ(calls, 1) << "a callback answering 0 stops the enumeration";
    ReleaseDC(nullptr, dc);

    UINT smoothing = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothing, 0));
    EXPECT_TRUE(smoothing == FE_FONTSMOOTHINGSTANDARD || smoothing == FE_FONTSMOOTHINGCLEARTYPE);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoW(0xFFFF, 0, &smoothing, 0));
}
