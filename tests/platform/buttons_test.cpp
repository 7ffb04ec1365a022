// Buttons drawn by their owner: the colour question before every drawing
// request on the same context, WM_DRAWITEM for owner-drawn buttons,
// NM_CUSTOMDRAW for themed ones, the images of a push button's image list,
// the classic frame controls and visual-style parts, and made cursors.
#include <platform/commctrl.h>
#include <platform/qtwindow.h>
#include <platform/uxtheme.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Request {
    UINT message;
    HDC dc;
    UINT action;  // WM_DRAWITEM: itemAction; WM_NOTIFY: the draw stage
    UINT state;   // itemState or uItemState
    UINT ctlId;
    HWND item;
    RECT rect;
};

std::vector<Request> g_requests;
std::vector<WPARAM> g_commands;
LRESULT g_customDrawAnswer = CDRF_DODEFAULT;
COLORREF g_paint = RGB(255, 0, 0);

LRESULT ownerHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        g_requests.push_back({m, reinterpret_cast<HDC>(w), 0, 0, 0, reinterpret_cast<HWND>(l), {}});
        break;
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        g_requests.push_back({m, d->hDC, d->itemAction, d->itemState, d->CtlID, d->hwndItem, d->rcItem});
        HBRUSH brush = CreateSolidBrush(g_paint);
        FillRect(d->hDC, &d->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const NMCUSTOMDRAW*>(l);
        if (n->hdr.code != NM_CUSTOMDRAW)
            break;
        g_requests.push_back({m, n->hdc, n->dwDrawStage, n->uItemState, UINT(n->hdr.idFrom), n->hdr.hwndFrom, n->rc});
        if (g_customDrawAnswer & CDRF_SKIPDEFAULT) {
            HBRUSH brush = CreateSolidBrush(g_paint);
            FillRect(n->hdc, &n->rc, brush);
            DeleteObject(brush);
        }
        return g_customDrawAnswer;
    }
    case WM_COMMAND: g_commands.push_back(w); break;
    default: break;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND makeOwnerHost()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ownerHost;
        wc.lpszClassName = L"OwnerHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_BTNFACE + 1));
        registered = RegisterClassW(&wc) != 0;
    }
    HWND host = CreateWindowExW(0, L"OwnerHost", L"", WS_POPUP | WS_VISIBLE, 30, 30, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(host)));
    return host;
}

HWND button(HWND host, const wchar_t* text, DWORD style, int id, const QRect& r = QRect(20, 20, 120, 30))
{
    return CreateWindowExW(0, L"Button", text, WS_CHILD | WS_VISIBLE | style, r.x(), r.y(), r.width(), r.height(), host,
                           reinterpret_cast<HMENU>(quintptr(id)), nullptr, nullptr);
}

QImage picture(HWND h)
{
    return QControlFromWindow(h)->grab().toImage();
}

// Themes back on, whatever a test switched.
struct ThemeGuard {
    ~ThemeGuard() { SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT); }
};

// A 32-bit memory context of the size, white.
struct MemoryDC {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    MemoryDC(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(nullptr, w, h);
        old = SelectObject(dc, bitmap);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryDC()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    int count(const RECT& r, COLORREF c) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += GetPixel(dc, x, y) == c;
        return n;
    }
};

} // namespace

