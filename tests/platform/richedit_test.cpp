// The rich-edit control "RichEdit20W" (text with CR paragraph ends, lines,
// ranges, search, streams, undo, notifications by event mask, typing) and the
// common dialogs around it: the modeless find and replace dialogs and the
// font chooser.
#include <platform/commdlg.h>
#include <platform/qtwindow.h>
#include <platform/richedit.h>
#include <platform/winuser.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFontDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Filled by hostProc for every host window and not emptied between tests, so a test clears it just
// before the action it observes.
std::vector<std::pair<UINT, UINT>> g_notes; // (message, code)
// Copies of the structure as it was when the message came, so later changes to the flags don't
// reach them. The string pointers inside still lead to the test's own buffers.
std::vector<FINDREPLACEW> g_finds;
// The message number is known only at run time, from RegisterWindowMessageW. 0 means that no test
// is listening.
UINT g_findMessage = 0;

// Only takes notes: every message goes on to DefWindowProcW, so the host behaves like a plain
// window.
LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        g_notes.push_back({m, HIWORD(w)});
    // For WM_NOTIFY the code stands in the structure behind lParam, not in wParam as with
    // WM_COMMAND. Only the code is kept, because the sender's structure need not outlive the call.
    if (m == WM_NOTIFY)
        g_notes.push_back({m, reinterpret_cast<const NMHDR*>(l)->code});
    // The test for zero comes first because message 0 is WM_NULL: without it, such a message would
    // have its lParam read as a FINDREPLACEW.
    if (g_findMessage && m == g_findMessage)
        g_finds.push_back(*reinterpret_cast<const FINDREPLACEW*>(l));
    return DefWindowProcW(h, m, w, l);
}

HWND makeHost()
{
    // A class name can be registered only once per process, while each test makes its own host. A
    // failed registration leaves the flag false, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"RichHost";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND host = CreateWindowExW(0, L"RichHost", L"", WS_POPUP | WS_VISIBLE | WS_CAPTION, 50, 50, 500, 300, nullptr, nullptr,
                                nullptr, nullptr);
    // Qt gives keyboard focus to widgets in the active window, so the host is activated for the
    // tests that set focus and type.
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    return host;
}

HWND makeRich(HWND host)
{
    // For a child window the menu argument carries the control's id, here 7.
    return CreateWindowExW(0, RICHEDIT_CLASSW, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | WS_HSCROLL, 0, 0,
                           400, 200, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
}

QString text(HWND hwnd)
{
    const int n = GetWindowTextLengthW(hwnd);
    // One more than the length, for the terminating zero. Conversion stops at that zero, so an
    // empty window gives an empty string.
    std::vector<wchar_t> buffer(size_t(n) + 1);
    GetWindowTextW(hwnd, buffer.data(), n + 1);
    return QString::fromWCharArray(buffer.data());
}

void setText(HWND hwnd, const wchar_t* t)
{
    SetWindowTextW(hwnd, t);
}

// Serves both directions: with bytes in `in` the callback feeds the control, with `in` empty it
// collects what the control writes. Each stream takes a fresh object, since position and out carry
// on from call to call.
struct Stream
{
    QByteArray in;
    int position = 0;
    QByteArray out;
    int failAfter = -1; // bytes before the callback fails
};

// Returning 0 means success, and the byte count goes into *pcb. Once `in` is used up the callback
// reports 0 bytes, which ends a stream into the control.
DWORD streamCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* s = reinterpret_cast<Stream*>(cookie);
    // Checked before any bytes move, so the limit holds only between calls: a chunk that has begun
    // is handed over whole, even where it passes failAfter.
    if (s->failAfter >= 0 && s->position + s->out.size() >= s->failAfter) {
        *pcb = 0;
        return 0x80004005u;
    }
    if (s->position < s->in.size()) {
        // The last chunk is usually shorter than the buffer, so the copy is cut to what remains.
        const int n = std::min<int>(cb, s->in.size() - s->position);
        std::memcpy(buffer, s->in.constData() + s->position, size_t(n));
        s->position += n;
        *pcb = n;
    } else if (s->in.isEmpty()) {
        // Reached only with `in` empty from the start. Feeding that has run out has a non-empty
        // `in` and goes to the last branch instead.
        s->out.append(reinterpret_cast<const char*>(buffer), int(cb));
        *pcb = cb;
    } else {
        *pcb = 0;
    }
    return 0;
}

} // namespace

