// How the system controls look: drop-down combo boxes one line high with their
// list below, disabled controls in the system's grey while the parent's colour
// answer reaches the enabled ones, read-only edits on the button face, static
// texts that paint as their label would, captions drawn as QPainter draws
// them, and a whole native dialog as a picture (written to WINVYX_SCREENSHOTS when that is set).
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The wParam of each WM_COMMAND in order: control id in the low word, notification code in the
// high word.
std::vector<WPARAM> g_commands;
bool g_colour = false; // the parent answers WM_CTLCOLOR* with red on yellow

// The parent of the controls under test. With g_colour off, the colour questions fall through to
// DefWindowProcW and the controls get the system's colours.
LRESULT lookHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        g_commands.push_back(w);
    // The WM_CTLCOLOR messages from edit to static are consecutive numbers, so one range takes in
    // edits, list boxes, buttons, dialogs, scroll bars and static texts.
    if (g_colour && m >= WM_CTLCOLOREDIT && m <= WM_CTLCOLORSTATIC) {
        SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 0, 0));
        // Made once and kept for the life of the process: the control goes on using the brush
        // after this answer, and a new one for each question would pile up.
        static HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
        return reinterpret_cast<LRESULT>(yellow);
    }
    return DefWindowProcW(h, m, w, l);
}

// Makes a host with the button face as its ground and returns once it is on screen, because popups
// are checked against real screen positions. The caller destroys it.
HWND makeHost(int width, int height)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = lookHost;
    wc.lpszClassName = L"LookHost";
    // A system colour stands in for a brush as its index plus one, so that index 0 is not taken
    // for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_BTNFACE + 1));
    // After the first call the class exists already and this fails without effect, so the result
    // is not looked at.
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"LookHost", L"Kunde", WS_POPUP | WS_VISIBLE, 40, 40, width, height, nullptr, nullptr,
                                nullptr, nullptr);
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(host)));
    return host;
}

// Places a visible control at r in the host's client coordinates. For a child window the menu
// argument carries the control id, which comes back in the low word of WM_COMMAND.
HWND child(HWND host, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, const QRect& r, int id = 0)
{
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.x(), r.y(), r.width(), r.height(), host,
                           reinterpret_cast<HMENU>(quintptr(id)), nullptr, nullptr);
}

// The outer height. For a drop-down combo box this is the closed box, without the list that
// droppedHeight counts in.
int windowHeight(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    return r.bottom - r.top;
}

// The height of the box together with its list, whether or not the list is open.
int droppedHeight(HWND combo)
{
    RECT r{};
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r)), CB_OKAY);
    return r.bottom - r.top;
}

// Qt shows the list in a top-level window of its own, so the view's window is the popup and not
// the host. Null when the control is not a combo box.
QWidget* popupOf(HWND combo)
{
    auto* box = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    return box ? box->view()->window() : nullptr;
}

// The window's picture with its open popups where the screen shows them.
QImage picture(HWND top, const std::vector<QWidget*>& popups)
{
    QWidget* window = QWidgetFromWindow(top);
    // Grown by each popup below, so a list that reaches past the window's edge is not cut off.
    QRect area = window->geometry();
    for (QWidget* p : popups)
        area |= p->geometry();
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Subtracting the area's corner turns screen positions into positions in the image. The window
    // goes first so that the popups lie over it, as on screen.
    painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    for (QWidget* p : popups)
        painter.drawPixmap(p->geometry().topLeft() - area.topLeft(), p->grab());
    return image;
}

