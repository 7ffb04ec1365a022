// A single-line "Edit" field makes its Qt control only when it is first used:
// until then it answers from what it keeps, and the focus, click or key that
// makes the control reaches it whole.
#include "dialogfilter_support.h"

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Shared by all the tests: noteHost appends to it and count() reads it. A test clears it just
// before the step it measures, so a count covers only what came after the last clear.
std::vector<WORD> g_notes; // the fields' WM_COMMAND notification codes

// Only the high word of wParam is kept, so the codes of several fields in one window add up and
// cannot be told apart. The message still goes on to DefWindowProcW.
LRESULT noteHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        g_notes.push_back(HIWORD(w));
    return DefWindowProcW(h, m, w, l);
}

void registerHost()
{
    // A class name can be registered only once in a process, and several tests come through here.
    // If registration fails the flag stays false, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = noteHost;
        wc.lpszClassName = L"FirstUseHost";
        registered = RegisterClassW(&wc) != 0;
    }
}

// The window is made active while it is still empty, so a field added later gets no focus from the
// activation. The caller owns the window and must destroy it.
HWND makeHost()
{
    registerHost();
    HWND host = CreateWindowExW(0, L"FirstUseHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                                nullptr);
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning HWND does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(host)));
    return host;
}

// The extra style bits are added to the common ones. The field is a child window, so destroying
// its parent destroys it too.
HWND makeField(HWND parent, const wchar_t* text, DWORD style = 0, int y = 10)
{
    return CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | style, 10, y,
                           200, 24, parent, nullptr, nullptr, nullptr);
}

// The field's QLineEdit if it has made one, without asking it to.
QLineEdit* madeLine(HWND field)
{
    // This search is what the tests use to see whether a control exists. QControlFromWindow would
    // not do, since asking it makes the control.
    return QWidgetFromWindow(field)->findChild<QLineEdit*>();
}

int count(WORD code)
{
    return int(std::count(g_notes.begin(), g_notes.end(), code));
}

// Only the pointer travels in the LPARAM, so the string must outlive the message. The literals
// passed here last as long as the program, which lets them sit in a table.
LPARAM text(const wchar_t* s)
{
    return reinterpret_cast<LPARAM>(s);
}

} // namespace

TEST(Win32Edit, AFieldAnswersFromWhatItKeepsUntilItsQtControlIsMadeAndHandsItOver)
{
    HWND host = makeHost();
    // Cleared before the field is created, so that a notification sent during creation would be
    // counted.
    g_notes.clear();
    HWND field = makeField(host, L"Kunde");
    EXPECT_EQ(count(EN_CHANGE), 0) << "creation changes nothing";
    struct Row
    {
        const char* what;
        UINT message;
        WPARAM w;
        LPARAM l;
        LRESULT expected;
    };
    // The rows run in order on one field, and each relies on the state the earlier ones left.
    // "Kunde" gives length 5 and a caret at 5, packed as start in the low word and end in the high
    // word. "Lieferant" then gives 9, which fits the limit of 12 set after it. The caret placed at
    // 3 must survive the -1 that drops the selection.
    const std::vector<Row> rows{
        {"length", WM_GETTEXTLENGTH, 0, 0, 5},
        {"caret after the text", EM_GETSEL, 0, 0, MAKELONG(5, 5)},
        {"same text again", WM_SETTEXT, 0, text(L"Kunde"), TRUE},
        {"new text", WM_SETTEXT, 0, text(L"Lieferant"), TRUE},
        {"new length", WM_GETTEXTLENGTH, 0, 0, 9},
        {"limit", EM_LIMITTEXT, 12, 0, 0},
        {"limit kept", EM_GETLIMITTEXT, 0, 0, 12},
        {"caret placed", EM_SETSEL, 3, 3, 0},
        {"caret kept", EM_GETSEL, 0, 0, MAKELONG(3, 3)},
        {"no selection left", EM_SETSEL, WPARAM(-1), 0, 0},
        {"caret stays", EM_GETSEL, 0, 0, MAKELONG(3, 3)},
        {"not modified by code", EM_GETMODIFY, 0, 0, 0},
        {"modified", EM_SETMODIFY, TRUE, 0, 0},
        {"modified kept", EM_GETMODIFY, 0, 0, TRUE},
        {"margins", EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 4), 0},
        {"margins kept", EM_GETMARGINS, 0, 0, MAKELONG(3, 4)},
        {"nothing to undo", EM_CANUNDO, 0, 0, 0},
        {"one line", EM_GETLINECOUNT, 0, 0, 1},
        {"its length", EM_LINELENGTH, WPARAM(-1), 0, 9},
        {"read-only", EM_SETREADONLY, TRUE, 0, TRUE},
        {"writable", EM_SETREADONLY, FALSE, 0, TRUE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SendMessageW(field, row.message, row.w, row.l), row.expected) << row.what;
    // The size passed includes the terminating null, the returned length does not: 9 characters
    // need 10 places.
    wchar_t buffer[16] = {};
    EXPECT_EQ(GetWindowTextW(field, buffer, 16), 9);
    EXPECT_EQ(QString::fromWCharArray(buffer), QStringLiteral("Lieferant"));
    EXPECT_EQ(count(EN_CHANGE), 1) << "only the changed text tells";
    EXPECT_EQ(madeLine(field), nullptr) << "nothing asked for the Qt control";

    // Asked for, the control holds it all, and making it changes nothing.
    auto* line = qobject_cast<QLineEdit*>(QControlFromWindow(field));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Lieferant"));
    EXPECT_EQ(line->cursorPosition(), 3);
    EXPECT_TRUE(line->isModified());
    // The packed margins come apart here: 3 from the low word is the left one, 4 from the high
    // word the right one.
    EXPECT_EQ(line->textMargins(), QMargins(3, 0, 4, 0));
    EXPECT_EQ(count(EN_CHANGE), 1);
    // The same questions as in the table, asked again now that the control exists: the answers
    // must not change with the handover.
    EXPECT_EQ(SendMessageW(field, EM_GETSEL, 0, 0), MAKELONG(3, 3));
    EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 12);

    // A selection, a paste or a typed character from code makes the control too.
    for (UINT message : {UINT(EM_SETSEL), UINT(EM_REPLACESEL), UINT(WM_CHAR)}) {
        // Each message gets a fresh field, because one that already has its control could not show
        // that the message makes it.
        HWND other = makeField(host, L"Ort", 0, 50);
        // EM_SETSEL takes 0 to 2, which selects "Or" and leaves the text alone. An empty
        // selection, as in the table above, does not make the control, but this one does. The
        // other two insert X at the caret, which starts after the text, hence "OrtX".
        const LPARAM l = message == EM_SETSEL ? 2 : message == EM_REPLACESEL ? text(L"X")
                                                                             : 0;
        SendMessageW(other, message, message == WM_CHAR ? WPARAM('X') : 0, l);
        ASSERT_NE(madeLine(other), nullptr) << message;
        EXPECT_EQ(madeLine(other)->text(), message == EM_SETSEL ? QStringLiteral("Ort") : QStringLiteral("OrtX"));
        DestroyWindow(other);
    }
    DestroyWindow(host);
}