TEST(Win32RichEdit, AnswersItsTextLineAndRangeMessagesWithCrParagraphEnds)
{
    HWND host = makeHost();
    HWND rich = makeRich(host);
    // CR LF is stored as a single CR, which gives 7 characters: a and b at 0 and 1, CR at 2, c and
    // d at 3 and 4, CR at 5, x at 6. The positions below count on this.
    setText(rich, L"ab\r\ncd\rx");
    EXPECT_EQ(text(rich), QStringLiteral("ab\rcd\rx"));
    struct Row
    {
        const char* what;
        UINT message;
        WPARAM w;
        LPARAM l;
        LRESULT expected;
    };
    const Row rows[] = {
        {"three lines", EM_GETLINECOUNT, 0, 0, 3},
        {"the second line starts after one CR", EM_LINEINDEX, 1, 0, 3},
        {"no fourth line", EM_LINEINDEX, 3, 0, -1},
        {"the line of a position", EM_EXLINEFROMCHAR, 0, 4, 1},
        {"the length of a line", EM_LINELENGTH, 4, 0, 2},
        {"the text length", WM_GETTEXTLENGTH, 0, 0, 7},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SendMessageW(rich, r.message, r.w, r.l), r.expected) << r.what;

    // The end is exclusive, so 3 to 5 covers "cd". The selection stays in force for the caret
    // query and the replacement further down.
    CHARRANGE range{3, 5};
    SendMessageW(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    wchar_t buffer[16] = {};
    EXPECT_EQ(SendMessageW(rich, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 2);
    EXPECT_EQ(QString::fromWCharArray(buffer), QStringLiteral("cd"));
    EXPECT_EQ(SendMessageW(rich, EM_LINEINDEX, WPARAM(-1), 0), 3) << "the caret's line";
    // Reads positions 1 to 3 without regard to the selection: b, the CR and c. The CR counts as
    // one character, hence 3.
    TEXTRANGEW tr{{1, 4}, buffer};
    EXPECT_EQ(SendMessageW(rich, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)), 3);
    EXPECT_EQ(QString::fromWCharArray(buffer), QStringLiteral("b\rc"));

    // Replacing and undoing it.
    SendMessageW(rich, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"ZZ\nY"));
    // The text range query left the selection alone, so "cd" is what gets replaced. The LF in the
    // new text becomes a CR like any other paragraph end.
    EXPECT_EQ(text(rich), QStringLiteral("ab\rZZ\rY\rx"));
    EXPECT_TRUE(SendMessageW(rich, EM_CANUNDO, 0, 0));
    // One undo takes back the whole replacement, both the removed "cd" and the inserted text, and
    // makes a redo possible.
    SendMessageW(rich, EM_UNDO, 0, 0);
    EXPECT_EQ(text(rich), QStringLiteral("ab\rcd\rx"));
    EXPECT_TRUE(SendMessageW(rich, EM_CANREDO, 0, 0));
    DestroyWindow(host);
}