QColor gdiColour(COLORREF c)
{
    // Taken apart by component because a COLORREF has red in its lowest byte, where Qt's packed
    // colour has blue.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// True when at least one pixel has exactly this colour. The blended edges of smoothed letters do
// not count, so text must have some pixels of full ink. The rectangle includes its last row and
// column and must lie within the image.
bool hasColour(const QImage& image, const QRect& r, const QColor& colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(Win32Look, DropDownComboBoxesAreOneLineHighAndTheirListTakesTheRest)
{
    HWND host = makeHost(300, 400);
    HWND edit = child(host, L"Edit", L"", 0, WS_EX_CLIENTEDGE, QRect(10, 10, 150, 24));
    HWND combo = child(host, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, WS_EX_CLIENTEDGE, QRect(10, 40, 150, 150), 9);
    // Thirty entries are more than the list has room for, so its height comes from the size asked
    // for and not from the number of entries.
    for (int i = 0; i < 30; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(QStringLiteral("Zeile %1").arg(i).toStdWString().c_str()));
    // Measured and not written as a number, since it depends on the font and the style; later
    // checks are relative to it.
    const int closed = windowHeight(combo);
    const int line = QControlFromWindow(combo)->fontMetrics().height();
    EXPECT_GE(closed, line);
    // Less than two lines and a frame, so a second line would not fit.
    EXPECT_LT(closed, 2 * line + 8) << "the closed box holds one line";
    EXPECT_LE(std::abs(closed - windowHeight(edit)), 8) << "about as high as an edit field";
    EXPECT_EQ(QWidgetFromWindow(combo)->height(), closed) << "drawn at its closed height";
    EXPECT_EQ(droppedHeight(combo), 150) << "the created height is the box and its list";

    // A greater height goes to the list; the box stays one line high. A
    // smaller one leaves the list as it was.
    SetWindowPos(combo, nullptr, 0, 0, 150, 250, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(windowHeight(combo), closed);
    EXPECT_EQ(droppedHeight(combo), 250);
    // Asks for just the closed height, which would leave nothing for the list; the list keeps what
    // it had.
    MoveWindow(combo, 10, 40, 150, closed, TRUE);
    EXPECT_EQ(droppedHeight(combo), 250);

    // Opened, the list lies below the box and is as high as the rest holds.
    g_commands.clear();
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    QWidget* popup = popupOf(combo);
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    RECT box;
    GetWindowRect(combo, &box);
    // box.bottom is one past the box's last row. One pixel of overlap is allowed, for a shared
    // frame line.
    EXPECT_GE(popup->geometry().top(), box.bottom - 1) << "below the box, not over it";
    const int row = qobject_cast<QComboBox*>(QControlFromWindow(combo))->view()->sizeHintForRow(0);
    // 250 less the closed box is the room for the list. The popup may round this to whole rows: at
    // most one row more, at most two fewer.
    EXPECT_LE(popup->height(), 250 - closed + row);
    EXPECT_GE(popup->height(), 250 - closed - 2 * row);
    EXPECT_EQ(popup->font().toString(), QControlFromWindow(combo)->font().toString()) << "the list writes in the box's font";
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(QWidgetFromWindow(host)->grab().save(QDir(dir).filePath(QStringLiteral("native-combo-closed.png"))));
        EXPECT_TRUE(popup->grab().save(QDir(dir).filePath(QStringLiteral("native-combo-open-list.png"))));
    }
    // Closed by code with nothing chosen, which counts as a cancel; hence CBN_SELENDCANCEL in the
    // sequence expected below.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(popup->isVisible());
    // As with Windows, the end of the choice comes before the close.
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(9, CBN_DROPDOWN), MAKEWPARAM(9, CBN_SELENDCANCEL),
                                               MAKEWPARAM(9, CBN_CLOSEUP)}));

    // A larger font makes a higher closed box, still one line; the list
    // keeps its height.
    LOGFONTW lf{};
    // A negative height is the height of the characters themselves. Twice the old line height
    // makes sure that the box has to grow.
    lf.lfHeight = -2 * line;
    HFONT big = CreateFontIndirectW(&lf);
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_GT(windowHeight(combo), closed);
    // Both sides are the list's share, the dropped height less the box. The box has grown, so the
    // dropped height must have grown by as much.
    EXPECT_EQ(droppedHeight(combo) - windowHeight(combo), 250 - closed);
    DestroyWindow(host);
    // WM_SETFONT does not hand the font over, so it is deleted here, after the window that used
    // it.
    DeleteObject(big);
}

