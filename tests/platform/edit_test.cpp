// The "Edit" class as the entry fields use it: typing and pasting against the
// text limit, the clipboard keys as messages a subclass sees, displayed lines
// of a wrapping multi-line field, margins, and the key state and scan codes
// that the fields read from key messages.
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The messages spyProc picked out, in the order of arrival. The typing test clears it after its
// set-up and then compares the whole list, so a missing, extra or swapped message shows.
std::vector<UINT> g_seen;
// The procedure that spyProc replaced. spyProc hands every message on to it, so a test that
// installs spyProc must store the answer of SetWindowLongPtrW here before it sends keys.
WNDPROC g_editProc = nullptr;
// The lParam of each WM_KEYDOWN and WM_CHAR. Bits 16 to 23 hold the scan code, which the scan code
// test takes out and maps back.
std::vector<LPARAM> g_keyParams;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}

// Sees the edit's messages before the control does, as a subclass would.
LRESULT spyProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Only these four are kept. Focus, painting and key messages would otherwise make the exact
    // comparison with a case's list impossible.
    if (m == WM_PASTE || m == WM_COPY || m == WM_CUT || m == EM_UNDO)
        g_seen.push_back(m);
    if (m == WM_KEYDOWN || m == WM_CHAR)
        g_keyParams.push_back(l);
    // The control acts only on what is passed on here; without this call no key would change the
    // text.
    return CallWindowProcW(g_editProc, h, m, w, l);
}

// Gives a visible 400 x 300 popup to put an edit into. The caller destroys it, and the child edits
// go with it.
HWND makeHost()
{
    // A class name can be registered only once per process, so later calls skip it. A failed
    // registration leaves the flag false and is tried again at the next call.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"EditHost";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND host = CreateWindowExW(0, L"EditHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // Qt gives the keyboard focus to a widget only inside the active window, so this must come
    // before SetFocus on a child.
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    return host;
}

// Reads at most 511 characters and the closing zero. That is plenty for the short texts of the
// typing cases; the test with long texts asks for the length instead.
QString windowText(HWND hwnd)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return QString::fromWCharArray(buffer);
}

// One step of a person at the keyboard: {"x", 0, {}} types an x, {"", Qt::Key_V,
// Qt::ControlModifier} presses Ctrl+V. A text that is not empty wins over the key.
struct KeyStep
{
    const char* text; // typed as characters; empty: the key below
    int key;
    Qt::KeyboardModifiers mods;
};

void press(QWidget* w, const KeyStep& step)
{
    if (step.text && *step.text)
        QTest::keyClicks(w, QString::fromUtf8(step.text));
    else
        QTest::keyClick(w, Qt::Key(step.key), step.mods);
}

} // namespace