TEST(Win32RichEdit, FindsForwardsAndBackwardsWithCaseAndWholeWords)
{
    HWND host = makeHost();
    HWND rich = makeRich(host);
    // The three candidates start at 0 (capital A), 6 (the front part of "alphabet") and 15 (after
    // the CR at 14). The text ends at 20.
    setText(rich, L"Alpha alphabet\ralpha");
    struct Case
    {
        const char* what;
        DWORD flags;
        LONG from;
        LONG to;
        LRESULT found;
    };
    // Matching case passes over 0 and finds 6; whole words also rule out 6 and leave 15. An end of
    // -1 means the end of the text. Without FR_DOWN the search runs from the higher position back
    // to the lower, and a limit of 16 excludes the match because it would begin at 15.
    const Case cases[] = {
        {"down from the start", FR_DOWN, 0, -1, 0},
        {"down, matching case", FR_DOWN | FR_MATCHCASE, 0, -1, 6},
        {"down, whole words and case", FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD, 0, -1, 15},
        {"down from behind the last", FR_DOWN, 16, -1, -1},
        {"up from the end", 0, 20, 0, 15},
        {"up within a range that ends too late", 0, 20, 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The found range starts as -1, -1, so the checks below pass only if the control filled it
        // in.
        FINDTEXTEXW find{{c.from, c.to}, L"alpha", {-1, -1}};
        const LRESULT at = SendMessageW(rich, EM_FINDTEXTEXW, c.flags, reinterpret_cast<LPARAM>(&find));
        EXPECT_EQ(at, c.found);
        if (at >= 0) {
            EXPECT_EQ(find.chrgText.cpMin, at);
            // 5 is the length of "alpha"; the end of the found range is exclusive.
            EXPECT_EQ(find.chrgText.cpMax, at + 5);
        }
    }
    DestroyWindow(host);
}

TEST(Win32RichEdit, StreamsInAndOutThroughTheCallbackWithCrLfParagraphEnds)
{
    HWND host = makeHost();
    HWND rich = makeRich(host);
    SendMessageW(rich, EM_EXLIMITTEXT, 0, 16777215);
    Stream in;
    // UTF-16, low byte first, with both kinds of paragraph end: CR LF after the a, and a lone CR
    // at the close. Both become one CR in the control.
    in.in = QByteArray::fromHex("61000d000a00620015200d00");
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&in), 0, streamCallback};
    SendMessageW(rich, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(text(rich), QStringLiteral("a\rb\u2015\r"));
    EXPECT_EQ(es.dwError, 0u);

    Stream out;
    // The structure is built anew for each stream, so dwError starts at 0 and can't carry over an
    // earlier answer.
    es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&out), 0, streamCallback};
    SendMessageW(rich, EM_STREAMOUT, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
    // Every CR goes out as CR LF, including the one that came in alone, so the 12 bytes read
    // become 14 written.
    EXPECT_EQ(out.out.toHex(' '), QByteArray("61 00 0d 00 0a 00 62 00 15 20 0d 00 0a 00"));

    // 8-bit text in the system code page, into the selection.
    CHARRANGE all{0, -1};
    SendMessageW(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    Stream latin;
    // Bytes 80 and 9c are the euro sign and the oe ligature in Windows-1252 but control characters
    // in Latin-1, so the expected text tells the two encodings apart.
    latin.in = QByteArray::fromHex("e4800d0a9c");
    es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&latin), 0, streamCallback};
    // SFF_SELECTION puts the stream in place of the selection, which was just set to the whole
    // text; nothing of the old text may remain.
    SendMessageW(rich, EM_STREAMIN, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(text(rich), QStringLiteral("\u00e4\u20ac\r\u0153"));

    // A failing callback stops the stream and leaves its answer.
    Stream failing;
    failing.in = QByteArray(10000, 'x');
    failing.failAfter = 4096;
    // The callback doesn't cut a chunk at this limit, so the length of exactly 4096 below also
    // needs the control to ask for chunks that add up to 4096.
    es = EDITSTREAM{reinterpret_cast<DWORD_PTR>(&failing), 0, streamCallback};
    SendMessageW(rich, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(es.dwError, 0x80004005u);
    // What arrived before the failure is kept. Without SFF_SELECTION the stream replaced the old
    // text, so its 4 characters don't add to the count.
    EXPECT_EQ(GetWindowTextLengthW(rich), 4096);
    DestroyWindow(host);
}

TEST(Win32RichEdit, TypingAndNotificationsFollowTheEventMask)
{
    HWND host = makeHost();
    HWND rich = makeRich(host);
    SendMessageW(rich, EM_EXLIMITTEXT, 0, 100);
    SetFocus(rich);
    QWidget* control = QControlFromWindow(rich);
    ASSERT_TRUE(control);
    // Cleared after creation and focusing, so that only notes caused by typing can appear.
    g_notes.clear();
    QTest::keyClicks(control, QStringLiteral("ab"));
    EXPECT_TRUE(g_notes.empty()) << "no notifications without the event mask";
    SendMessageW(rich, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
    QTest::keyClick(control, Qt::Key_Return);
    QTest::keyClick(control, Qt::Key_C);
    EXPECT_EQ(text(rich), QStringLiteral("ab\rc"));
    bool change = false;
    bool selection = false;
    // The two notifications travel differently, EN_CHANGE as WM_COMMAND and EN_SELCHANGE as
    // WM_NOTIFY, so the code counts only together with its message. Other notes in the list are
    // ignored.
    for (auto [message, code] : g_notes) {
        change |= message == WM_COMMAND && code == EN_CHANGE;
        selection |= message == WM_NOTIFY && code == EN_SELCHANGE;
    }
    EXPECT_TRUE(change);
    EXPECT_TRUE(selection);

    // Insert switches to overwriting.
    QTest::keyClick(control, Qt::Key_Home);
    // Home has put the caret before the c on the second line, so the x typed next replaces the c;
    // inserting would give "xc".
    QTest::keyClick(control, Qt::Key_Insert);
    QTest::keyClick(control, Qt::Key_X);
    EXPECT_EQ(text(rich), QStringLiteral("ab\rx"));
    // The caret now stands behind the x at the end of the text, so the pasted P has nothing to
    // overwrite and is added.
    QApplication::clipboard()->setText(QStringLiteral("P"));
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(rich), QStringLiteral("ab\rxP"));
    DestroyWindow(host);
}

TEST(Win32CommonDialogs, TheFindDialogReportsEveryCommandToItsOwnerAndEndsOnClose)
{
    HWND host = makeHost();
    // From here on hostProc records find messages. The number is set back to 0 at the end, so that
    // no later test has its messages read this way.
    g_findMessage = RegisterWindowMessageW(FINDMSGSTRINGW);
    wchar_t findWhat[128] = L"old";
    wchar_t replaceWith[128] = L"";
    // The hook has to be a plain function pointer, so its lambda can't capture anything and can
    // reach only a static. Being static, the list outlives a run and is cleared first.
    static std::vector<UINT> hooked;
    hooked.clear();
    // The dialog is modeless and goes on using this structure and both buffers after ReplaceTextW
    // returns, so they must live until it has ended.
    FINDREPLACEW fr{};
    fr.lStructSize = sizeof fr;
    fr.hwndOwner = host;
    fr.Flags = FR_DOWN | FR_ENABLEHOOK;
    fr.lpstrFindWhat = findWhat;
    fr.lpstrReplaceWith = replaceWith;
    fr.wFindWhatLen = 128;
    fr.wReplaceWithLen = 128;
    fr.lpfnHook = [](HWND, UINT m, WPARAM, LPARAM) -> UINT_PTR {
        hooked.push_back(m);
        return 0;
    };
    HWND dialog = ReplaceTextW(&fr);
    ASSERT_TRUE(dialog);
    // The hook has already seen WM_INITDIALOG by the time ReplaceTextW returns.
    EXPECT_NE(std::find(hooked.begin(), hooked.end(), WM_INITDIALOG), hooked.end());
    auto* find = QControlFromWindow(GetDlgItem(dialog, FR_ID_FINDWHAT));
    ASSERT_TRUE(find);
    EXPECT_EQ(text(GetDlgItem(dialog, FR_ID_FINDWHAT)), QStringLiteral("old"));
    SetFocus(GetDlgItem(dialog, FR_ID_REPLACEWITH));
    QTest::keyClicks(QControlFromWindow(GetDlgItem(dialog, FR_ID_REPLACEWITH)), QStringLiteral("new"));
    // Flags started without FR_MATCHCASE, so its presence in the messages below can come only from
    // this click.
    QTest::mouseClick(QControlFromWindow(GetDlgItem(dialog, FR_ID_MATCHCASE)), Qt::LeftButton);

    struct Press
    {
        int id;
        DWORD command;
    };
    const Press presses[] = {{IDOK, FR_FINDNEXT}, {FR_ID_REPLACE, FR_REPLACE}, {FR_ID_REPLACEALL, FR_REPLACEALL}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.id);
        // Emptied before each press, so a size of 1 means that this press sent exactly one
        // message.
        g_finds.clear();
        QTest::mouseClick(QControlFromWindow(GetDlgItem(dialog, p.id)), Qt::LeftButton);
        ASSERT_EQ(g_finds.size(), 1u);
        // The mask keeps just the command bits. A command left over from the press before would
        // make the value differ, for example FR_FINDNEXT still set beside FR_REPLACE.
        EXPECT_EQ(g_finds[0].Flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM), p.command);
        EXPECT_TRUE(g_finds[0].Flags & FR_MATCHCASE);
        EXPECT_TRUE(g_finds[0].Flags & FR_DOWN);
        // Read from the caller's buffers, not from the controls: "new" was typed only in the
        // dialog, so the dialog must have copied it out before telling the owner.
        EXPECT_EQ(QString::fromWCharArray(findWhat), QStringLiteral("old"));
        EXPECT_EQ(QString::fromWCharArray(replaceWith), QStringLiteral("new"));
    }
    g_finds.clear();
    // Cancelling tells the owner once, with FR_DIALOGTERM, and destroys the dialog without any
    // call from the owner.
    QTest::mouseClick(QControlFromWindow(GetDlgItem(dialog, IDCANCEL)), Qt::LeftButton);
    ASSERT_EQ(g_finds.size(), 1u);
    EXPECT_TRUE(g_finds[0].Flags & FR_DIALOGTERM);
    EXPECT_FALSE(IsWindow(dialog)) << "the dialog ends itself";
    g_findMessage = 0;
    DestroyWindow(host);
}

