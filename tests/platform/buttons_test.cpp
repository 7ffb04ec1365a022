// Buttons drawn by their owner: the colour question before every drawing
// request on the same context, WM_DRAWITEM for owner-drawn buttons,
// NM_CUSTOMDRAW for themed ones, the images of a push button's image list,
// the classic frame controls and visual-style parts, and made cursors.
#include <platform/commctrl.h>
#include <platform/qtwindow.h>
#include <platform/uxtheme.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "dialogfilter_support.h"
#include "../support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One request as the parent window heard it. Colour questions fill in the message, context and
// button, and leave the rest zero. The context is kept to be compared with that of another
// request, not to be drawn on later.
struct Request
{
    UINT message;
    HDC dc;
    UINT action; // WM_DRAWITEM: itemAction; WM_NOTIFY: the draw stage
    UINT state;  // itemState or uItemState
    UINT ctlId;
    HWND item;
    RECT rect;
};

// Shared by the tests of this file and filled by both host procedures. A test clears it right
// before the painting it wants to look at, as showing a window or pressing a button may already
// have added requests.
std::vector<Request> g_requests;
std::vector<WPARAM> g_commands;
// What the host returns for NM_CUSTOMDRAW. A test that changes it sets CDRF_DODEFAULT again at its
// end, because the value outlives the test.
LRESULT g_customDrawAnswer = CDRF_DODEFAULT;
COLORREF g_paint = RGB(255, 0, 0);

// Window procedure of the parent: it notes what its buttons ask and plays the owner that draws
// them. Colour questions and commands are noted and then go on to DefWindowProcW, so the button
// still gets the default brush; the drawing requests are answered here.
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
        // TRUE says the item is drawn. Leaving the switch instead would hand the request to
        // DefWindowProcW as well.
        return TRUE;
    }
    case WM_NOTIFY: {
        // At this point only the header may be relied on, since other notifications carry smaller
        // structures. The header is the first member, so its code can be read before the rest is
        // known to be there.
        const auto* n = reinterpret_cast<const NMCUSTOMDRAW*>(l);
        if (n->hdr.code != NM_CUSTOMDRAW)
            break;
        g_requests.push_back({m, n->hdc, n->dwDrawStage, n->uItemState, UINT(n->hdr.idFrom), n->hdr.hwndFrom, n->rc});
        // The host fills the face only when it also tells the control to skip its own drawing.
        // With CDRF_DODEFAULT it notes the request and leaves the picture to the control.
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
    // A class name can be registered once per process, while many tests come through here. The
    // flag is set from the result, so a failed registration is tried again by the next caller.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ownerHost;
        wc.lpszClassName = L"OwnerHost";
        // A system colour stands in for a brush as its index plus one; the one keeps index 0 apart
        // from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_BTNFACE + 1));
        registered = RegisterClassW(&wc) != 0;
    }
    HWND host = CreateWindowExW(0, L"OwnerHost", L"", WS_POPUP | WS_VISIBLE, 30, 30, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    // The window is made active and waited for, so that focus and painting work in the test that
    // follows. A timeout is reported here, but the handle is still returned.
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(host)));
    return host;
}

HWND button(HWND host, const wchar_t* text, DWORD style, int id, const QRect& r = QRect(20, 20, 120, 30))
{
    // For a child window the menu argument carries the control id. It comes back as the low word
    // of WM_COMMAND's wParam and as CtlID or idFrom in the drawing requests.
    return CreateWindowExW(0, L"Button", text, WS_CHILD | WS_VISIBLE | style, r.x(), r.y(), r.width(), r.height(), host,
                           reinterpret_cast<HMENU>(quintptr(id)), nullptr, nullptr);
}

QImage picture(HWND h)
{
    // Goes through QControlFromWindow, which makes the Qt control when the button has none yet.
    // Tests of buttons that paint themselves must therefore use shown() instead.
    return QControlFromWindow(h)->grab().toImage();
}

// Themes back on, whatever a test switched.
struct ThemeGuard
{
    // Done in the destructor so that it also happens when a failed ASSERT leaves the test early.
    // Otherwise the switched-off themes would reach the tests that run later.
    ~ThemeGuard() { SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT); }
};