TEST(Win32Look, DisabledControlsKeepTheSystemGreyAndTheColourAnswerReachesTheEnabledOnes)
{
    // Set before the host is made, so the controls get red on yellow from their first paint.
    g_colour = true;
    HWND host = makeHost(300, 200);
    HWND enabled = child(host, L"Button", L"Speichern", 0, 0, QRect(10, 10, 120, 30));
    HWND disabled = child(host, L"Button", L"Speichern", WS_DISABLED, 0, QRect(150, 10, 120, 30));
    HWND label = child(host, L"Static", L"Kunde", WS_DISABLED, 0, QRect(10, 60, 120, 24));
    QWidget* window = QWidgetFromWindow(host);
    // The picture judged is that of a second paint, after each control has been drawn once.
    window->grab();
    QImage image = window->grab().toImage();
    const QColor red(255, 0, 0);
    // The host has no border, so the rectangles the controls were made with are also their places
    // in the picture.
    EXPECT_TRUE(hasColour(image, QRect(10, 10, 120, 30), red)) << "the enabled button's text in the answered colour";
    EXPECT_FALSE(hasColour(image, QRect(150, 10, 120, 30), red)) << "the disabled button's text is grey";
    EXPECT_FALSE(hasColour(image, QRect(10, 60, 120, 24), red)) << "the disabled label's text is grey";
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
    // The answered colour must not have got into the palette's disabled group, or disabling the
    // control would no longer bring the grey back.
    EXPECT_EQ(QControlFromWindow(disabled)->palette().color(QPalette::Disabled, QPalette::ButtonText), grey);

    // Enabled again, the control shows the answered colour; disabled again, the grey.
    EnableWindow(disabled, TRUE);
    image = window->grab().toImage();
    EXPECT_TRUE(hasColour(image, QRect(150, 10, 120, 30), red));
    EnableWindow(enabled, FALSE);
    image = window->grab().toImage();
    EXPECT_FALSE(hasColour(image, QRect(10, 10, 120, 30), red));

    // A changed answer reaches a control drawn anew, long after its first paint.
    g_colour = false;
    // Enabled first, so the label is one that the parent's answer reaches; it was disabled until
    // now.
    EnableWindow(label, TRUE);
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    image = window->grab().toImage();
    EXPECT_FALSE(hasColour(image, QRect(10, 60, 120, 24), QColor(255, 255, 0)));
    g_colour = true;
    // Just the label is invalidated this time: its own redraw has to ask the parent again rather
    // than reuse the colours of the paint before.
    RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    image = window->grab().toImage();
    EXPECT_TRUE(hasColour(image, QRect(10, 60, 120, 24), QColor(255, 255, 0)));
    DestroyWindow(host);
    // The flag is shared by the tests of this file and has to be off for those that expect the
    // system's colours.
    g_colour = false;
}

TEST(Win32Look, ReadOnlyAndDisabledEditsShowTheButtonFaceAndWritableOnesTheWindowColour)
{
    // Windows asks WM_CTLCOLORSTATIC for a read-only or disabled edit, whose
    // default answer is the button face; a writable one asks WM_CTLCOLOREDIT.
    struct Case
    {
        const char* what;
        DWORD style;
        bool setReadOnly; // made read-only by EM_SETREADONLY after creation
        bool colourAnswer;
        QColor expected;
    };
    // Asked of the system instead of written as numbers, so the test holds under another colour
    // scheme.
    const QColor face = gdiColour(GetSysColor(COLOR_BTNFACE));
    const QColor window = gdiColour(GetSysColor(COLOR_WINDOW));
    const std::vector<Case> cases{
        {"writable", 0, false, false, window},
        {"created read-only", ES_READONLY, false, false, face},
        {"made read-only", 0, true, false, face},
        {"disabled", WS_DISABLED, false, false, face},
        {"multi-line, created read-only", ES_MULTILINE | ES_READONLY, false, false, face},
        {"multi-line, made read-only", ES_MULTILINE, true, false, face},
        {"read-only, answered by the parent", ES_READONLY, false, true, QColor(255, 255, 0)},
    };
    // Were the two colours equal, every case here would pass without showing anything.
    ASSERT_NE(face, window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_colour = c.colourAnswer;
        HWND host = makeHost(300, 100);
        HWND edit = child(host, L"Edit", L"10047", c.style, WS_EX_CLIENTEDGE, QRect(10, 10, 200, 26));
        // The second way to the same state: the style bit at creation and this message must lead
        // to the same colour.
        if (c.setReadOnly)
            SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
        QWidget* shown = QWidgetFromWindow(host);
        shown->grab();
        const QImage image = shown->grab().toImage();
        // Right of the text, inside the sunken border.
        EXPECT_EQ(image.pixelColor(200, 23), c.expected);
        if (c.setReadOnly) {
            // Writable again, it is white again.
            SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
            EXPECT_EQ(shown->grab().toImage().pixelColor(200, 23), window);
        }
        const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        // Holds for one case of the table, the single-line edit created read-only without the
        // parent's colours, so one picture is written.
        if (!dir.isEmpty() && c.style == ES_READONLY && !c.colourAnswer) {
            EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("native-readonly-edit.png"))));
        }
        // A new host for each case, so no colour or state is carried over from the one before.
        DestroyWindow(host);
    }
    g_colour = false;
}