TEST(Win32Edit, TypingAndPastingKeepTheTextLimitAndReachASubclassAsMessages)
{
    struct Case
    {
        const char* what;
        DWORD style;
        const wchar_t* start;
        // Sent as EM_LIMITTEXT. 0 does not mean "no characters" but the control's own maximum, so
        // the cases with 0 test something other than the limit.
        int limit;
        const char* clipboard;
        std::vector<KeyStep> keys;
        // As GetWindowTextW gives it, with CR LF between the lines even where the clipboard held a
        // bare line feed.
        const char* expected;
        // The exact list spyProc must have seen. An empty one also says that typing and Backspace
        // must not show up as cut, paste or undo.
        std::vector<UINT> messages;
    };
    // Two cases worked through: "abc" with a limit of 5 has room for 2, so pasting "12345" gives
    // "abc12". "ab" and Return make 4 characters, as the line end counts 2, so only the c of "cde"
    // still fits. In the Insert case the copy replaces the clipboard's "z" by "ab", hence "abab";
    // had the copy done nothing, the result would be "abz".
    const std::vector<Case> cases = {
        {"characters stop at the limit", 0, L"", 5, "", {{"abcdefg", 0, {}}}, "abcde", {}},
        {"a selection makes room", 0, L"12345", 5, "", {{"", Qt::Key_Home, {}}, {"", Qt::Key_Right, Qt::ShiftModifier}, {"x", 0, {}}}, "x2345", {}},
        {"Ctrl+V is a paste message, cut to the room left", 0, L"abc", 5, "12345", {{"", Qt::Key_V, Qt::ControlModifier}}, "abc12", {WM_PASTE}},
        {"a single-line field pastes the first line", 0, L"", 0, "one\r\ntwo", {{"", Qt::Key_V, Qt::ControlModifier}}, "one", {WM_PASTE}},
        {"Shift+Insert pastes, Ctrl+Insert copies", 0, L"ab", 0, "z", {{"", Qt::Key_A, Qt::ControlModifier}, {"", Qt::Key_Insert, Qt::ControlModifier}, {"", Qt::Key_End, {}}, {"", Qt::Key_Insert, Qt::ShiftModifier}}, "abab", {WM_COPY, WM_PASTE}},
        {"Ctrl+X and Ctrl+Z", 0, L"abc", 0, "", {{"", Qt::Key_A, Qt::ControlModifier}, {"", Qt::Key_X, Qt::ControlModifier}, {"", Qt::Key_Z, Qt::ControlModifier}}, "abc", {WM_CUT, EM_UNDO}},
        {"Backspace and Delete", 0, L"abcd", 0, "", {{"", Qt::Key_Home, {}}, {"", Qt::Key_Delete, {}}, {"", Qt::Key_End, {}}, {"", Qt::Key_Backspace, {}}}, "bc", {}},
        {"a read-only field takes no typing", ES_READONLY, L"ab", 0, "", {{"xy", 0, {}}, {"", Qt::Key_Backspace, {}}}, "ab", {}},
        {"Return starts a line, and CR LF counts twice against the limit", ES_MULTILINE, L"ab", 5, "", {{"", Qt::Key_End, {}}, {"", Qt::Key_Return, {}}, {"cde", 0, {}}}, "ab\r\nc", {}},
        {"a multi-line paste keeps its lines", ES_MULTILINE, L"", 0, "1\n2", {{"", Qt::Key_V, Qt::ControlModifier}}, "1\r\n2", {WM_PASTE}},
        {"Backspace at a line start joins the lines", ES_MULTILINE, L"ab\r\ncd", 0, "", {{"", Qt::Key_Down, {}}, {"", Qt::Key_Home, {}}, {"", Qt::Key_Backspace, {}}}, "abcd", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND host = makeHost();
        // ES_AUTOHSCROLL lets the text run past the field's width, so that only the limit stops
        // the typing. It also keeps the multi-line cases from wrapping.
        HWND edit = CreateWindowExW(0, L"Edit", c.start, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | c.style, 10, 10, 200, 60, host,
                                    nullptr, nullptr, nullptr);
        // The limit holds for what the user enters, not for the start text, which is already in
        // the field.
        SendMessageW(edit, EM_LIMITTEXT, WPARAM(c.limit), 0);
        g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spyProc)));
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        SetFocus(edit);
        // Cleared after the subclassing and the focus, so that only the case's own keys count.
        g_seen.clear();
        // The keys go to the Qt widget that does the editing, not to the window handle. If there
        // is none, the assertion leaves the whole test.
        QWidget* control = QControlFromWindow(edit);
        ASSERT_TRUE(control);
        for (const KeyStep& step : c.keys)
            press(control, step);
        EXPECT_EQ(windowText(edit), QString::fromUtf8(c.expected));
        // Comparing the vectors checks the number and the order too: the Insert case needs WM_COPY
        // before WM_PASTE.
        EXPECT_EQ(g_seen, c.messages);
        DestroyWindow(host);
    }
}