TEST(Win32CommonDialogs, TheFindDialogsShowEveryLabelAndButtonWholeWithoutOverlap)
{
    struct Case
    {
        const char* name;
        bool replace;
        // Direct children of the dialog, labels and group boxes included. The count keeps the loop
        // below from passing because controls are absent.
        int controls;
    };
    const Case cases[] = {{"find", false, 9}, {"replace", true, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND host = makeHost();
        wchar_t findWhat[64] = L"";
        wchar_t replaceWith[64] = L"";
        FINDREPLACEW fr{};
        fr.lStructSize = sizeof fr;
        fr.hwndOwner = host;
        fr.Flags = FR_DOWN;
        fr.lpstrFindWhat = findWhat;
        fr.lpstrReplaceWith = replaceWith;
        fr.wFindWhatLen = 64;
        fr.wReplaceWithLen = 64;
        HWND dialog = c.replace ? ReplaceTextW(&fr) : FindTextW(&fr);
        ASSERT_TRUE(dialog);
        QWidget* window = QWidgetFromWindow(dialog);
        // Sizes and positions are measured only once the window is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        RECT client{};
        GetClientRect(dialog, &client);
        const QRect area(0, 0, client.right, client.bottom);
        std::vector<QRect> placed;
        std::vector<QRect> groups;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            QWidget* control = QControlFromWindow(child);
            ASSERT_TRUE(control);
            QWidget* shown = QWidgetFromWindow(child);
            // Moved into the dialog's coordinates, so that it can be compared with the client area
            // and with the other controls.
            const QRect r(shown->mapTo(window, QPoint(0, 0)), shown->size());
            SCOPED_TRACE(control->metaObject()->className());
            EXPECT_TRUE(area.contains(r)) << "inside the dialog";
            // A group box holds the controls of its group; nothing else overlaps.
            const bool group = (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
            // Added before the comparison, so a group box that comes after its members in the
            // sibling order is recognised as well as one that comes before.
            if (group)
                groups.push_back(r);
            // placed holds only the earlier siblings, so each pair is compared once and no control
            // with itself.
            for (const QRect& other : placed) {
                // Overlap is excused only where one of the two is a group box that holds the other
                // entirely; a control that sticks out of its group still fails.
                const bool grouped = std::any_of(groups.begin(), groups.end(), [&](const QRect& g) {
                    return (g == r && g.contains(other)) || (g == other && g.contains(r));
                });
                EXPECT_TRUE(grouped || !other.intersects(r)) << "no two controls overlap";
            }
            placed.push_back(r);
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                SCOPED_TRACE(button->text().toStdString());
                // A push button may be up to 8 pixels narrower than its hint, so with a hint of 80
                // a width of 72 passes. Check boxes and radio buttons get no allowance.
                EXPECT_GE(button->width(), button->sizeHint().width() - (qobject_cast<QPushButton*>(button) ? 8 : 0));
                EXPECT_GE(button->height(), button->fontMetrics().height());
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                SCOPED_TRACE(label->text().toStdString());
                // The ampersand marks the shortcut letter and isn't drawn as text, so it is left
                // out of the width needed.
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text().remove('&')));
            }
        }
        EXPECT_EQ(int(placed.size()), c.controls);
        if (!c.replace) {
            // Up and Down stand together in their group.
            ASSERT_EQ(groups.size(), 1u);
            for (int id : {FR_ID_UP, FR_ID_DOWN}) {
                QWidget* radio = QWidgetFromWindow(GetDlgItem(dialog, id));
                ASSERT_TRUE(radio);
                EXPECT_TRUE(groups[0].contains(QRect(radio->mapTo(window, QPoint(0, 0)), radio->size()))) << id;
            }
        }
        // Pictures are saved only when this variable names a folder; a normal run writes nothing.
        const QString out = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        if (!out.isEmpty())
            window->grab().save(QDir(out).filePath(QStringLiteral("%1dialog.native.png").arg(QLatin1String(c.name))));
        // The dialog goes first, while fr and the buffers it points to still exist in this pass of
        // the loop.
        DestroyWindow(dialog);
        DestroyWindow(host);
    }
}