TEST(Win32Look, AStaticTextPaintsItselfAsItsQLabelWouldAndMakesOneOnRequest)
{
    struct Case
    {
        const char* what;
        const wchar_t* text;
        DWORD style;
        bool colourAnswer;
    };
    // In the mnemonic case "&Name && Ort:" shows an underlined N and one ampersand. With
    // SS_NOPREFIX the same text shows each ampersand as it stands. The wrapped and the ellipsis
    // case are longer than the 160 pixels of the field.
    const std::vector<Case> cases{
        {"left", L"Kundennummer:", SS_LEFT, false},
        {"centred", L"Kundennummer", SS_CENTER, false},
        {"right, vertically centred", L"12.500,00", SS_RIGHT | SS_CENTERIMAGE, false},
        {"mnemonic", L"&Name && Ort:", SS_LEFT, false},
        {"no prefix", L"&Name && Ort:", SS_LEFT | SS_NOPREFIX, false},
        {"cut with an ellipsis", L"79098 Freiburg im Breisgau, Kaiser-Joseph-Straße 241", SS_LEFT | SS_ENDELLIPSIS, false},
        {"wrapped", L"Der Kunde hat offene Posten über 1.240,00 EUR aus drei Rechnungen", SS_LEFT, false},
        {"parent's colours", L"Gesperrt", SS_LEFT, true},
        {"disabled", L"Gesperrt", SS_LEFT | WS_DISABLED, true},
    };
    // The label's place in the host; pictures are cut to it, so nothing around the label enters
    // the comparison.
    const QRect area(10, 10, 160, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_colour = c.colourAnswer;
        HWND host = makeHost(200, 60);
        HWND label = child(host, L"Static", c.text, c.style, 0, area);
        QWidget* window = QWidgetFromWindow(host);
        window->grab();
        // Must be taken before QControlFromWindow is first called for the label. That call makes
        // the QLabel, and the comparison below would then set the label against itself.
        const QImage own = window->grab().toImage().copy(area);
        const bool disabled = c.style & WS_DISABLED;
        // Disabled comes before the parent's answer: the last case has both and must still be
        // grey.
        const QColor ink = disabled         ? QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)
                           : c.colourAnswer ? QColor(255, 0, 0)
                                            : QColor(0, 0, 0);
        // Two blank pictures would compare equal further down; this makes sure that there is text
        // to compare.
        EXPECT_TRUE(hasColour(own, own.rect(), ink)) << "the text is drawn";

        // Asked for, the Qt control is a label with the text as shown, and
        // the window looks the same with it.
        auto* qt = qobject_cast<QLabel*>(QControlFromWindow(label));
        ASSERT_NE(qt, nullptr);
        // A second request has to hand back the same object, since a caller may still hold the
        // first.
        EXPECT_EQ(QControlFromWindow(label), qt) << "made once";
        EXPECT_TRUE(qt->isVisible());
        window->grab();
        // An exact comparison of every pixel in the area, with no tolerance.
        EXPECT_EQ(window->grab().toImage().copy(area), own);
        // From here on the label exists, and a text set through the window has to reach it.
        SetWindowTextW(label, L"Lieferant:");
        EXPECT_EQ(qt->text(), QStringLiteral("Lieferant:"));
        DestroyWindow(host);
    }
    g_colour = false;
}