TEST(Win32Edit, TheClickOrFocusThatMakesAFieldsControlReachesIt)
{
    // Where each click lands, and what it must leave in the field.
    struct Case
    {
        const char* what;
        const wchar_t* text;
        DWORD style;
        bool doubleClick;
        int x;     // in the field's client area
        int caret; // -1: anywhere inside the text, not at its ends
        const char* selected;
    };
    // In the last case "Kaiser " takes 7 characters and "Joseph" 6, so the selected word spans 7
    // to 13 and the caret ends at 13. In the second the text stands at the right edge, so a click
    // at 60 in a field 200 wide falls before its first character.
    const std::vector<Case> cases{
        {"a click inside the text", L"Kaiser-Joseph-Stra\u00dfe", 0, false, 40, -1, ""},
        {"a click left of a right-aligned text", L"12.500,00", ES_RIGHT, false, 60, 0, ""},
        {"a double click on a word", L"Kaiser Joseph Stra\u00dfe", 0, true, -1, 13, "Joseph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND host = makeHost();
        HWND field = makeField(host, c.text, c.style);
        QWidget* shown = QWidgetFromWindow(field);
        const QRect client = shown->contentsRect();
        // A negative x asks for a measured position: the width of "Kaiser Jos" ends inside
        // "Joseph" whatever the font, where a fixed number might hit another word.
        int x = c.x;
        if (x < 0) // the middle of the word, as the default font lays it out
            x = 2 + QFontMetrics(QFontFromHFONT(nullptr)).horizontalAdvance(QStringLiteral("Kaiser Jos"));
        // The mouse events take widget coordinates, so the client area's offset inside the field's
        // border is added.
        const QPoint at = client.topLeft() + QPoint(x, client.height() / 2);
        g_notes.clear();
        // The click goes to the field's own widget, as no QLineEdit exists yet. The caret and
        // selection checked below show that the new control received it.
        if (c.doubleClick)
            QTest::mouseDClick(shown, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, at);
        QLineEdit* line = madeLine(field);
        ASSERT_NE(line, nullptr);
        // Two views of one focus: the Win32 side names the field, while Qt names the QLineEdit
        // inside it.
        EXPECT_EQ(GetFocus(), field);
        EXPECT_EQ(QApplication::focusWidget(), line);
        EXPECT_EQ(count(EN_SETFOCUS), 1);
        EXPECT_EQ(count(EN_CHANGE), 0);
        if (c.caret >= 0)
            EXPECT_EQ(line->cursorPosition(), c.caret);
        else
            EXPECT_TRUE(line->cursorPosition() > 0 && line->cursorPosition() < line->text().size()) << line->cursorPosition();
        EXPECT_EQ(line->selectedText(), QString::fromUtf8(c.selected));
        DestroyWindow(host);
    }
}

TEST(Win32Edit, KeysTypedAfterSetFocusAndTabReachFieldsMadeLate)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = noteHost;
    wc.lpszClassName = L"FirstUseDialog";
    RegisterClassW(&wc);
    HWND dialog = CreateWindowExW(0, L"FirstUseDialog", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 160, nullptr, nullptr,
                                  nullptr, nullptr);
    // Fields made in an active window: Qt focuses none of them by itself.
    QApplication::setActiveWindow(QWidgetFromWindow(dialog));
    // Tab is expected to follow the order of creation: first, second, third.
    HWND first = makeField(dialog, L"", 0, 10);
    HWND second = makeField(dialog, L"", 0, 50);
    HWND third = makeField(dialog, L"", 0, 90);
    DialogFilter filter(dialog);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    // The last field's control comes first: it keeps its place after the second.
    ASSERT_NE(QControlFromWindow(third), nullptr);
    g_notes.clear();
    ASSERT_EQ(madeLine(first), nullptr);
    // The focus makes the first field's control. The focus widget is looked up anew for every key
    // call below, since each Tab moves it to another QLineEdit, and the second field's does not
    // exist until then.
    SetFocus(first);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), second);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), third);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), second);
    // Taken out before the dialog is destroyed, so that the filter passes no message on with a
    // dead window handle.
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    wchar_t buffer[8] = {};
    GetWindowTextW(first, buffer, 8);
    EXPECT_EQ(std::wstring(buffer), L"ab");
    GetWindowTextW(second, buffer, 8);
    EXPECT_EQ(std::wstring(buffer), L"c");
    // The typed a, b and c make 3 changes. Focus arrives at first, second, third and second again,
    // which is 4; it leaves the first three of these, and the last keeps it.
    EXPECT_EQ(count(EN_CHANGE), 3);
    EXPECT_EQ(count(EN_SETFOCUS), 4);
    EXPECT_EQ(count(EN_KILLFOCUS), 3);
    DestroyWindow(dialog);
}