// A 32-bit memory context of the size, white.
struct MemoryDC
{
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    MemoryDC(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(nullptr, w, h);
        // The bitmap that was selected before is remembered, because the destructor has to put it
        // back: a bitmap still selected into a context cannot be deleted.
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
        // Right and bottom are exclusive, as in every RECT: {4, 4, 12, 12} looks at 8 x 8 = 64
        // pixels. Each comparison adds 1 for a match and 0 otherwise.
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

    // Counted from the end, because the button may have been painted before the picture was taken.
    // The last painting leaves the colour question and then the drawing request as the final two
    // entries.
    ASSERT_GE(g_requests.size(), 2u);
    // These references point into the vector and end with the next clear() or push_back, so all
    // checks on them stand before the press below.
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
    // Cleared after the press, so that the last entry surely comes from painting the button while
    // it is held down. The mouse is released only after that state has been checked.
    g_requests.clear();
    picture(b);
    ASSERT_FALSE(g_requests.empty());
    EXPECT_EQ(g_requests.back().state & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);
    QTest::mouseRelease(qt, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_FALSE(g_commands.empty());
    // The low word is the id 7, the high word the notification code. BN_CLICKED is 0, so the whole
    // value is 7.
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
    // One round per row: the look, the host's answer to custom draw, whether the middle of the box
    // should then be green, and whether the host should be asked by WM_NOTIFY at all.
    struct Case
    {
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
        // Zero switches the themes off for the whole program, which the next two checks confirm by
        // IsAppThemed and by a null theme handle. The button itself stays the same through all
        // rounds.
        SetThemeAppProperties(c.themed ? STAP_ALLOW_CONTROLS : 0);
        EXPECT_EQ(bool(IsAppThemed()), c.themed);
        EXPECT_EQ(OpenThemeData(box, L"BUTTON") != nullptr, c.themed);
        // The classic row also gets CDRF_SKIPDEFAULT. Were a classic button to ask for custom
        // draw, the host would paint it green and the row would fail.
        g_customDrawAnswer = c.answer;
        g_requests.clear();
        const QImage image = picture(box);
        EXPECT_EQ(image.pixelColor(60, 15) == QColor(0, 200, 0), c.green);
        // The custom draw request comes after the colour question, so looking at the last entry is
        // enough. A classic button may still have asked for colours, which does not count as being
        // asked here.
        const bool asked = !g_requests.empty() && g_requests.back().message == UINT(WM_NOTIFY);
        EXPECT_EQ(asked, c.customDraw);
        if (asked) {
            ASSERT_GE(g_requests.size(), 2u);
            // A check box asks with WM_CTLCOLORSTATIC, unlike the owner-drawn button above, which
            // asks with WM_CTLCOLORBTN.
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
        // The bitmap is taken out of the context before the image list reads it, as a bitmap
        // should not be selected anywhere while it is added.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // White is the colour to be made transparent. The bitmap is blue throughout, so the whole
    // image stays opaque. The result is the index of the new image, 0 for the first one.
    ASSERT_EQ(ImageList_AddMasked(list, blue, RGB(255, 255, 255)), 0);
    struct Case
    {
        const wchar_t* text;
        UINT align;
        int leftMargin;
        int expectedX; // the image's left edge in a 120 x 30 button
    };
    // On the left the image starts at the margin, 5. Centred without a text, it starts at (120 -
    // 16) / 2 = 52.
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
        // Three points in the middle row fix the place of the image. For the centred one, 53 must
        // be blue, 51 must not be, and 66 must be blue again, as the 16 pixels run from 52 to 67.
        EXPECT_EQ(image.pixelColor(c.expectedX + 1, 15), QColor(0, 0, 255));
        EXPECT_NE(image.pixelColor(c.expectedX - 1, 15), QColor(0, 0, 255));
        EXPECT_EQ(image.pixelColor(c.expectedX + 14, 15), QColor(0, 0, 255));
        // Removed in each round because the next button is made at the same place. The image list
        // outlives the buttons that use it and is destroyed by the test afterwards.
        DestroyWindow(b);
    }
    ImageList_Destroy(list);
    DeleteObject(blue);
    DestroyWindow(host);
}

TEST(Win32Buttons, FrameControlsAndThemePartsDrawEachState)
{
    ThemeGuard themes;
    // One context holds both controls side by side: the box in columns 0 to 15 and the push frame
    // in columns 20 to 59.
    MemoryDC mem(60, 20);
    const RECT box{0, 0, 16, 16};
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    // The classic check box: a tick only when checked, grey when inactive.
    EXPECT_TRUE(DrawFrameControl(mem.dc, const_cast<RECT*>(&box), DFC_BUTTON, DFCS_BUTTONCHECK));
    // Only the inner 8 x 8 pixels are counted, so the frame of the box cannot be taken for a tick,
    // whatever its colour.
    EXPECT_EQ(mem.count(RECT{4, 4, 12, 12}, text), 0);
    EXPECT_TRUE(DrawFrameControl(mem.dc, const_cast<RECT*>(&box), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_GT(mem.count(RECT{4, 4, 12, 12}, text), 0);
    EXPECT_TRUE(DrawFrameControl(mem.dc, const_cast<RECT*>(&box), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE));
    // The box is drawn over the checked one from the step before, so the centre also shows that
    // the inside is filled anew and no tick is left there.
    EXPECT_EQ(GetPixel(mem.dc, 8, 8), GetSysColor(COLOR_BTNFACE));
    // A raised push frame: light top-left, dark bottom-right; pushed the other way.
    RECT push{20, 0, 60, 20};
    EXPECT_TRUE(DrawFrameControl(mem.dc, &push, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_EQ(GetPixel(mem.dc, 20, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The last pixel of the frame is (59, 19), one less than right and bottom, because the edges
    // of a RECT are exclusive.
    EXPECT_EQ(GetPixel(mem.dc, 59, 19), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_TRUE(DrawFrameControl(mem.dc, &push, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_EQ(GetPixel(mem.dc, 20, 0), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_FALSE(DrawFrameControl(mem.dc, &push, 3, DFCS_BUTTONPUSH)) << "only buttons are frame controls here";

    // Theme parts draw differently per state; no theme without visual styles.
    HTHEME theme = OpenThemeData(nullptr, L"EDIT;BUTTON");
    // The list names two classes and one match is enough for a handle. The parts drawn below
    // belong to BUTTON, so the handle must be able to draw these.
    ASSERT_TRUE(theme);
    // Draws one check box state on a fresh white context and copies it into a QImage, so that two
    // states can be compared as whole pictures. A context used twice would mix them.
    const auto drawn = [&](int state) {
        MemoryDC part(20, 20);
        const RECT r{0, 0, 20, 20};
        // The result is an HRESULT, where negative values are failures; hence the comparison with
        // 0 instead of a test for true.
        EXPECT_GE(DrawThemeBackground(theme, part.dc, BP_CHECKBOX, state, &r, nullptr), 0);
        QImage out(20, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const COLORREF c = GetPixel(part.dc, x, y);
                // A COLORREF holds red in its lowest byte and QRgb holds blue there, so the
                // channels are taken apart and put together again.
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
    // A shared cursor is loaded once, so both ways of asking for it must give the same handle.
    EXPECT_EQ(LoadImageW(nullptr, IDC_SIZEWE, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED),
              reinterpret_cast<HANDLE>(LoadCursorW(nullptr, IDC_SIZEWE)));
    EXPECT_FALSE(LoadImageW(nullptr, IDC_ARROW, IMAGE_ICON, 0, 0, LR_SHARED)) << "only cursors load here";

    // A 32 x 32 cursor whose left half is transparent by its mask.
    HBITMAP color = CreateCompatibleBitmap(nullptr, 32, 32);
    // One bit per pixel makes 32 / 8 = 4 bytes a row. A set bit in the mask means transparent, so
    // the first two bytes clear columns 0 to 15 and the last two keep columns 16 to 31.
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
    // FALSE asks for a cursor instead of an icon; only then do the 3 and 5 count as the hot spot.
    // The system copies both bitmaps, so the test still owns its own and deletes them at the end.
    ICONINFO info{FALSE, 3, 5, mask, color};
    HCURSOR cursor = CreateIconIndirect(&info);
    ASSERT_TRUE(cursor);

    // Shown over a window, the cursor is the bitmap with its hot spot.
    HWND host = makeOwnerHost();
    QWidget* w = QWidgetFromWindow(host);
    // The mouse is brought over the window first, as the test reads the cursor back from this
    // window's widget.
    QTest::mouseMove(w, QPoint(50, 50));
    SetCursor(cursor);
    const QCursor shown = w->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(3, 5));
    const QImage image = shown.pixmap().toImage();
    // Column 4 lies in the masked half and must be clear, column 20 in the other half and must
    // show the red of the colour bitmap.
    EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0);
    EXPECT_EQ(image.pixelColor(20, 4), QColor(255, 0, 0));
    // Another cursor is set before the made one is destroyed, since a cursor must not be destroyed
    // while it is in use.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(DestroyCursor(cursor)) << "a made cursor goes once";
    EXPECT_TRUE(DestroyCursor(LoadCursorW(nullptr, IDC_ARROW))) << "shared cursors stay";
    DeleteObject(color);
    DeleteObject(mask);
    DeleteObject(red);
    DestroyWindow(host);
}

namespace {

bool g_colourAnswer = false;                    // the host answers WM_CTLCOLOR* with red on yellow
std::vector<std::pair<WPARAM, HWND>> g_clicked; // WM_COMMAND in order

// Builds on ownerHost: it can answer the colour questions with its own colours, keeps the sender
// of each command, and writes captions on faces the owner has filled. Questions answered here
// return before ownerHost is called, so they are noted once and not twice.
LRESULT faceHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (g_colourAnswer && (m == WM_CTLCOLORBTN || m == WM_CTLCOLORSTATIC)) {
        g_requests.push_back({m, reinterpret_cast<HDC>(w), 0, 0, 0, reinterpret_cast<HWND>(l), {}});
        SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 0, 0));
        // The button paints with the brush after this call has returned, so the brush must live
        // on. One static brush serves all questions and spares making a new one each time.
        static HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
        return reinterpret_cast<LRESULT>(yellow);
    }
    if (m == WM_COMMAND)
        g_clicked.emplace_back(w, reinterpret_cast<HWND>(l));
    // Called before the caption is drawn, because ownerHost fills the whole face and would cover
    // the text.
    const LRESULT result = ownerHost(h, m, w, l);
    // What the owner draws whole carries its caption, so that a person sees
    // which button the coloured face is.
    HDC dc = nullptr;
    HWND item = nullptr;
    RECT face{};
    if (m == WM_DRAWITEM) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        dc = d->hDC;
        item = d->hwndItem;
        face = d->rcItem;
    } else if (m == WM_NOTIFY && (g_customDrawAnswer & CDRF_SKIPDEFAULT)) {
        // Reached only when the host skips the control's own drawing. Otherwise the control would
        // still paint its text and the caption would be there twice.
        const auto* n = reinterpret_cast<const NMCUSTOMDRAW*>(l);
        if (n->hdr.code == NM_CUSTOMDRAW) {
            dc = n->hdc;
            item = n->hdr.hwndFrom;
            face = n->rc;
        }
    }
    // The context is set only in the two cases where the owner drew the face; for all other
    // messages the result goes straight back.
    if (dc) {
        wchar_t caption[64] = L"";
        GetWindowTextW(item, caption, 64);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, caption, -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    return result;
}

// Works like makeOwnerHost, with a class of its own. With show set to false the window stays
// hidden, so that a test can add its buttons before the window is shown and gives away the focus.
HWND makeFaceHost(bool show = true)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = faceHost;
        wc.lpszClassName = L"FaceHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_BTNFACE + 1));
        registered = RegisterClassW(&wc) != 0;
    }
    HWND host = CreateWindowExW(0, L"FaceHost", L"", WS_POPUP | (show ? WS_VISIBLE : 0), 30, 30, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    if (show) {
        QApplication::setActiveWindow(QWidgetFromWindow(host));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(host)));
    }
    return host;
}

// Whether the window holds a Qt control (a button or a group box).
bool hasQtButton(HWND b)
{
    // Looks for child widgets below the button's own window widget. Asking QControlFromWindow
    // instead would make the very control whose absence is to be checked.
    return !QWidgetFromWindow(b)->findChildren<QWidget*>().isEmpty();
}

// The window's own picture, as the screen shows it.
QImage shown(HWND host, const QRect& area)
{
    QWidget* window = QWidgetFromWindow(host);
    // The first picture is dropped, so whatever the first painting still changes is settled in the
    // second. Both paintings send their requests to the parent, which is why tests read g_requests
    // from its end.
    window->grab();
    return window->grab().toImage().copy(area);
}

} // namespace

TEST(Win32Buttons, AButtonPaintsItselfAsItsQtButtonWouldAndMakesOneOnRequest)
{
    ThemeGuard themes;
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    HBITMAP green = CreateCompatibleBitmap(nullptr, 16, 16);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, green);
        RECT r{0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ImageList_AddMasked(list, green, RGB(255, 255, 255));
    // One row per look: the style and check state, whether the parent answers with its colours,
    // whether the button has the focus, is held down or carries an image, and the theme and custom
    // draw answer in force.
    struct Case
    {
        const char* what;
        const wchar_t* text;
        DWORD style;
        WPARAM check;
        bool colourAnswer;
        bool focus;
        bool pushed;
        bool images;
        bool themed;
        LRESULT customDraw;
        // The mask takes the button's type out of the style, leaving aside flags such as
        // WS_DISABLED. This is the one kind of row in which a Qt control is expected from the
        // start.
        bool untitledGroup() const { return (style & BS_TYPEMASK) == BS_GROUPBOX && !*text; }
    };
    const std::vector<Case> cases{
        {"push", L"&Speichern", BS_PUSHBUTTON, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"default push", L"OK", BS_DEFPUSHBUTTON, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"focused push", L"Abbrechen", BS_PUSHBUTTON, BST_UNCHECKED, false, true, false, false, true, CDRF_DODEFAULT},
        {"pushed", L"Abbrechen", BS_PUSHBUTTON, BST_UNCHECKED, false, false, true, false, true, CDRF_DODEFAULT},
        {"disabled push", L"Löschen", BS_PUSHBUTTON | WS_DISABLED, BST_UNCHECKED, true, false, false, false, true, CDRF_DODEFAULT},
        {"push in the parent's colours", L"Drucken", BS_PUSHBUTTON, BST_UNCHECKED, true, false, false, false, true, CDRF_DODEFAULT},
        {"classic push", L"Drucken", BS_PUSHBUTTON, BST_UNCHECKED, true, false, false, false, false, CDRF_DODEFAULT},
        {"push with an image", L"Datum", BS_PUSHBUTTON, BST_UNCHECKED, false, false, false, true, true, CDRF_DODEFAULT},
        {"check box", L"&Gesperrt", BS_AUTOCHECKBOX, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"checked", L"Gesperrt", BS_AUTOCHECKBOX, BST_CHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"indeterminate", L"Gesperrt", BS_AUTO3STATE, BST_INDETERMINATE, false, false, false, false, true, CDRF_DODEFAULT},
        {"checked in the parent's colours", L"Gesperrt", BS_CHECKBOX, BST_CHECKED, true, true, false, false, true, CDRF_DODEFAULT},
        {"disabled checked", L"Gesperrt", BS_AUTOCHECKBOX | WS_DISABLED, BST_CHECKED, true, false, false, false, true, CDRF_DODEFAULT},
        {"radio", L"Privatkunde", BS_AUTORADIOBUTTON, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"checked radio", L"Firmenkunde", BS_RADIOBUTTON, BST_CHECKED, true, false, false, false, true, CDRF_DODEFAULT},
        {"drawn by the owner", L"Farbe", BS_OWNERDRAW, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"custom drawn whole", L"Farbe", BS_AUTOCHECKBOX, BST_UNCHECKED, false, false, false, false, true, CDRF_SKIPDEFAULT},
        {"group box", L"&Optionen", BS_GROUPBOX, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
        {"group box in the parent's colours", L"Optionen", BS_GROUPBOX, BST_UNCHECKED, true, false, false, false, true, CDRF_DODEFAULT},
        {"disabled group box", L"Optionen", BS_GROUPBOX | WS_DISABLED, BST_UNCHECKED, true, false, false, false, true, CDRF_DODEFAULT},
        {"untitled group box", L"", BS_GROUPBOX, BST_UNCHECKED, false, false, false, false, true, CDRF_DODEFAULT},
    };
    // Wide enough for every caption and high enough for a group box's frame
    // below its title: a person reads each row of the picture.
    const QRect area(20, 20, 150, 52);
    // Each of the 21 rows gets 52 pixels of height, so the strip is 150 x 1092.
    QImage strip(area.width(), area.height() * int(cases.size()), QImage::Format_ARGB32);
    QPainter stripPainter(&strip);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_colourAnswer = c.colourAnswer;
        g_customDrawAnswer = c.customDraw;
        // Set before the window is made, so that even the first painting has the look of the row.
        // For the classic row only the frame of windows stays themed and the controls do not.
        SetThemeAppProperties(c.themed ? STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS : STAP_ALLOW_NONCLIENT);
        HWND host = makeFaceHost();
        HWND b = button(host, c.text, c.style, 7, area);
        SendMessageW(b, BM_SETCHECK, c.check, 0);
        if (c.images) {
            BUTTON_IMAGELIST images{list, RECT{4, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
            SendMessageW(b, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
        }
        if (c.focus)
            SetFocus(b);
        if (c.pushed)
            SendMessageW(b, BM_SETSTATE, TRUE, 0);
        g_requests.clear();
        // Taken before QControlFromWindow is called for the first time in this round; from then on
        // the Qt control does the painting and there would be nothing left to compare it with.
        const QImage own = shown(host, area);
        EXPECT_EQ(hasQtButton(b), c.untitledGroup()) << "painted without a Qt button, but for an untitled group box";
        EXPECT_FALSE(g_requests.empty()) << "the parent was asked for colours";
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), LRESULT(c.check));
        EXPECT_EQ(bool(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED), c.pushed);
        EXPECT_EQ(bool(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_FOCUS), c.focus);

        // Asked for, the Qt control takes over the state and looks the same.
        QWidget* qt = QControlFromWindow(b);
        ASSERT_NE(qt, nullptr);
        EXPECT_EQ(QControlFromWindow(b), qt) << "made once";
        EXPECT_TRUE(qt->isVisible());
        // A group box is no QAbstractButton and has no pressed state, so for a control that is not
        // pressable the style must say group box.
        if (auto* pressable = qobject_cast<QAbstractButton*>(qt))
            EXPECT_EQ(pressable->isDown(), c.pushed);
        else
            EXPECT_EQ((c.style & BS_TYPEMASK), DWORD(BS_GROUPBOX));
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), LRESULT(c.check));
        EXPECT_EQ(bool(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_FOCUS), c.focus) << "the focus moved to it";
        const QImage qtLook = shown(host, area);
        // Compares size and every pixel, so a shift by one pixel or another shade fails the row.
        EXPECT_EQ(qtLook, own);
        stripPainter.drawImage(0, area.height() * row++, own);
        DestroyWindow(host);
    }
    // The painter has to let go of the image before it is saved. The file is written only when the
    // environment variable names a directory; otherwise the strip is just dropped.
    stripPainter.end();
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(strip.save(QDir(dir).filePath(QStringLiteral("native-buttons.png"))));
    }
    // Both answers are globals and would change what later tests see, so they go back to their
    // first values.
    g_colourAnswer = false;
    g_customDrawAnswer = CDRF_DODEFAULT;
    ImageList_Destroy(list);
    DeleteObject(green);
}

namespace {

// A person's mouse and keys on the window of a button, as Qt hands them to it.
void mouse(HWND b, QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
{
    // The event goes straight to the button's widget, with no search for what lies under the
    // point. So a position outside the button still reaches it, as it does for a window that has
    // captured the mouse.
    QWidget* w = QWidgetFromWindow(b);
    // Qt names the button that caused the event apart from those held after it. A move has no
    // cause, and a release names the left button while held is already empty.
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void clickAt(HWND b, const QPoint& at)
{
    mouse(b, QEvent::MouseMove, at, Qt::NoButton);
    mouse(b, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(b, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

std::vector<WORD> codesOf(HWND b)
{
    std::vector<WORD> codes;
    // Keeps the order in which the commands came and takes only those sent by this button. The
    // high word of wParam is the notification code.
    for (const auto& [w, from] : g_clicked)
        if (from == b)
            codes.push_back(HIWORD(w));
    return codes;
}

} // namespace

TEST(Win32Buttons, AButtonWithoutAQtButtonTakesClicksAndKeysAsWindowsDoes)
{
    const QPoint inside(60, 15);
    // The button is 120 wide, so x = 200 lies to its right, while (60, 15) is its middle.
    const QPoint outside(200, 15);
    struct Case
    {
        const char* what;
        DWORD style;
        std::function<void(HWND)> input;
        std::vector<WORD> codes; // what the parent hears, in order
        LRESULT check;           // afterwards
    };
    const std::vector<Case> cases{
        {"a click", BS_PUSHBUTTON, [&](HWND b) { clickAt(b, inside); }, {BN_CLICKED}, BST_UNCHECKED},
        {"a double click clicks twice", BS_PUSHBUTTON, [&](HWND b) {
             // Qt reports the second press of a double click as its own event type, not as a
             // press. The button must treat it as one, so that both releases give a click.
             clickAt(b, inside);
             mouse(b, QEvent::MouseButtonDblClick, inside, Qt::LeftButton);
             mouse(b, QEvent::MouseButtonRelease, inside, Qt::NoButton);
         },
         {BN_CLICKED, BN_CLICKED},
         BST_UNCHECKED},
        {"released outside", BS_PUSHBUTTON, [&](HWND b) {
             // Pressing captures the mouse, so moves outside still arrive and can raise the
             // button. Letting go out there ends the capture without a command.
             mouse(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
             EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
             EXPECT_EQ(GetCapture(), b);
             mouse(b, QEvent::MouseMove, outside, Qt::LeftButton);
             EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "raised while the mouse is away";
             mouse(b, QEvent::MouseButtonRelease, outside, Qt::NoButton);
             EXPECT_EQ(GetCapture(), nullptr);
         },
         {},
         BST_UNCHECKED},
        {"away and back", BS_PUSHBUTTON, [&](HWND b) {
             // The press is not given up by leaving the button: as long as the mouse is held,
             // coming back makes the release count as a click.
             mouse(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
             mouse(b, QEvent::MouseMove, outside, Qt::LeftButton);
             mouse(b, QEvent::MouseMove, inside, Qt::LeftButton);
             mouse(b, QEvent::MouseButtonRelease, inside, Qt::NoButton);
         },
         {BN_CLICKED},
         BST_UNCHECKED},
        {"the space key", BS_PUSHBUTTON, [&](HWND b) {
             // The key works like the mouse: pressing it holds the button down, and the command
             // comes when it is let go.
             SetFocus(b);
             QTest::keyPress(QWidgetFromWindow(b), Qt::Key_Space);
             EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
             QTest::keyRelease(QWidgetFromWindow(b), Qt::Key_Space);
         },
         {BN_CLICKED},
         BST_UNCHECKED},
        {"Escape lets the space key go", BS_PUSHBUTTON, [&](HWND b) {
             // Escape ends the press while the space key is still down, so the later release of
             // the key finds nothing to click.
             SetFocus(b);
             QTest::keyPress(QWidgetFromWindow(b), Qt::Key_Space);
             QTest::keyClick(QWidgetFromWindow(b), Qt::Key_Escape);
             QTest::keyRelease(QWidgetFromWindow(b), Qt::Key_Space);
         },
         {},
         BST_UNCHECKED},
        {"Return on a default button", BS_DEFPUSHBUTTON, [&](HWND b) {
             SetFocus(b);
             QTest::keyClick(QWidgetFromWindow(b), Qt::Key_Return);
         },
         {BN_CLICKED},
         BST_UNCHECKED},
        {"an automatic check box", BS_AUTOCHECKBOX, [&](HWND b) { clickAt(b, inside); }, {BN_CLICKED}, BST_CHECKED},
        {"checked and unchecked", BS_AUTOCHECKBOX, [&](HWND b) {
             clickAt(b, inside);
             QTest::keyClick(QWidgetFromWindow(b), Qt::Key_Space);
         },
         {BN_CLICKED, BN_CLICKED},
         BST_UNCHECKED},
        {"a check box left to its parent", BS_CHECKBOX, [&](HWND b) { clickAt(b, inside); }, {BN_CLICKED}, BST_UNCHECKED},
        {"three states", BS_AUTO3STATE, [&](HWND b) {
             // Starting unchecked, the first click gives the indeterminate state and the second
             // the checked one; the parent hears of both.
             clickAt(b, inside);
             EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), LRESULT(BST_INDETERMINATE));
             clickAt(b, inside);
         },
         {BN_CLICKED, BN_CLICKED},
         BST_CHECKED},
        {"an automatic radio button stays checked", BS_AUTORADIOBUTTON, [&](HWND b) {
             // The second click changes nothing, yet the parent is told of it all the same.
             clickAt(b, inside);
             clickAt(b, inside);
         },
         {BN_CLICKED, BN_CLICKED},
         BST_CHECKED},
        {"focus told", BS_PUSHBUTTON | BS_NOTIFY, [&](HWND b) {
             // BS_NOTIFY is what makes a button report its focus. The press takes the focus first,
             // so BN_SETFOCUS comes ahead of the click, and handing the focus to the parent adds
             // BN_KILLFOCUS.
             clickAt(b, inside);
             SetFocus(GetParent(b));
         },
         {BN_SETFOCUS, BN_CLICKED, BN_KILLFOCUS},
         BST_UNCHECKED},
        {"disabled", BS_AUTOCHECKBOX | WS_DISABLED, [&](HWND b) {
             // Neither the mouse nor a click sent as a message gets through to a disabled button:
             // no command is sent and the box stays unchecked.
             clickAt(b, inside);
             SendMessageW(b, BM_CLICK, 0, 0);
         },
         {},
         BST_UNCHECKED},
        {"BM_CLICK", BS_AUTOCHECKBOX, [&](HWND b) { SendMessageW(b, BM_CLICK, 0, 0); }, {BN_CLICKED}, BST_CHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND host = makeFaceHost();
        HWND b = button(host, L"&Übernehmen", c.style | WS_TABSTOP, 9);
        // Cleared after the button is made, so that only what the input causes is compared. The
        // vector is global and also holds the commands of earlier rounds.
        g_clicked.clear();
        c.input(b);
        EXPECT_EQ(codesOf(b), c.codes);
        EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.check);
        EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << "raised again";
        EXPECT_FALSE(hasQtButton(b)) << "no Qt button was needed";
        DestroyWindow(host);
    }
}

TEST(Win32Buttons, AutomaticRadioButtonsOfAGroupCheckOneAtATime)
{
    HWND host = makeFaceHost();
    // WS_GROUP opens a group that runs to the next button with that style. So the first two
    // buttons belong together and the third begins a group of its own.
    HWND first = button(host, L"Privatkunde", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1, QRect(10, 10, 120, 24));
    HWND second = button(host, L"Firmenkunde", BS_AUTORADIOBUTTON, 2, QRect(10, 40, 120, 24));
    HWND other = button(host, L"Versand", BS_AUTORADIOBUTTON | WS_GROUP, 3, QRect(10, 70, 120, 24));
    SendMessageW(first, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    clickAt(second, QPoint(30, 12));
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED)) << "another group";
    // With its Qt button made, the group still checks one at a time.
    ASSERT_NE(QControlFromWindow(first), nullptr);
    // Now one button of the group is a Qt control and the other still paints itself, so the
    // unchecking has to work across both kinds.
    QTest::mouseClick(QControlFromWindow(first), Qt::LeftButton);
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    QTest::mouseClick(QControlFromWindow(first), Qt::LeftButton);
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED)) << "its own click leaves it checked";
    DestroyWindow(host);
}

TEST(Win32Buttons, AWindowShownGivesTheFocusToItsFirstEnabledButtonAsBefore)
{
    // Hidden until the buttons exist, as the focus is given out when the window is shown. The
    // disabled button comes first in order and has to be passed over.
    HWND host = makeFaceHost(false);
    HWND disabled = button(host, L"Löschen", BS_PUSHBUTTON | WS_DISABLED, 1, QRect(10, 10, 100, 26));
    HWND first = button(host, L"Speichern", BS_PUSHBUTTON, 2, QRect(10, 40, 100, 26));
    button(host, L"Abbrechen", BS_PUSHBUTTON, 3, QRect(10, 70, 100, 26));
    ShowWindow(host, SW_SHOW);
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    ASSERT_TRUE(QTest::qWaitForWindowActive(QWidgetFromWindow(host)));
    // The focus may arrive through the event loop after the window has become active, so it is
    // waited for, up to two seconds.
    EXPECT_TRUE(waitFor([&] { return GetFocus() == first; }, 2000));
    EXPECT_FALSE(hasQtButton(first));
    // Enabled later, the first button takes its place in the order again.
    EnableWindow(disabled, TRUE);
    // Only the readiness to take the focus by Tab is checked here; the test does not expect the
    // focus to move because a button was enabled.
    EXPECT_EQ(QWidgetFromWindow(disabled)->focusPolicy(), Qt::TabFocus);
    DestroyWindow(host);
}

TEST(Win32Buttons, InADialogTabMnemonicsSpaceAndReturnReachButtonsWithoutQtButtons)
{
    HWND dialog = makeFaceHost();
    HWND save = button(dialog, L"&Speichern", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, QRect(10, 10, 100, 26));
    HWND remove = button(dialog, L"&Löschen", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 5, QRect(10, 40, 100, 26));
    HWND locked = button(dialog, L"&Gesperrt", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 6, QRect(10, 70, 100, 26));
    // Sends the key to whichever window has the focus at the time of the call, as a keyboard does.
    // So each key depends on where the one before left the focus.
    const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QWidgetFromWindow(GetFocus()), Qt::Key(k), mods);
    };
    DialogFilter filter(dialog);
    // The filter stays in place for all keys up to Return and is taken out before the final counts
    // are compared.
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    SetFocus(save);
    g_clicked.clear();
    key(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), remove);
    key(Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), locked);
    key(Qt::Key_Space);
    EXPECT_EQ(SendMessageW(locked, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED)) << "space clicks the focused box";
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), remove);
    // The focus is on the second button here, so the change of the check box can only come from
    // Alt+G, the letter marked in its caption.
    key(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(SendMessageW(locked, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED)) << "its mnemonic clicks it";
    SetFocus(locked);
    key(Qt::Key_Return);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    // The two clicks are those of the space key and of Alt+G. Return, pressed while the box had
    // the focus, must not add a third, but go to the default button.
    EXPECT_EQ(codesOf(locked), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));
    EXPECT_EQ(std::count(g_clicked.begin(), g_clicked.end(), std::make_pair(WPARAM(MAKEWPARAM(IDOK, BN_CLICKED)), save)), 1)
        << "Return presses the default button";
    EXPECT_TRUE(codesOf(remove).empty());
    for (HWND b : {save, remove, locked})
        EXPECT_FALSE(hasQtButton(b));
    DestroyWindow(dialog);
}

TEST(Win32Buttons, AButtonIsHotForItsOwnerWhileTheMouseIsOverIt)
{
    ThemeGuard themes;
    HWND host = makeFaceHost();
    HWND box = button(host, L"Gesperrt", BS_AUTOCHECKBOX, 4);
    // Paints the window anew and returns the state from the last custom draw request of the box.
    // Colour questions are passed over, as they carry no state.
    const auto lastDrawState = [&] {
        g_requests.clear();
        shown(host, QRect(0, 0, 200, 100));
        // Starts with all bits set, so that a request that never came makes the checks for a cool
        // button fail instead of passing unseen.
        UINT state = ~0u;
        for (const Request& r : g_requests)
            if (r.message == WM_NOTIFY && r.item == box)
                state = r.state;
        return state;
    };
    EXPECT_FALSE(lastDrawState() & CDIS_HOT);
    mouse(box, QEvent::MouseMove, QPoint(30, 10), Qt::NoButton);
    EXPECT_TRUE(lastDrawState() & CDIS_HOT);
    // The event is sent by hand, as the earlier move was too: the test does not move the real
    // mouse, so nothing else would tell the button that it left.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(QWidgetFromWindow(box), &leave);
    EXPECT_FALSE(lastDrawState() & CDIS_HOT) << "cool again once the mouse left";
    EXPECT_FALSE(hasQtButton(box));
    DestroyWindow(host);
}

TEST(Win32Buttons, AnOwnerDrawnButtonWithoutAQtButtonAsksOnOneContextAndShowsItsStates)
{
    ThemeGuard themes;
    HWND host = makeFaceHost();
    HWND b = button(host, L"&Speichern", BS_OWNERDRAW, 7);
    // Paints through shown(), so no Qt control is made, and returns copies of this button's
    // requests alone.
    const auto requests = [&] {
        g_requests.clear();
        shown(host, QRect(0, 0, 200, 100));
        std::vector<Request> mine;
        for (const Request& r : g_requests)
            if (r.item == b)
                mine.push_back(r);
        return mine;
    };
    // Each paint asks twice: the colours, then the drawing.
    std::vector<Request> asked = requests();
    ASSERT_GE(asked.size(), 2u);
    // An odd number would mean that a colour question or a drawing request came without its
    // partner.
    ASSERT_EQ(asked.size() % 2, 0u);
    // Both references point into asked and are good until it gets new contents after the press
    // below.
    const Request& colour = asked[asked.size() - 2];
    const Request& draw = asked.back();
    EXPECT_EQ(colour.message, UINT(WM_CTLCOLORBTN));
    EXPECT_EQ(draw.message, UINT(WM_DRAWITEM));
    EXPECT_EQ(colour.dc, draw.dc) << "the colours are asked on the drawing's own context";
    EXPECT_EQ(draw.rect.right - draw.rect.left, 120);
    // Zero means not selected, not focused and not disabled: the resting state to which the later
    // ones are compared.
    EXPECT_EQ(draw.state, 0u);

    mouse(b, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    asked = requests();
    ASSERT_FALSE(asked.empty());
    // Pressing the button both selects it and gives it the focus, without a SetFocus call from the
    // test. The mouse is still held while this is painted.
    EXPECT_EQ(asked.back().state & (ODS_SELECTED | ODS_FOCUS), UINT(ODS_SELECTED | ODS_FOCUS));
    g_clicked.clear();
    mouse(b, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    // The list was emptied between press and release, so this click came from the release.
    EXPECT_EQ(codesOf(b), (std::vector<WORD>{BN_CLICKED}));
    EnableWindow(b, FALSE);
    asked = requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked.back().state & ODS_DISABLED);
    EXPECT_FALSE(hasQtButton(b));
    DestroyWindow(host);
}