TEST(Win32Look, ASingleLineEditPaintsItselfAsItsQLineEditWouldAndMakesOneOnRequest)
{
    struct Case
    {
        const char* what;
        const wchar_t* text;
        DWORD style;
        DWORD exStyle;
        bool colourAnswer;
        int margin; // left and right, by EM_SETMARGINS
        bool bigFont;
    };
    // Each case changes something that moves or recolours the text: alignment, border, margins,
    // font, state or length. A case with both ES_READONLY and the parent's colours stands beside
    // the plain ones because a read-only edit asks a different colour message.
    const std::vector<Case> cases{
        {"left, sunken", L"M\u00fcller & S\u00f6hne GmbH", 0, WS_EX_CLIENTEDGE, false, 0, false},
        {"centred, framed", L"14.12.2026", ES_CENTER | WS_BORDER, 0, false, 0, false},
        {"right, with margins", L"12.500,00", ES_RIGHT, WS_EX_CLIENTEDGE, false, 3, false},
        {"password", L"geheim", ES_PASSWORD, WS_EX_CLIENTEDGE, false, 0, false},
        {"read-only", L"10047", ES_READONLY, WS_EX_CLIENTEDGE, false, 0, false},
        {"disabled", L"10047", WS_DISABLED, WS_EX_CLIENTEDGE, true, 0, false},
        {"parent's colours", L"Gesperrt", 0, WS_EX_CLIENTEDGE, true, 0, false},
        {"read-only, parent's colours", L"Gesperrt", ES_READONLY, WS_EX_CLIENTEDGE, true, 0, false},
        {"longer than the field", L"79098 Freiburg im Breisgau, Kaiser-Joseph-Stra\u00dfe 241, Hinterhaus", 0,
         WS_EX_CLIENTEDGE, false, 0, false},
        {"longer, right-aligned", L"79098 Freiburg im Breisgau, Kaiser-Joseph-Stra\u00dfe 241, Hinterhaus", ES_RIGHT,
         WS_EX_CLIENTEDGE, false, 0, false},
        {"a font of its own", L"Kunde 10047", 0, WS_EX_CLIENTEDGE, false, 0, true},
        {"empty", L"", 0, WS_EX_CLIENTEDGE, false, 0, false},
        {"line ends shown as spaces", L"Rampe 3\r\nTor B", 0, WS_EX_CLIENTEDGE, false, 0, false},
    };
    const QRect area(10, 10, 160, 26);
    // One bold font for the case that needs it. It is deleted after the loop, when no window uses
    // it any more.
    HFONT big = CreateFontW(-17, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Serif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_colour = c.colourAnswer;
        HWND host = makeHost(200, 50);
        // ES_AUTOHSCROLL goes to every case, so text wider than the 160 pixels scrolls sideways
        // instead of being limited to the field.
        HWND edit = child(host, L"Edit", c.text, c.style | ES_AUTOHSCROLL, c.exStyle, area);
        // The low word is the left margin and the high word the right one. At 0 nothing is sent,
        // and the field keeps the margins it was made with.
        if (c.margin)
            SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(c.margin, c.margin));
        if (c.bigFont)
            SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
        QWidget* window = QWidgetFromWindow(host);
        window->grab();
        const QImage own = window->grab().toImage().copy(area);
        // Has to stand between the first picture and QControlFromWindow below: it shows that the
        // picture was painted without a QLineEdit, which that call then makes.
        EXPECT_EQ(QWidgetFromWindow(edit)->findChild<QLineEdit*>(), nullptr) << "no Qt control before it is needed";

        auto* qt = qobject_cast<QLineEdit*>(QControlFromWindow(edit));
        ASSERT_NE(qt, nullptr);
        EXPECT_EQ(QControlFromWindow(edit), qt) << "made once";
        // The text itself stays whole: the password comes back readable and the line ends come
        // back as \r\n, although the field shows neither that way.
        EXPECT_EQ(qt->text(), QString::fromWCharArray(c.text));
        window->grab();
        const QImage made = window->grab().toImage().copy(area);
        // An expectation that lets the test go on, so that the two differing pictures can still be
        // written below.
        EXPECT_EQ(made, own);
        const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        // Pictures are written for a mismatch alone. The number in the file name is the case's
        // place in the table, counted from 0; the password case is 3.
        if (!dir.isEmpty() && made != own) {
            own.save(QDir(dir).filePath(QStringLiteral("edit-own-%1.png").arg(&c - cases.data())));
            made.save(QDir(dir).filePath(QStringLiteral("edit-made-%1.png").arg(&c - cases.data())));
        }
        DestroyWindow(host);
    }
    DeleteObject(big);
    g_colour = false;
}