TEST(Win32Edit, AWrappingMultiLineFieldAnswersItsDisplayedLines)
{
    HWND host = makeHost();
    // Without ES_AUTOHSCROLL a multi-line field wraps at its width, here 120 pixels, which is what
    // this test needs.
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 10, 10, 120, 100, host,
                                nullptr, nullptr, nullptr);
    auto* plain = qobject_cast<QPlainTextEdit*>(QControlFromWindow(edit));
    ASSERT_TRUE(plain);
    // Words of the same width: the field shows a few of them per line.
    const QString word = QStringLiteral("mmmm ");
    QString paragraph;
    // Twelve words of 5 characters make 60, or 59 once the last blank is trimmed. With CR LF and
    // "end" the text has 64 characters.
    for (int i = 0; i < 12; ++i)
        paragraph += word;
    const QString text = paragraph.trimmed() + QStringLiteral("\r\nend");
    const std::wstring w = text.toStdWString();
    SetWindowTextW(edit, w.c_str());

    const int lines = int(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    // Unwrapped, the text would have exactly 2 lines, the paragraph and "end". Only a count above
    // 2 shows that displayed lines are counted.
    ASSERT_GT(lines, 2) << "the paragraph wraps at the field's width";
    QString joined;
    // Where the next line must start, summed from the lengths answered so far. A soft wrap adds
    // nothing, the hard line end adds 2, so "end" starts at 59 + 2 = 61 wherever the paragraph
    // wraps.
    int expectedIndex = 0;
    for (int i = 0; i < lines; ++i) {
        SCOPED_TRACE(i);
        wchar_t buffer[200] = {};
        // EM_GETLINE reads the room for its copy from the first word of the buffer, so this must
        // be set again before each call.
        buffer[0] = 199;
        // The answer is the number of characters copied. The line is built from that count because
        // the message writes no closing zero.
        const int n = int(SendMessageW(edit, EM_GETLINE, WPARAM(i), reinterpret_cast<LPARAM>(buffer)));
        const QString line = QString::fromWCharArray(buffer, n);
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
        EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, WPARAM(i), 0), expectedIndex);
        // The way back: the first character of a line must belong to that line and not to the end
        // of the one before.
        EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, WPARAM(expectedIndex), 0), i);
        expectedIndex += n + (i == lines - 2 ? 2 : 0); // the hard line end before the last line
        joined += line;
    }
    // Nothing may be lost or doubled at a wrap: the blank between two words has to turn up in
    // exactly one of the lines.
    EXPECT_EQ(joined, QString(text).remove(QStringLiteral("\r\n")));
    // The valid lines are 0 to lines - 1, so this asks for the first one past the end.
    EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, WPARAM(lines), 0), -1);

    // The buffer's first word limits the copy, and nothing is terminated.
    wchar_t small[8];
    // A filler that does not occur in the text, so that an untouched place can be told from a
    // written one.
    std::fill(std::begin(small), std::end(small), L'#');
    small[0] = 3;
    EXPECT_EQ(SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(small)), 3);
    // Three letters were copied and the fourth place still holds the filler, so neither a letter
    // nor a zero was written there.
    EXPECT_EQ(QString::fromWCharArray(small, 4), QStringLiteral("mmm#"));
    DestroyWindow(host);
}

TEST(Win32Edit, MarginsComeBackWithANewFontAndRedrawCanBeSwitchedOff)
{
    HWND host = makeHost();
    HWND edit = CreateWindowExW(0, L"Edit", L"x", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, host, nullptr, nullptr, nullptr);
    // The left margin goes into the low word and the right one into the high word. EM_GETMARGINS
    // packs its answer the same way: 3 + 5 * 65536 = 327683.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 5));
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(3, 5));
    auto* line = qobject_cast<QLineEdit*>(QControlFromWindow(edit));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->textMargins().left(), 3);
    // Margins do not outlive a WM_SETFONT, even with a null font handle: both read 0 afterwards.
    // Code that wants margins has to set them after the font.
    SendMessageW(edit, WM_SETFONT, 0, TRUE);
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), 0);

    // The message shows up as the widget's updatesEnabled, so a caller that switches drawing off
    // must switch it on again to see changes.
    SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(QWidgetFromWindow(edit)->updatesEnabled());
    SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(QWidgetFromWindow(edit)->updatesEnabled());
    DestroyWindow(host);
}