TEST(Win32CommonDialogs, TheFontChooserRunsModallyOverItsDisabledOwnerAndGivesTheChosenFont)
{
    HWND host = makeHost();
    LOGFONTW lf{};
    // A negative height asks for the character height rather than the cell height.
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    wcscpy(lf.lfFaceName, L"DejaVu Sans");
    static std::wstring title;
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = host;
    cf.lpLogFont = &lf;
    // CF_ENABLEHOOK is what makes lpfnHook count, and CF_INITTOLOGFONTSTRUCT makes lf the starting
    // choice as well as the place for the result.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_ENABLEHOOK;
    cf.lpfnHook = [](HWND dialog, UINT m, WPARAM, LPARAM) -> UINT_PTR {
        if (m == WM_INITDIALOG)
            SetWindowTextW(dialog, L"Schrift des Editors");
        return 0;
    };
    bool ownerDisabled = false;
    // Stands in for the user: it is handed the dialog's content, and its return value is the
    // dialog's result. It looks at the title and the owner here because the owner is enabled again
    // once ChooseFontW returns. The title also shows that the hook ran earlier.
    SetDialogRunner([&](QDialog* content) {
        wchar_t buffer[64] = {};
        GetWindowTextW(WindowFromQWidget(content), buffer, 64);
        title = buffer;
        ownerDisabled = !IsWindowEnabled(host);
        auto* fonts = qobject_cast<QFontDialog*>(content);
        // Differs from the starting font in weight, slant and underline, so the checks on lf can't
        // pass on the values it began with.
        QFont font(QStringLiteral("DejaVu Serif"), 12, QFont::Bold, true);
        font.setUnderline(true);
        fonts->setCurrentFont(font);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(title, L"Schrift des Editors");
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(host)) << "the owner takes input again";
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_TRUE(lf.lfUnderline);

    // Replaces the first runner, so the second call ends as if cancelled and must return FALSE.
    SetDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_FALSE(ChooseFontW(&cf));
    // The runner outlasts a single call, so it is taken away here; otherwise later dialogs would
    // be rejected unseen.
    SetDialogRunner({});
    DestroyWindow(host);
}