TEST(Win32Edit, AWindowQtActivatesFocusesItsFirstEnabledFieldAsBefore)
{
    // Qt focuses the first widget of its focus chain in a window it activates:
    // a field without its QLineEdit stands there in its place.
    for (bool firstDisabled : {false, true}) {
        SCOPED_TRACE(firstDisabled ? "first disabled" : "first enabled");
        registerHost();
        // Created hidden, unlike in makeHost, so that both fields are already there when the
        // window is shown and activated.
        HWND host = CreateWindowExW(0, L"FirstUseHost", L"", WS_POPUP, 0, 0, 300, 120, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        HWND first = makeField(host, L"10047", firstDisabled ? WS_DISABLED : 0, 10);
        HWND second = makeField(host, L"Meier", 0, 50);
        ShowWindow(host, SW_SHOW);
        QApplication::setActiveWindow(QWidgetFromWindow(host));
        ASSERT_TRUE(QTest::qWaitForWindowActive(QWidgetFromWindow(host)));
        const HWND expected = firstDisabled ? second : first;
        EXPECT_EQ(GetFocus(), expected);
        ASSERT_NE(madeLine(expected), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), madeLine(expected));
        // The field that did not get the focus must still be without a control: activation makes
        // only the one it focuses.
        EXPECT_EQ(madeLine(firstDisabled ? first : second), nullptr);
        DestroyWindow(host);
    }
}

TEST(Win32Edit, ADragOverAFieldMakesItsControlWhichAnswersIt)
{
    struct Case
    {
        const char* what;
        bool text; // else a file
        DWORD style;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"text over a field", true, 0, true},
        {"a file over a field", false, 0, false},
        {"text over a read-only field", true, ES_READONLY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND host = makeHost();
        HWND field = makeField(host, L"Ort: ", c.style);
        // The drag and drop events keep only a pointer to this data, so it must outlive them both.
        QMimeData data;
        if (c.text)
            data.setText(QStringLiteral("Freiburg"));
        else
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/kunden.csv"))});
        QWidget* shown = QWidgetFromWindow(field);
        const QPoint at = shown->contentsRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shown, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        // Checked for refused drags as well: the control has to exist before it can refuse.
        QLineEdit* line = madeLine(field);
        ASSERT_NE(line, nullptr);
        if (c.accepted) {
            g_notes.clear();
            // Qt sends the drop to the window whose entry took the drag.
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The middle of the field lies to the right of the short "Ort: ", so the dropped text
            // lands at its end. The whole drop counts as one change, not one for each character.
            QApplication::sendEvent(shown, &drop);
            EXPECT_TRUE(drop.isAccepted());
            wchar_t buffer[32] = {};
            GetWindowTextW(field, buffer, 32);
            EXPECT_EQ(QString::fromWCharArray(buffer), QStringLiteral("Ort: Freiburg"));
            EXPECT_EQ(count(EN_CHANGE), 1);
        }
        DestroyWindow(host);
    }
}