TEST(Win32Look, AFieldThatPaintsItselfShowsAChangeAfterItsFirstPaintAtItsNextOne)
{
    // The field keeps what it laid out and the colours it used between
    // paints: after any change it must look as a field made that way would.
    struct Case
    {
        const char* what;
        const wchar_t* text;
        DWORD style;
        bool colourAnswer;
        // A plain function pointer, so the lambdas in the table cannot capture: they reach the
        // field and the font by their arguments and the parent's answer by the global flag.
        void (*change)(HWND edit, HFONT big);
        // This and the fields below describe a second field, created at once in the state that the
        // change should lead to.
        const wchar_t* finalText;
        DWORD finalStyle;
        bool finalBigFont;
        bool finalColourAnswer;
    };
    // Static so that a lambda without captures can use it.
    static const wchar_t* const longText = L"79098 Freiburg im Breisgau, Kaiser-Joseph-Stra\u00dfe 241, Hinterhaus";
    // Each case reads as start, change, end. "made read-only" begins with style 0, sends
    // EM_SETREADONLY and is compared with a field created with ES_READONLY. In the two cases about
    // the parent's colours the change does not touch the field at all, it flips the host's answer.
    const std::vector<Case> cases{
        {"new text", L"Kunde 10047", 0, false, [](HWND e, HFONT) { SetWindowTextW(e, L"Lieferant 20311"); },
         L"Lieferant 20311", 0, false, false},
        {"new font", L"Kunde 10047", 0, false,
         [](HWND e, HFONT big) { SendMessageW(e, WM_SETFONT, WPARAM(big), TRUE); }, L"Kunde 10047", 0, true, false},
        {"made read-only", L"Kunde 10047", 0, false, [](HWND e, HFONT) { SendMessageW(e, EM_SETREADONLY, TRUE, 0); },
         L"Kunde 10047", ES_READONLY, false, false},
        {"disabled", L"Kunde 10047", 0, false, [](HWND e, HFONT) { EnableWindow(e, FALSE); }, L"Kunde 10047",
         WS_DISABLED, false, false},
        {"the parent's colours", L"Gesperrt", 0, false, [](HWND, HFONT) { g_colour = true; }, L"Gesperrt", 0, false,
         true},
        {"the parent's colours no more", L"Gesperrt", 0, true, [](HWND, HFONT) { g_colour = false; }, L"Gesperrt", 0,
         false, false},
        {"longer text, caret at its end", L"Kunde", 0, false, [](HWND e, HFONT) { SetWindowTextW(e, longText); },
         longText, 0, false, false},
    };
    const QRect area(10, 10, 160, 26);
    HFONT big = CreateFontW(-17, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Serif");
    // Paints twice and returns the second picture, cut to the field, so both sides of a comparison
    // have been through the same number of paints.
    const auto shown = [&](HWND host) {
        QWidget* window = QWidgetFromWindow(host);
        window->grab();
        return window->grab().toImage().copy(area);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case because a change may have flipped it in the case before.
        g_colour = c.colourAnswer;
        HWND host = makeHost(200, 50);
        HWND edit = child(host, L"Edit", c.text, c.style | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, area);
        // This paint is needed for the test to mean anything: it makes the field lay out its text
        // and ask for its colours, so the change that follows meets kept values.
        const QImage first = shown(host);
        c.change(edit, big);
        const QImage changed = shown(host);
        // Were there a QLineEdit by now, the picture would be its work and say nothing about what
        // the field keeps.
        EXPECT_EQ(QWidgetFromWindow(edit)->findChild<QLineEdit*>(), nullptr) << "still painting itself";
        // Catches a field that goes on drawing its old state, and a case whose change would make
        // no visible difference.
        EXPECT_NE(changed, first) << "the change shows";
        DestroyWindow(host);

        // The second host has the same size and the field the same place, so the two pictures can
        // be compared pixel by pixel.
        g_colour = c.finalColourAnswer;
        host = makeHost(200, 50);
        edit = child(host, L"Edit", c.finalText, c.finalStyle | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, area);
        if (c.finalBigFont)
            SendMessageW(edit, WM_SETFONT, WPARAM(big), TRUE);
        EXPECT_EQ(changed, shown(host)) << "as a field made that way";
        DestroyWindow(host);
    }
    DeleteObject(big);
    g_colour = false;
}

TEST(Win32Look, CaptionsDrawnByDrawTextAreThePaintersOwnPixels)
{
    // DrawTextW keeps the layouts of the captions it draws: a kept layout
    // must put every glyph, underline and clip where QPainter puts them.
    struct Case
    {
        const char* what;
        const wchar_t* text;
        UINT format;
        // The same layout in Qt's terms. QPainter shows an ampersand as it stands unless told
        // otherwise, so DT_NOPREFIX has no counterpart here, while a format without it needs
        // TextShowMnemonic or TextHideMnemonic.
        int qtFlags;
    };
    const std::vector<Case> cases{
        {"left, top", L"Kunde", DT_LEFT | DT_NOPREFIX, Qt::AlignLeft | Qt::AlignTop},
        {"centred one line", L"Speichern", DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
        {"right, bottom", L"12.500,00", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX,
         Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine},
        {"mnemonic underlined", L"&Abbrechen && Zurück", DT_CENTER | DT_VCENTER | DT_SINGLELINE,
         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic},
        {"mnemonic hidden", L"&Abbrechen", DT_LEFT | DT_SINGLELINE | DT_HIDEPREFIX,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextHideMnemonic},
        {"wrapped at words", L"Der Kunde hat offene Posten über 1.240,00 EUR", DT_LEFT | DT_WORDBREAK | DT_NOPREFIX,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        {"clipped", L"Kaiser-Joseph-Straße 241, 79098 Freiburg", DT_LEFT | DT_SINGLELINE | DT_NOPREFIX,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine},
        {"line ends", L"Rampe 3\nTor B", DT_CENTER | DT_NOPREFIX, Qt::AlignHCenter | Qt::AlignTop},
    };
    // Smaller than the 160 by 50 picture, with 4 pixels free at the left, 3 above, 6 at the right
    // and 7 below. Text that escapes the clip lands in this margin and is counted.
    const QRect box(4, 3, 150, 40);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a new memory DC holds a one-pixel monochrome bitmap and a
    // bitmap made to match that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 160, 50);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, 160, 50};
    HGDIOBJ oldFont = nullptr;
    // Sizes whose lines are fractions of pixels high as well as whole ones.
    for (int height : {-11, -13, -15, -17}) {
        LOGFONTW lf{};
        lf.lfHeight = height;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ previous = SelectObject(mem, font);
        // The DC's first font is remembered once. It is selected again at the end of each size,
        // before that size's font is deleted.
        if (!oldFont)
            oldFont = previous;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", height " + std::to_string(height));
            QImage expected(160, 50, QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                // The painter has a block of its own, so it has finished before the pixels of the
                // image are read.
                QPainter painter(&expected);
                // The same HFONT turned into a QFont, so both sides start from one font and a
                // difference can come from the layout or the drawing alone.
                painter.setFont(QFontFromHFONT(font));
                painter.setPen(Qt::black);
                painter.drawText(box, c.qtFlags, QString::fromWCharArray(c.text));
            }
            // Twice: the second draws from the kept layout.
            for (int round = 0; round < 2; ++round) {
                // White again before each round; otherwise the second would draw over the first,
                // and glyphs missing from it would go unseen.
                FillRect(mem, &all, white);
                SetTextColor(mem, RGB(0, 0, 0));
                SetBkMode(mem, TRANSPARENT);
                // A QRect's right and bottom are its last column and row, a RECT's are one past
                // them: 4 + 150 - 1 = 153 becomes 154, and 42 becomes 43. Built anew in each round
                // because DrawTextW is given it to write to.
                RECT r{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
                DrawTextW(mem, c.text, -1, &r, c.format);
                // The differing pixels are counted and checked once; a check for each would report
                // up to 8000 failures for one caption.
                int differing = 0;
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 160; ++x)
                        differing += GetPixel(mem, x, y) != RGB(qRed(expected.pixel(x, y)), qGreen(expected.pixel(x, y)),
                                                                qBlue(expected.pixel(x, y)));
                EXPECT_EQ(differing, 0) << "round " << round;
            }
        }
        SelectObject(mem, oldFont);
        DeleteObject(font);
    }
    // Taken down in the order GDI needs: the bitmap leaves the DC before it is deleted. The made
    // DC is deleted, the one from GetDC is released.
    SelectObject(mem, oldBitmap);
    DeleteObject(white);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(Win32Look, ANativeDialogShowsItsControlsAsWindowsDrawsThem)
{
    HWND host = makeHost(480, 320);
    const std::vector<std::pair<const wchar_t*, QRect>> labels{{L"&Name:", QRect(10, 14, 80, 20)},
                                                               {L"Ort:", QRect(10, 44, 80, 20)},
                                                               {L"Zahlung:", QRect(10, 74, 80, 20)},
                                                               {L"Versand:", QRect(10, 104, 80, 20)},
                                                               {L"Aufträge:", QRect(300, 44, 160, 20)}};
    for (const auto& l : labels)
        child(host, L"Static", l.first, 0, 0, l.second);
    child(host, L"Edit", L"Meier", WS_TABSTOP, WS_EX_CLIENTEDGE, QRect(100, 10, 180, 24), 10);
    child(host, L"Edit", L"Hamburg", WS_TABSTOP | WS_DISABLED, WS_EX_CLIENTEDGE, QRect(100, 40, 180, 24), 11);
    // The created height of 120 would reach from y 70 to 190, across the second box at y 100. The
    // layout works because just the closed height takes up room in the dialog.
    HWND pay = child(host, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, WS_EX_CLIENTEDGE,
                     QRect(100, 70, 180, 120), 12);
    HWND ship = child(host, L"ComboBox", L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, WS_EX_CLIENTEDGE,
                      QRect(100, 100, 180, 130), 13);
    for (const wchar_t* s : {L"Rechnung", L"Lastschrift", L"Vorkasse", L"Nachnahme", L"Abholung"}) {
        SendMessageW(pay, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageW(ship, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // The two boxes have the same entries and different choices, Rechnung in the first and
    // Vorkasse in the second.
    SendMessageW(pay, CB_SETCURSEL, 0, 0);
    SendMessageW(ship, CB_SETCURSEL, 2, 0);
    HWND check = child(host, L"Button", L"&Stammkunde", BS_AUTOCHECKBOX | WS_TABSTOP, 0, QRect(300, 10, 160, 22), 14);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    HWND list = child(host, L"ListBox", L"", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                      QRect(300, 64, 160, 100), 15);
    for (const wchar_t* s : {L"Auftrag 4711", L"Auftrag 4712", L"Gutschrift 17", L"Auftrag 4730", L"Angebot 88",
                             L"Auftrag 4731", L"Auftrag 4732"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    child(host, L"Button", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, QRect(160, 280, 90, 28), IDOK);
    child(host, L"Button", L"Löschen", WS_TABSTOP | WS_DISABLED, 0, QRect(260, 280, 90, 28), 16);
    child(host, L"Button", L"Abbrechen", WS_TABSTOP, 0, QRect(360, 280, 100, 28), IDCANCEL);

    // The second box is open: its list lies below it, the first box stays
    // one line high above it.
    SendMessageW(ship, CB_SHOWDROPDOWN, TRUE, 0);
    QWidget* popup = popupOf(ship);
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_LT(QWidgetFromWindow(pay)->geometry().bottom(), QWidgetFromWindow(ship)->geometry().top())
        << "the closed box does not reach the box below it";
    RECT box;
    GetWindowRect(ship, &box);
    // box.bottom is one past the box's last row, so equality means that the list joins the box
    // with neither gap nor overlap.
    EXPECT_EQ(popup->geometry().top(), box.bottom) << "the list starts below the box";
    EXPECT_EQ(popup->width(), box.right - box.left) << "as wide as the box";
    QWidgetFromWindow(host)->grab();
    // The popup is a window of its own and would be missing from a grab of the host, so the two
    // are put together here.
    const QImage image = picture(host, {popup});
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("native-dialog.png"))));
    }
    // Closes the list while its box still exists, so that no popup is open when the host is
    // destroyed.
    SendMessageW(ship, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(host);
}