TEST(Win32Edit, KeyMessagesCarryWindowsScanCodesAndCapsLockToggles)
{
    HWND host = makeHost();
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 10, 120, 24, host, nullptr, nullptr, nullptr);
    // spyProc is the only source of g_keyParams, so it has to be in place before the first key.
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spyProc)));
    SetFocus(edit);
    QWidget* control = QControlFromWindow(edit);
    struct Case
    {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        UINT vk; // what the scan code maps back to
    };
    const Case cases[] = {
        {"the keypad's decimal key shares its scan code with Delete", Qt::Key_Period, Qt::KeypadModifier, VK_DELETE},
        {"so does a keypad that types a comma", Qt::Key_Comma, Qt::KeypadModifier, VK_DELETE},
        {"the main keyboard's point", Qt::Key_Period, Qt::NoModifier, VK_OEM_PERIOD},
        {"a letter", Qt::Key_A, Qt::NoModifier, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_keyParams.clear();
        QTest::keyClick(control, Qt::Key(c.key), c.mods);
        // Without this check an empty list would skip the loop below, and the case would pass
        // without testing anything.
        ASSERT_FALSE(g_keyParams.empty());
        // WM_KEYDOWN and WM_CHAR must carry the same scan code. With an lParam of 0x001E0001 the
        // shift and the mask leave 0x1E, the scan code of A.
        for (LPARAM lp : g_keyParams)
            EXPECT_EQ(MapVirtualKeyW(UINT((lp >> 16) & 0xff), MAPVK_VSC_TO_VK), c.vk);
    }

    // Caps Lock may be on or off when the test starts, so the checks below are relative to this
    // state.
    const SHORT before = GetKeyState(VK_CAPITAL);
    QTest::keyPress(control, Qt::Key_CapsLock);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8000, 0x8000) << "held";
    QTest::keyRelease(control, Qt::Key_CapsLock);
    // The whole value is compared, so the bit for "held" must be gone as well: a start of 0 gives
    // 1, a start of 1 gives 0.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), (before & 1) ^ 1) << "toggled, not held";
    QTest::keyClick(control, Qt::Key_CapsLock);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), before & 1);
    DestroyWindow(host);
}

TEST(Win32Edit, ASingleLineFieldHoldsTextsLongerThanQtsOwnLimit)
{
    // Windows never cuts a text set by message, and without EM_LIMITTEXT a
    // user may type and paste far beyond 32767 characters.
    struct Case
    {
        const char* what;
        int before;     // characters set first
        int added;      // characters pasted at the end
        bool byMessage; // EM_REPLACESEL, else the clipboard (WM_PASTE)
    };
    // 32000 + 2000 = 34000 and 32700 + 500 = 33200 both cross 32767 while adding, whereas 40000 is
    // over it at once. The short case shows that ordinary lengths behave the same.
    const std::vector<Case> cases{
        {"set", 40000, 0, true},
        {"replaced across Qt's limit", 32000, 2000, true},
        {"pasted across Qt's limit", 32700, 500, false},
        {"short", 10, 5, true},
    };
    HWND host = makeHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, host, nullptr,
                                    nullptr, nullptr);
        const std::wstring first(size_t(c.before), L'a');
        SetWindowTextW(edit, first.c_str());
        EXPECT_EQ(GetWindowTextLengthW(edit), c.before);
        const QString added(c.added, QLatin1Char('b'));
        // Equal start and end place the caret behind the last character and select nothing. The
        // addition then replaces nothing, and the lengths simply add up.
        SendMessageW(edit, EM_SETSEL, c.before, c.before);
        if (c.byMessage) {
            // The temporary string lives until SendMessageW has returned, which is long enough
            // because the message is handled inside the call.
            SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(added.toStdWString().c_str()));
        } else {
            QGuiApplication::clipboard()->setText(added);
            SendMessageW(edit, WM_PASTE, 0, 0);
        }
        EXPECT_EQ(GetWindowTextLengthW(edit), c.before + c.added);
        // The host serves all cases, but each case gets a new edit, so no text or selection is
        // carried over.
        DestroyWindow(edit);
    }
    DestroyWindow(host);
}