TEST(Win32Buttons, OwnerDrawnButtonsAskForColoursThenLetTheParentDrawThemWhole)
{
    ThemeGuard themes;
    HWND host = makeOwnerHost();
    g_requests.clear();
    g_commands.clear();
    HWND b = button(host, L"&Speichern", BS_OWNERDRAW, 7);
    ASSERT_TRUE(b);
    auto* qt = qobject_cast<QAbstractButton*>(QControlFromWindow(b));
    ASSERT_TRUE(qt);
    g_paint = RGB(255, 0, 0);
    QImage image = picture(b);
    EXPECT_EQ(image.pixelColor(60, 15), QColor(255, 0, 0)) << "the parent's drawing is the button's picture";

    ASSERT_GE(g_requests.size(), 2u);
    const Request& colour = g_requests[g_requests.size() - 2];
    const Request& draw = g_requests.back();
    EXPECT_EQ(colour.message, WM_CTLCOLORBTN);
    EXPECT_EQ(draw.message, UINT(WM_DRAWITEM));
    EXPECT_EQ(colour.dc, draw.dc) << "the colours are asked on the drawing's own context";
    EXPECT_EQ(draw.action, ODA_DRAWENTIRE);
    EXPECT_EQ(draw.ctlId, 7u);
    EXPECT_EQ(draw.item, b);
    EXPECT_EQ(draw.rect.right - draw.rect.left, 120);
    EXPECT_EQ(draw.rect.bottom - draw.rect.top, 30);

    // A press shows as selected; focus and disabled states come with the request.
    SetFocus(b);
    QTest::mousePress(qt, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    g_requests.clear();
    picture(b);
    ASSERT_FALSE(g_requests.empty());
    EXPECT_EQ(g_requests.back().state & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    QTest::mouseRelease(qt, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(g_commands.back(), MAKEWPARAM(7, BN_CLICKED));
    EnableWindow(b, FALSE);
    g_requests.clear();
    picture(b);
    ASSERT_FALSE(g_requests.empty());
    EXPECT_TRUE(g_requests.back().state & ODS_DISABLED);
    DestroyWindow(host);
}

TEST(Win32Buttons, ThemedButtonsOfferCustomDrawAndClassicOnesDrawThemselves)
{
    ThemeGuard themes;
    HWND host = makeOwnerHost();
    HWND box = button(host, L"Aktiv", BS_AUTOCHECKBOX, 9);
    ASSERT_TRUE(box);
    struct Case {
        const char* what;
        bool themed;
        LRESULT answer;
        bool green;
        bool customDraw;
    };
    const Case cases[] = {
        {"themed, parent paints all", true, CDRF_SKIPDEFAULT, true, true},
        {"themed, control paints", true, CDRF_DODEFAULT, false, true},
        {"classic", false, CDRF_SKIPDEFAULT, false, false},
    };
    g_paint = RGB(0, 200, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetThemeAppProperties(c.themed ? STAP_ALLOW_CONTROLS : 0);
        EXPECT_EQ(bool(IsAppThemed()), c.themed);
        EXPECT_EQ(OpenThemeData(box, L"BUTTON") != nullptr, c.themed);
        g_customDrawAnswer = c.answer;
        g_requests.clear();
        const QImage image = picture(box);
        EXPECT_EQ(image.pixelColor(60, 15) == QColor(0, 200, 0), c.green);
        const bool asked = !g_requests.empty() && g_requests.back().message == UINT(WM_NOTIFY);
        EXPECT_EQ(asked, c.customDraw);
        if (asked) {
            ASSERT_GE(g_requests.size(), 2u);
            EXPECT_EQ(g_requests[g_requests.size() - 2].message, WM_CTLCOLORSTATIC);
            EXPECT_EQ(g_requests.back().action, CDDS_PREPAINT);
            EXPECT_EQ(g_requests.back().ctlId, 9u);
        }
    }
    g_customDrawAnswer = CDRF_DODEFAULT;
    DestroyWindow(host);
}

TEST(Win32Buttons, APushButtonShowsItsListImageByAlignmentAndMargin)
{
    ThemeGuard themes;
    HWND host = makeOwnerHost();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 6, 6);
    HBITMAP blue = CreateCompatibleBitmap(nullptr, 16, 16);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, blue);
        RECT r{0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ASSERT_EQ(ImageList_AddMasked(list, blue, RGB(255, 255, 255)), 0);
    struct Case {
        const wchar_t* text;
        UINT align;
        int leftMargin;
        int expectedX; // the image's left edge in a 120 x 30 button
    };
    const Case cases[] = {
        {L"Datum", BUTTON_IMAGELIST_ALIGN_LEFT, 5, 5},
        {L"", BUTTON_IMAGELIST_ALIGN_CENTER, 0, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        HWND b = button(host, c.text, BS_PUSHBUTTON, 3);
        BUTTON_IMAGELIST images{list, RECT{c.leftMargin, 0, 0, 0}, c.align};
        EXPECT_TRUE(SendMessageW(b, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)));
        BUTTON_IMAGELIST back{};
        EXPECT_TRUE(SendMessageW(b, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&back)));
        EXPECT_EQ(back.himl, list);
        const QImage image = picture(b);
        EXPECT_EQ(image.pixelColor(c.expectedX + 1, 15), QColor(0, 0, 255));
        EXPECT_NE(image.pixelColor(c.expectedX - 1, 15), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(c.expectedX + 14, 15), QColor(0, 0, 255));
        DestroyWindow(b);
    }
    ImageList_Destroy(list);
    DeleteObject(blue);
    DestroyWindow(host);
}

TEST(Win32Buttons, FrameControlsAndThemePartsDrawEachState)
{
    ThemeGuard themes;
    MemoryDC mem(60, 20);
    const RECT box{0, 0, 16, 16};
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // The classic check box: a tick only when checked, grey when inactive.
    EXPECT_TRUE(DrawFrameControl(mem.dc, const_cast<RECT*>(&box), DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(mem.count(RECT{4, 4, 12, 12}, text), 0);
    EXPECT_TRUE(DrawFrameControl(mem.dc, const_cast<RECT*>(&box), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_GT(mem.count(RECT{4, 4, 12, 12}, text), 0);
    EXPECT_TRUE(DrawFrameControl(mem.dc, const_cast<RECT*>(&box), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE));
    EXPECT_EQ(GetPixel(mem.dc, 8, 8), GetSysColor(COLOR_BTNFACE));
    // A raised push frame: light top-left, dark bottom-right; pushed the other way.
    RECT push{20, 0, 60, 20};
    EXPECT_TRUE(DrawFrameControl(mem.dc, &push, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_EQ(GetPixel(mem.dc, 20, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GetPixel(mem.dc, 59, 19), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_TRUE(DrawFrameControl(mem.dc, &push, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_EQ(GetPixel(mem.dc, 20, 0), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_FALSE(DrawFrameControl(mem.dc, &push, 3, DFCS_BUTTONPUSH)) << "only buttons are frame controls here";

    // Theme parts draw differently per state; no theme without visual styles.
    HTHEME theme = OpenThemeData(nullptr, L"EDIT;BUTTON");
    ASSERT_TRUE(theme);
    const auto drawn = [&](int state) {
        MemoryDC part(20, 20);
        const RECT r{0, 0, 20, 20};
        EXPECT_GE(DrawThemeBackground(theme, part.dc, BP_CHECKBOX, state, &r, nullptr), 0);
        QImage out(20, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const COLORREF c = GetPixel(part.dc, x, y);
                out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        return out;
    };
    EXPECT_NE(drawn(CBS_UNCHECKEDNORMAL), drawn(CBS_CHECKEDNORMAL));
    EXPECT_NE(drawn(CBS_CHECKEDNORMAL), drawn(CBS_CHECKEDDISABLED));
    EXPECT_GE(CloseThemeData(theme), 0);
    EXPECT_FALSE(OpenThemeData(nullptr, L"LISTVIEW"));
    SetThemeAppProperties(0);
    EXPECT_FALSE(OpenThemeData(nullptr, L"BUTTON"));
}

TEST(Win32Buttons, CursorsComeFromTheSystemOrFromBitmapsWithTheirHotSpot)
{
    EXPECT_EQ(LoadImageW(nullptr, IDC_SIZEWE, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED),
              reinterpret_cast<HANDLE>(LoadCursorW(nullptr, IDC_SIZEWE)));
    EXPECT_FALSE(LoadImageW(nullptr, IDC_ARROW, IMAGE_ICON, 0, 0, LR_SHARED)) << "only cursors load here";

    // A 32 x 32 cursor whose left half is transparent by its mask.
    HBITMAP color = CreateCompatibleBitmap(nullptr, 32, 32);
    unsigned char maskBits[32 * 4];
    for (int row = 0; row < 32; ++row) {
        maskBits[row * 4] = maskBits[row * 4 + 1] = 0xFF;
        maskBits[row * 4 + 2] = maskBits[row * 4 + 3] = 0x00;
    }
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, maskBits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, color);
    RECT all{0, 0, 32, 32};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info{FALSE, 3, 5, mask, color};
    HCURSOR cursor = CreateIconIndirect(&info);
    ASSERT_TRUE(cursor);

    // Shown over a window, the cursor is the bitmap with its hot spot.
    HWND host = makeOwnerHost();
    QWidget* w = QWidgetFromWindow(host);
    QTest::mouseMove(w, QPoint(50, 50));
    SetCursor(cursor);
    const QCursor shown = w->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(3, 5));
    const QImage image = shown.pixmap().toImage();
    EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0);
    EXPECT_EQ(image.pixelColor(20, 4), QColor(255, 0, 0));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(DestroyCursor(cursor)) << "a made cursor goes once";
    EXPECT_TRUE(DestroyCursor(LoadCursorW(nullptr, IDC_ARROW))) << "shared cursors stay";
    DeleteObject(color);
    DeleteObject(mask);
    DeleteObject(red);
    DestroyWindow(host);
}
