// The grid control "DataTableDLL" from its library: what its messages answer,
// how it keeps cells, rows, columns and colours, and what it tells its parent,
// in which order, when the user clicks, types, edits, tabs and when it paints.
#include "buildpaths.h"
#include "../support/testsupport.h"

#include <platform/datatable.h>
#include <platform/qtwindow.h>
#include <platform/scrollbar.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One notification as the parent saw it, with what it could ask then.
struct Told
{
    WORD code;
    int row;
    int column;
    int extra; // the click position or the key, where the notification has one
    bool operator==(const Told& o) const { return code == o.code && row == o.row && column == o.column && extra == o.extra; }
};

std::ostream& operator<<(std::ostream& os, const Told& t)
{
    return os << "{" << t.code << ", " << t.row << ", " << t.column << ", " << t.extra << "}";
}

std::vector<Told> g_told;
std::set<WORD> g_refused;
std::function<void(HWND grid, WORD code)> g_onTold;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_COMMAND || LOWORD(w) != 7)
        return DefWindowProcW(h, m, w, l);
    const auto grid = reinterpret_cast<HWND>(l);
    const WORD code = HIWORD(w);
    const int row = int(SendMessageW(grid, DTM_GETNOTIFYROW, 0, 0));
    const int column = int(short(LOWORD(DWORD_PTR(SendMessageW(grid, DTM_GETNOTIFYCOL, 0, 0)))));
    int extra = 0;
    if (code == DTN_LFCLICK || code == DTN_LFDBLCLK)
        extra = int(SendMessageW(grid, DTM_GETCLICKPOS, 0, 0));
    else if (code == DTN_DTKEYDN || code == DTN_KEYDN || code == DTN_GOTKEY)
        extra = int(SendMessageW(grid, DTM_GETKEY, 0, 0));
    g_told.push_back({code, row, column, extra});
    if (g_onTold)
        g_onTold(grid, code);
    if (IsWindow(grid) && g_refused.count(code))
        SendMessageW(grid, DTM_NOTIFYRESULTS, 0, 1);
    return 0;
}

std::u16string u16(const char* text)
{
    return QString::fromUtf8(text).toStdU16String();
}

class GridTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SetDllDirectoryW(buildPath(WINVYX_PROGRAM_DIR).toStdWString().c_str());
        library = LoadLibraryW(L"pvdtblu.dll");
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"GridHost";
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite()
    {
        FreeLibrary(library);
        SetDllDirectoryW(nullptr);
    }

    void SetUp() override
    {
        ASSERT_TRUE(library) << "the grid's library did not load";
        g_told.clear();
        g_refused.clear();
        g_onTold = nullptr;
        host = CreateWindowExW(0, L"GridHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 440, 300, nullptr, nullptr, nullptr, nullptr);
        grid = CreateWindowExW(0, DATATABLE_CLASSW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_HEADINGS | DTS_COLSIZING | DTS_EDITABLE | DTS_HGRID | DTS_VGRID,
                               0, 0, 400, 240, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_TRUE(grid);
        // The control the focus goes to when Tab leaves the grid.
        after = CreateWindowExW(0, L"Button", L"Weiter", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 250, 80, 24, host, nullptr, nullptr, nullptr);
        send(DTM_SETFIXEDHT, 20, 0);
        send(DTM_SETROWHEIGHT, 0, 0);
        QApplication::setActiveWindow(QWidgetFromWindow(host));
    }
    void TearDown() override
    {
        g_onTold = nullptr;
        DestroyWindow(host);
    }

    LRESULT send(UINT message, WPARAM w, LPARAM l) const { return SendMessageW(grid, message, w, l); }
    LRESULT at(int column, int row) const { return send(DTM_SETACCESSPOS, WPARAM(column), LPARAM(row)); }
    // A column at the end: a text column of `chars` characters, or a check box.
    void addColumn(const char* heading, int chars, bool checkBox = false)
    {
        const int n = countColumns();
        at(DTPOS_END, 0);
        ASSERT_EQ(send(DTM_INSERTCOL, 0, 0), DTE_OKAY);
        ASSERT_EQ(send(DTM_SETCOLTYPE, WPARAM(n), checkBox ? DTT_CHECKBOX : DTT_TEXT), DTE_OKAY);
        if (!checkBox) {
            ASSERT_EQ(send(DTM_SETCOLDATALEN, WPARAM(n), chars > 0 ? 2 * chars + 2 : 0), DTE_OKAY);
        }
        const std::u16string h = u16(heading);
        ASSERT_EQ(send(DTM_SETCOLHEAD, WPARAM(n), reinterpret_cast<LPARAM>(h.c_str())), DTE_OKAY);
        send(DTM_SETCOLWIDTH, WPARAM(n), 80);
    }
    int countColumns() const
    {
        int n = 0;
        while (send(DTM_GETCOLWIDTH, WPARAM(n), 0) >= 0)
            ++n;
        return n;
    }
    void setText(int row, int column, const char* text)
    {
        at(column, row);
        const std::u16string t = u16(text);
        ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(t.c_str())), DTE_OKAY);
    }
    QString text(int row, int column) const
    {
        at(column, row);
        char16_t buffer[DT_MAXCELLLEN + 1] = {};
        if (send(DTM_READCELL, 0, reinterpret_cast<LPARAM>(buffer)) != DTE_OKAY)
            return QStringLiteral("<failed>");
        return QString::fromUtf16(buffer);
    }
    // Three text columns of 10 characters and rows "r<row>c<column>".
    void fill(int rows)
    {
        for (const char* h : {"Nummer", "Name", "Ort"})
            addColumn(h, 10);
        send(DTM_SETROWCOUNT, 0, rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                setText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c).toUtf8().constData());
    }
    // The owner opens every cell for editing: new cells are protected.
    void openCells(int rows)
    {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c) {
                at(c, r);
                send(DTM_SETCELLSTYLE, 0, DTCELL_EDITABLE);
            }
    }
    QRect cellRect(int row, int column, int pane = DTPANE_SCROLLING) const
    {
        at(column, row);
        send(DTM_SETACCESSPANE, WPARAM(pane), 0);
        RECT r{};
        const LRESULT result = send(DTM_READCELLRECT, 0, reinterpret_cast<LPARAM>(&r));
        send(DTM_SETACCESSPANE, DTPANE_SCROLLING, 0);
        return result == DTE_OKAY ? QRect(r.left, r.top, r.right - r.left, r.bottom - r.top) : QRect();
    }
    QWidget* widget() const { return QWidgetFromWindow(grid); }
    QWidget* focused() const
    {
        QWidget* qt = QApplication::focusWidget();
        return qt ? qt : QWidgetFromWindow(GetFocus());
    }
    int currentRow() const { return int(send(DTM_GETCURROW, 0, 0)); }
    int currentColumn() const { return int(send(DTM_GETCURCOL, 0, 0)); }
    HWND editor() const { return reinterpret_cast<HWND>(send(DTM_GETEDITHWND, 0, 0)); }

    static HMODULE library;
    HWND host = nullptr;
    HWND grid = nullptr;
    HWND after = nullptr;
};

HMODULE GridTest::library = nullptr;

} // namespace

TEST_F(GridTest, MessagesAnswerTheirResultCodes)
{
    addColumn("Text", 5);
    addColumn("Haken", 0, true);
    send(DTM_SETROWCOUNT, 0, 3);
    const struct
    {
        const char* what;
        UINT message;
        int w;
        int l;
        LRESULT expected;
    } cases[] = {
        {"access at the end of the columns", DTM_SETACCESSPOS, 2, 0, DTE_OKAY},
        {"access past the columns (its messages answer)", DTM_SETACCESSPOS, 3, 0, DTE_OKAY},
        {"access past the rows (its messages answer)", DTM_SETACCESSPOS, 0, 4, DTE_OKAY},
        {"access to the corner", DTM_SETACCESSPOS, DTPOS_LABELS, DTPOS_HEADINGS, DTE_OKAY},
        {"access to column -3", DTM_SETACCESSPOS, -3, 0, DTE_CELLADDR},
        {"width of a missing column", DTM_GETCOLWIDTH, 7, 0, DTE_COLNUM},
        {"style of a missing column", DTM_GETCOLSTYLE, 2, 0, DTE_COLNUM},
        {"an unknown column type", DTM_SETCOLTYPE, 0, 0x42, DTE_COLTYPE},
        {"a check box's data length", DTM_GETCOLDATALEN, 1, 0, 4},
        {"a check box keeps its data length", DTM_SETCOLDATALEN, 1, 10, DTE_COLTYPE},
        {"the longest text column", DTM_SETCOLDATALEN, 0, 2 * DT_MAXCELLLEN + 2, DTE_OKAY},
        {"a text column too long", DTM_SETCOLDATALEN, 0, 2 * DT_MAXCELLLEN + 4, DTE_OVERFLOW},
        {"a negative width", DTM_SETCOLWIDTH, 0, -1, DTE_COLWIDTH},
        {"a current cell off the rows", DTM_SETCURCELL, 0, 3, DTE_CELLADDR},
        {"a top row off the rows", DTM_SETTOPINDEX, 0, 3, DTE_ROWNUM},
        {"a row selected without whole-row selection", DTM_SELROW, 1, 0, DTE_NOTALLOWED},
        {"rows swapped past the end", DTM_SWAPROWS, 0, 3, DTE_ROWNUM},
        {"an unknown edit request", DTM_EDITCURRCELL, 9, 0, DTE_NOTALLOWED},
        {"an editor text without an editor", DTM_UPDATEEDITCELL, 0, 0, DTE_NOTALLOWED},
        {"a row height of 0", DTM_SETFIXEDHT, 0, 0, DTE_NOTALLOWED},
        {"an unknown vertical alignment", DTM_SETVERTALIGN, 5, 0, DTE_NOTALLOWED},
        {"grid line kind 9", DTM_SETGRIDCOLOR, 9, 0, DTE_NOTALLOWED},
        {"a pane 3", DTM_SETACCESSPANE, 3, 0, DTE_NOTALLOWED},
        {"a negative row count", DTM_SETROWCOUNT, 0, -1, DTE_NUMROWS},
        {"a row limit of 0", DTM_SETMAXROWS, 0, 0, DTE_NOTALLOWED},
        {"a number the grid does not know", 1100, 0, 0, DTE_MESSAGENUM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        at(0, 0);
        EXPECT_EQ(send(c.message, WPARAM(LONG_PTR(c.w)), LPARAM(c.l)), c.expected);
    }
    // Cell messages need a cell at the access position.
    char16_t buffer[8] = {};
    for (const QPoint& place : {QPoint(DTPOS_END, 0), QPoint(2, 0), QPoint(0, 3)}) {
        at(place.x(), place.y());
        EXPECT_EQ(send(DTM_READCELL, 0, reinterpret_cast<LPARAM>(buffer)), DTE_CELLADDR);
    }
    // A write that names its cell answers as the access position and the
    // write would.
    const std::u16string x = u"x";
    const struct
    {
        const char* what;
        int column;
        int row;
        LRESULT expected;
    } writes[] = {
        {"a cell", 0, 2, DTE_OKAY},
        {"past the columns", 2, 0, DTE_CELLADDR},
        {"past the rows", 0, 3, DTE_CELLADDR},
        {"column -3", -3, 0, DTE_CELLADDR},
        {"the heading row", 0, DTPOS_HEADINGS, DTE_CELLADDR},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const DTCELLUPDATE update{w.column, w.row, x.c_str()};
        EXPECT_EQ(send(DTM_UPDATECELLAT, 0, reinterpret_cast<LPARAM>(&update)), w.expected);
    }
    const DTCELLUPDATE nothing{0, 0, nullptr};
    EXPECT_EQ(send(DTM_UPDATECELLAT, 0, 0), DTE_NULLPOINTER);
    EXPECT_EQ(send(DTM_UPDATECELLAT, 0, reinterpret_cast<LPARAM>(&nothing)), DTE_NULLPOINTER);
    at(0, DTPOS_HEADINGS);
    EXPECT_EQ(send(DTM_GETROWBOOKMARK, 0, 0), DTE_ROWNUM);
    EXPECT_EQ(send(DTM_GETROWHEIGHT, 0, 0), send(DTM_GETROWHEIGHT, 0, 0));
    EXPECT_GT(send(DTM_GETROWHEIGHT, 0, 0), 0);
}

TEST_F(GridTest, CellsHoldTextsCutToTheirLengthAndReadAsARowBuffer)
{
    addColumn("Kurz", 2);
    addColumn("Haken", 0, true);
    addColumn("Lang", 5);
    addColumn("Ohne", 0);
    send(DTM_SETROWCOUNT, 0, 1);
    setText(0, 0, "xyz");
    setText(0, 3, "nichts");
    at(1, 0);
    const std::int32_t checked = 1;
    ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(&checked)), DTE_OKAY);
    // A write naming its cell leaves the access position there.
    at(0, 0);
    const std::u16string alphabet = u"Alphabet";
    const DTCELLUPDATE update{2, 0, alphabet.c_str()};
    ASSERT_EQ(send(DTM_UPDATECELLAT, 0, reinterpret_cast<LPARAM>(&update)), DTE_OKAY);
    char16_t here[DT_MAXCELLLEN + 1] = {};
    ASSERT_EQ(send(DTM_READCELL, 0, reinterpret_cast<LPARAM>(here)), DTE_OKAY);
    EXPECT_EQ(QString::fromUtf16(here), QStringLiteral("Alpha"));
    const std::int32_t unchecked = 0;
    const DTCELLUPDATE box{1, 0, &unchecked};
    ASSERT_EQ(send(DTM_UPDATECELLAT, 0, reinterpret_cast<LPARAM>(&box)), DTE_OKAY);
    std::int32_t boxValue = 7;
    ASSERT_EQ(send(DTM_READCELL, 0, reinterpret_cast<LPARAM>(&boxValue)), DTE_OKAY);
    EXPECT_EQ(boxValue, 0);
    at(1, 0);
    ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(&checked)), DTE_OKAY);

    EXPECT_EQ(text(0, 0), QStringLiteral("xy"));
    EXPECT_EQ(text(0, 2), QStringLiteral("Alpha"));
    EXPECT_EQ(text(0, 3), QString());
    std::int32_t value = 0;
    at(1, 0);
    ASSERT_EQ(send(DTM_READCELL, 0, reinterpret_cast<LPARAM>(&value)), DTE_OKAY);
    EXPECT_EQ(value, 1);

    // The row in visual order: "xy" in 6 bytes, the check box at the next
    // multiple of 4, "Alpha" in 12 bytes, nothing for the empty column.
    ASSERT_EQ(send(DTM_GETROWBUFSIZE, 0, 0), 24);
    QByteArray row(24, char(0xEE));
    at(0, 0);
    ASSERT_EQ(send(DTM_READROW, 0, reinterpret_cast<LPARAM>(row.data())), DTE_OKAY);
    EXPECT_EQ(row, fromHex("78 00 79 00 00 00  00 00  01 00 00 00  41 00 6c 00 70 00 68 00 61 00 00 00"));
}

TEST_F(GridTest, ARowWrittenInOneMessageReadsBackAsOneWrittenCellByCell)
{
    // A text column, one of an odd data length (the next text lies at an odd
    // place of the buffer), a longer one, a check box, an empty column and a
    // long one.
    addColumn("Kurz", 4);
    addColumn("Ungerade", 2);
    ASSERT_EQ(send(DTM_SETCOLDATALEN, 1, 7), DTE_OKAY);
    addColumn("Lang", 8);
    addColumn("Haken", 0, true);
    addColumn("Ohne", 0);
    addColumn("Notiz", 24);
    send(DTM_SETROWCOUNT, 0, 3);
    ASSERT_EQ(send(DTM_GETROWBUFSIZE, 0, 0), 90);
    const DTCOLORS none{DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR};
    const DTCOLORS red{RGB(255, 0, 0), RGB(0, 0, 0), DT_NOCOLOR, DT_NOCOLOR};
    const DTCOLORS blue{RGB(0, 0, 255), RGB(255, 255, 255), RGB(1, 2, 3), RGB(4, 5, 6)};
    const DTCOLORS colours[6] = {red, none, blue, none, none, red};
    const QString wide = QString::fromUtf8("\xc5\x81\xc3\xb3"
                                           "d\xc5\xba \xc3\xbc"
                                           "ber"); // 9 units, one more than the column holds
    // Latin-1 but for one unit far into it, and longer than its column.
    const QString note = QString::fromUtf8("L\xc3\xa4ngere Notiz mit \xe2\x82\xac und mehr Text");

    // Row 0 cell by cell, over-long texts cut by the grid.
    const char16_t* texts[] = {u"Alphabet", u"xyz", reinterpret_cast<const char16_t*>(wide.utf16()), nullptr, u"nichts",
                               reinterpret_cast<const char16_t*>(note.utf16())};
    for (int c = 0; c < 6; ++c) {
        at(c, 0);
        const std::int32_t value = 7;
        ASSERT_EQ(send(DTM_UPDATECELL, 0, c == 3 ? reinterpret_cast<LPARAM>(&value) : reinterpret_cast<LPARAM>(texts[c])), DTE_OKAY);
        ASSERT_EQ(send(DTM_SETCELLCOLOR, 0, reinterpret_cast<LPARAM>(&colours[c])), DTE_OKAY);
    }
    // Row 1 in one message: each field as full as the buffer holds, without
    // its NUL, so that the grid has to cut it as it cuts a cell's text.
    std::vector<char> buffer(90, '\0');
    const auto put = [&buffer](int at, const QString& text, int bytes) {
        std::memcpy(buffer.data() + at, text.utf16(), size_t(bytes));
    };
    put(0, QStringLiteral("Alpha"), 10);
    put(10, QStringLiteral("xyzw"), 7);
    put(17, wide, 18);
    const std::int32_t value = 7;
    std::memcpy(buffer.data() + 36, &value, sizeof value);
    put(40, note, 50);
    // Row 2 holds texts and colours already: the message replaces them all.
    for (int c : {0, 1, 2, 4, 5}) {
        setText(2, c, "altes");
        at(c, 2);
        send(DTM_SETCELLCOLOR, 0, reinterpret_cast<LPARAM>(&blue));
    }
    for (int row : {1, 2}) {
        at(0, row);
        ASSERT_EQ(send(DTM_UPDATEROW, reinterpret_cast<WPARAM>(colours), reinterpret_cast<LPARAM>(buffer.data())), DTE_OKAY);
    }

    const auto cellOf = [this](int row, int column) {
        at(column, row);
        DTCOLORS c{0, 0, 0, 0};
        send(DTM_GETCELLCOLOR, 0, reinterpret_cast<LPARAM>(&c));
        std::int32_t v = 0;
        if (column == 3)
            send(DTM_READCELL, 0, reinterpret_cast<LPARAM>(&v));
        return std::make_tuple(column == 3 ? QString::number(v) : text(row, column), c.background, c.text, c.selBackground, c.selText);
    };
    const auto rowBytes = [this](int row) {
        QByteArray bytes(90, char(0xEE));
        at(0, row);
        EXPECT_EQ(send(DTM_READROW, 0, reinterpret_cast<LPARAM>(bytes.data())), DTE_OKAY);
        return bytes;
    };
    EXPECT_EQ(text(0, 0), QStringLiteral("Alph"));
    EXPECT_EQ(text(0, 2), wide.left(8));
    EXPECT_EQ(text(0, 5), note.left(24));
    for (int row : {1, 2})
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(cellOf(row, c), cellOf(0, c)) << "row " << row << ", column " << c;
    EXPECT_EQ(rowBytes(1), rowBytes(0));
    EXPECT_EQ(rowBytes(2), rowBytes(0));

    // Without colour records the cells' own colours stay; shorter and empty
    // texts replace the longer ones.
    std::fill(buffer.begin(), buffer.end(), '\0');
    put(17, QStringLiteral("ok"), 4);
    // What follows a text's NUL in its field is no part of it.
    put(40, QStringLiteral("kurze Notiz!") + QChar(0) + QStringLiteral("Rest dahinter"), 48);
    at(0, 1);
    ASSERT_EQ(send(DTM_UPDATEROW, 0, reinterpret_cast<LPARAM>(buffer.data())), DTE_OKAY);
    EXPECT_EQ(cellOf(1, 0), std::make_tuple(QString(), red.background, red.text, red.selBackground, red.selText));
    EXPECT_EQ(cellOf(1, 2), std::make_tuple(QStringLiteral("ok"), blue.background, blue.text, blue.selBackground, blue.selText));
    EXPECT_EQ(std::get<0>(cellOf(1, 3)), QStringLiteral("0"));
    EXPECT_EQ(rowBytes(1).mid(40), QByteArray(reinterpret_cast<const char*>(u"kurze Notiz!"), 24) + QByteArray(26, '\0'));

    // A row past the last one, and no buffer.
    at(0, 3);
    EXPECT_EQ(send(DTM_UPDATEROW, 0, reinterpret_cast<LPARAM>(buffer.data())), DTE_ROWNUM);
    at(0, 1);
    EXPECT_EQ(send(DTM_UPDATEROW, 0, 0), DTE_NULLPOINTER);
}

TEST_F(GridTest, ManyRowsLongTextsAndRewritesKeepEveryCellsText)
{
    // More rows than one block of cells holds, a column put between the
    // others and rows deleted: every cell keeps its text.
    fill(2100);
    at(1, 0);
    ASSERT_EQ(send(DTM_INSERTCOL, 0, 0), DTE_OKAY);
    ASSERT_EQ(send(DTM_SETCOLDATALEN, 1, 2 * DT_MAXCELLLEN + 2), DTE_OKAY);
    for (int r = 0; r < 2100; r += 700) {
        at(0, r);
        ASSERT_EQ(send(DTM_DELETEROW, 0, 0), DTE_OKAY);
    }
    // Rows 0, 699 and 1398 went: row r holds what r + 1 + r / 699 held.
    for (const int r : {0, 697, 698, 1022, 1023, 1024, 1396, 1397, 2096}) {
        SCOPED_TRACE(r);
        const int was = r + 1 + r / 699;
        EXPECT_EQ(text(r, 0), QStringLiteral("r%1c0").arg(was));
        EXPECT_EQ(text(r, 1), QString());
        EXPECT_EQ(text(r, 3), QStringLiteral("r%1c2").arg(was));
    }

    // Texts of the longest length, written again and again longer: they
    // cross the edges of the text blocks and their old places are reclaimed.
    for (int length = 1000; length <= DT_MAXCELLLEN; length += 1000)
        for (int r = 0; r < 250; ++r) {
            const QString t = QString(length - 4, QLatin1Char('a' + r % 26)) + QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0'));
            at(1, r);
            ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(t.utf16())), DTE_OKAY);
        }
    for (int r = 0; r < 250; ++r) {
        const QString t = text(r, 1);
        ASSERT_EQ(t.size(), DT_MAXCELLLEN) << r;
        ASSERT_EQ(t, QString(DT_MAXCELLLEN - 4, QLatin1Char('a' + r % 26)) + QStringLiteral("%1").arg(r, 4, 10, QLatin1Char('0')));
        ASSERT_EQ(text(r, 0), QStringLiteral("r%1c0").arg(r + 1 + r / 699)) << r;
    }
}

TEST_F(GridTest, ATextKeptOnceForRowsThatRepeatItStaysEachRowsOwn)
{
    // A state column repeats its value from row to row (its text is kept
    // once): rewriting one of those cells, shorter or as long, moving and
    // deleting rows, and a compaction of the texts between, leave every other
    // row its text.
    addColumn("Stand", 10);
    addColumn("Notiz", DT_MAXCELLLEN);
    constexpr int kRows = 400;
    send(DTM_SETROWCOUNT, 0, kRows);
    const QString states[] = {QStringLiteral("offen"), QStringLiteral("geliefert"), QStringLiteral("berechnet")};
    std::vector<QString> expected(kRows);
    const auto write = [&](int row, const QString& t) {
        at(0, row);
        ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(t.utf16())), DTE_OKAY);
        expected[size_t(row)] = t;
    };
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int r = 0; r < int(expected.size()); ++r)
            ASSERT_EQ(text(r, 0), expected[size_t(r)]) << r;
    };
    for (int r = 0; r < kRows; ++r)
        write(r, states[(r / 40) % 3]);
    check("filled");

    // Shorter and as long, in a run's middle, at its top and at its end.
    write(100, QStringLiteral("of"));
    write(80, QStringLiteral("xyz"));
    write(119, QStringLiteral("abcdefghi"));
    write(120, QStringLiteral("OFFEN"));
    write(121, QStringLiteral("OFFEN"));
    check("rewritten");

    // Rows deleted and moved: the rows a text was shared with go elsewhere.
    for (const int r : {200, 160, 40}) {
        at(0, r);
        ASSERT_EQ(send(DTM_DELETEROW, 0, 0), DTE_OKAY);
        expected.erase(expected.begin() + r);
    }
    at(0, 300);
    ASSERT_EQ(send(DTM_INSERTROW, 0, 0), DTE_OKAY);
    expected.insert(expected.begin() + 300, QString());
    at(0, 5);
    ASSERT_EQ(send(DTM_MOVEROWTO, 0, 250), DTE_OKAY);
    const QString moved = expected[5];
    expected.erase(expected.begin() + 5);
    expected.insert(expected.begin() + 249, moved);
    check("rows deleted and moved");
    write(248, QStringLiteral("x"));
    write(250, QStringLiteral("y"));
    check("beside the moved row");

    // Long notes written and emptied again leave more garbage than texts:
    // the texts are compacted, and the shared ones stay each row's own.
    for (int round = 0; round < 2; ++round) {
        for (int r = 0; r < 300; ++r) {
            const QString note = round ? QString() : QString(DT_MAXCELLLEN, QLatin1Char('a' + r % 26));
            at(1, r);
            ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(note.utf16())), DTE_OKAY);
        }
    }
    check("compacted");
    for (int r = 10; r < kRows - 40; r += 37)
        write(r, QStringLiteral("neu"));
    write(int(expected.size()) - 1, QStringLiteral("ende"));
    check("rewritten after the compaction");
    EXPECT_EQ(text(0, 1), QString());
}

TEST_F(GridTest, TextsBeyondLatin1KeepEveryUnitBesideLatin1Ones)
{
    // Latin-1 texts are kept a byte a character and others as UTF-16 in the
    // same blocks: a text of either kind written over one of the other, at
    // odd and even places, and a long one across a block's edge.
    addColumn("Name", 20);
    addColumn("Ort", DT_MAXCELLLEN);
    send(DTM_SETROWCOUNT, 0, 4);
    const QString wide[] = {QStringLiteral(u"Łódź"), QStringLiteral(u"Zürich €"), QStringLiteral(u"東京"),
                            QStringLiteral(u"a😀b")};
    const auto write = [&](int row, int column, const QString& t) {
        at(column, row);
        ASSERT_EQ(send(DTM_UPDATECELL, 0, reinterpret_cast<LPARAM>(t.utf16())), DTE_OKAY);
    };
    write(0, 0, QStringLiteral(u"Müller"));
    write(1, 0, wide[0]);
    write(2, 0, QStringLiteral("abc"));
    write(3, 0, wide[1]);
    EXPECT_EQ(text(0, 0), QStringLiteral(u"Müller"));
    EXPECT_EQ(text(1, 0), wide[0]);
    EXPECT_EQ(text(2, 0), QStringLiteral("abc"));
    EXPECT_EQ(text(3, 0), wide[1]);

    // Over each other, shorter and longer, and the row buffer and labels too.
    write(0, 0, wide[2]);
    write(1, 0, QStringLiteral("xy"));
    write(2, 0, wide[3]);
    write(3, 0, QStringLiteral(u"Straße"));
    EXPECT_EQ(text(0, 0), wide[2]);
    EXPECT_EQ(text(1, 0), QStringLiteral("xy"));
    EXPECT_EQ(text(2, 0), wide[3]);
    EXPECT_EQ(text(3, 0), QStringLiteral(u"Straße"));
    at(0, 0);
    const QString label = QStringLiteral(u"№ 1");
    ASSERT_EQ(send(DTM_SETROWLABEL, 0, reinterpret_cast<LPARAM>(label.utf16())), DTE_OKAY);
    char16_t buffer[DT_MAXCELLLEN + 1] = {};
    ASSERT_EQ(send(DTM_GETROWLABEL, 0, reinterpret_cast<LPARAM>(buffer)), DTE_OKAY);
    EXPECT_EQ(QString::fromUtf16(buffer), label);
    QByteArray row(int(send(DTM_GETROWBUFSIZE, 0, 0)), char(0xEE));
    at(0, 0);
    ASSERT_EQ(send(DTM_READROW, 0, reinterpret_cast<LPARAM>(row.data())), DTE_OKAY);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(row.constData())), wide[2]);

    // Long texts of both kinds fill several blocks; rows inserted in the
    // middle keep every text where it was.
    for (int r = 0; r < 4; ++r)
        write(r, 1, QString(DT_MAXCELLLEN - 1, r % 2 ? QChar(0x4E00 + r) : QChar(0xE0 + r)) + QLatin1Char('!'));
    at(0, 2);
    ASSERT_EQ(send(DTM_INSERTROW, 0, 0), DTE_OKAY);
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        if (r == 2) {
            EXPECT_EQ(text(r, 1), QString());
            continue;
        }
        const int was = r > 2 ? r - 1 : r;
        EXPECT_EQ(text(r, 1), QString(DT_MAXCELLLEN - 1, was % 2 ? QChar(0x4E00 + was) : QChar(0xE0 + was)) + QLatin1Char('!'));
    }
    EXPECT_EQ(text(4, 0), QStringLiteral(u"Straße"));
    EXPECT_EQ(text(3, 0), wide[3]);
}

TEST_F(GridTest, RowsKeepTheirBookmarksLabelsAndTheCurrentCellWhereverTheyGo)
{
    fill(5);
    // Bookmarks are pointer-sized and move with their rows.
    const LPARAM marks[] = {LPARAM(0x7EDCBA9876543210), 0x11, 0x22, 0x33, 0x44};
    for (int r = 0; r < 5; ++r) {
        at(0, r);
        send(DTM_SETROWBOOKMARK, 0, marks[r]);
    }
    const auto bookmarks = [this] {
        std::vector<LPARAM> out;
        for (int r = 0; at(0, r) == DTE_OKAY && send(DTM_GETROWBOOKMARK, 0, 0) != DTE_ROWNUM; ++r)
            out.push_back(send(DTM_GETROWBOOKMARK, 0, 0));
        return out;
    };
    ASSERT_EQ(send(DTM_SETCURCELL, 1, 2), DTE_OKAY);
    at(0, 1);
    ASSERT_EQ(send(DTM_INSERTROW, 0, 0), DTE_OKAY); // above the current row
    EXPECT_EQ(bookmarks(), (std::vector<LPARAM>{marks[0], 0, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(currentRow(), 3);
    at(0, 0);
    ASSERT_EQ(send(DTM_MOVEROWTO, 0, 4), DTE_OKAY); // before the row that was at 4
    EXPECT_EQ(bookmarks(), (std::vector<LPARAM>{0, 0x11, 0x22, marks[0], 0x33, 0x44}));
    EXPECT_EQ(text(3, 0), QStringLiteral("r0c0"));
    EXPECT_EQ(currentRow(), 2);
    at(0, 1);
    ASSERT_EQ(send(DTM_MOVEROWTO, 0, DTPOS_END), DTE_OKAY);
    ASSERT_EQ(send(DTM_SWAPROWS, 0, 1), DTE_OKAY);
    EXPECT_EQ(bookmarks(), (std::vector<LPARAM>{0x22, 0, marks[0], 0x33, 0x44, 0x11}));
    EXPECT_EQ(currentRow(), 0);
    at(0, 0);
    ASSERT_EQ(send(DTM_DELETEROW, 0, 0), DTE_OKAY);
    EXPECT_EQ(bookmarks(), (std::vector<LPARAM>{0, marks[0], 0x33, 0x44, 0x11}));
    EXPECT_EQ(currentRow(), 0) << "the current row went: the next one is current";

    // Labels hold up to the longest cell text.
    const std::u16string longLabel(DT_MAXCELLLEN + 20, u'L');
    at(0, 1);
    ASSERT_EQ(send(DTM_SETROWLABEL, 0, reinterpret_cast<LPARAM>(longLabel.c_str())), DTE_OKAY);
    std::vector<char16_t> label(DT_MAXCELLLEN + 1, u'?');
    ASSERT_EQ(send(DTM_GETROWLABEL, 0, reinterpret_cast<LPARAM>(label.data())), DTE_OKAY);
    EXPECT_EQ(QString::fromUtf16(label.data()).size(), DT_MAXCELLLEN);

    // A full grid answers DTE_NOMEMORY and stays as it is.
    ASSERT_EQ(send(DTM_SETMAXROWS, 0, 6), DTE_OKAY);
    at(0, DTPOS_END);
    EXPECT_EQ(send(DTM_INSERTROW, 0, 0), DTE_OKAY);
    EXPECT_EQ(send(DTM_INSERTROW, 0, 0), DTE_NOMEMORY);
    EXPECT_EQ(send(DTM_SETROWCOUNT, 0, 7), DTE_NOMEMORY);
    EXPECT_EQ(bookmarks().size(), 6u);
    ASSERT_EQ(send(DTM_RESETDATA, 0, 0), DTE_OKAY);
    EXPECT_EQ(currentRow(), -1);
    EXPECT_TRUE(bookmarks().empty());
}

TEST_F(GridTest, ColumnsMoveBeforeTheirTargetAndLockedOnesStayAtTheLeft)
{
    for (int c = 0; c < 5; ++c)
        addColumn("Spalte", 4);
    for (int c = 0; c < 5; ++c)
        send(DTM_SETCOLWIDTH, WPARAM(c), 100 + c); // the width names the column
    send(DTM_SETROWCOUNT, 0, 2);
    const auto order = [this] {
        std::vector<int> widths;
        for (int c = 0; c < 5; ++c)
            widths.push_back(int(send(DTM_GETCOLWIDTH, WPARAM(c), 0)) - 100);
        return widths;
    };
    const struct
    {
        int moved;
        int before;
        std::vector<int> order;
    } moves[] = {{1, 4, {0, 2, 3, 1, 4}}, {3, 1, {0, 1, 2, 3, 4}}, {0, DTPOS_END, {1, 2, 3, 4, 0}}, {4, 0, {0, 1, 2, 3, 4}}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.moved << " before " << m.before);
        at(m.moved, 0);
        ASSERT_EQ(send(DTM_MOVECOLTO, 0, m.before), DTE_OKAY);
        EXPECT_EQ(order(), m.order);
    }

    // A locked column shows in pane 1 at the left, whatever its place, and
    // stays there while the others scroll.
    send(DTM_SETWNDSTYLE, 0, send(DTM_GETWNDSTYLE, 0, 0) | DTS_LABELTEXT);
    send(DTM_SETCOLWIDTH, WPARAM(DTPOS_LABELS), 30);
    send(DTM_SETCOLSTYLE, 3, DTCS_LOCKED);
    const int pane2 = 30 + 103;
    EXPECT_EQ(cellRect(0, 3, DTPANE_LOCKED).left(), 30);
    EXPECT_FALSE(cellRect(0, 3, DTPANE_SCROLLING).isValid());
    EXPECT_FALSE(cellRect(0, 0, DTPANE_LOCKED).isValid());
    EXPECT_EQ(cellRect(0, 0).left(), pane2);
    ASSERT_EQ(send(DTM_SETLEFTINDEX, 2, 0), DTE_OKAY);
    EXPECT_EQ(send(DTM_GETLEFTINDEX, 0, 0), 2);
    EXPECT_EQ(cellRect(0, 3, DTPANE_LOCKED).left(), 30);
    EXPECT_EQ(cellRect(0, 2).left(), pane2);
    EXPECT_EQ(cellRect(0, 0).left(), pane2 - 101 - 100) << "a column scrolled out lies left of the view";
    ASSERT_EQ(send(DTM_SETLEFTINDEX, 4, 0), DTE_OKAY);
    EXPECT_EQ(send(DTM_GETLEFTINDEX, 0, 0), 2) << "the last columns fill the view: it scrolls no further";

    // Where a point lies: the label column -5, the heading row -4, outside -6.
    const struct
    {
        QPoint point;
        int pane;
        int row;
        int column;
    } points[] = {{{10, 30}, 0, 0, DTPOS_LABELS},
                  {{40, 5}, DTPANE_LOCKED, DTPOS_HEADINGS, 3},
                  {{150, 30}, DTPANE_SCROLLING, 0, 2},
                  {{150, 150}, DTPANE_SCROLLING, DTPOS_OUTSIDE, 2},
                  {{395, 30}, 0, 0, DTPOS_OUTSIDE}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.point.x() << "," << p.point.y());
        int pane = 8;
        int row = -1;
        short column = -1;
        DTCELLATPOINT query{short(p.point.x()), short(p.point.y()), &pane, &row, &column};
        ASSERT_EQ(send(DTM_GETCELLATPOINT, 0, reinterpret_cast<LPARAM>(&query)), DTE_OKAY);
        EXPECT_EQ(pane, p.pane);
        EXPECT_EQ(row, p.row);
        EXPECT_EQ(column, p.column);
    }
}

TEST_F(GridTest, ColourRecordsAndCellStylesComeBackAsWritten)
{
    fill(2);
    const DTCOLORS none{DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR, DT_NOCOLOR};
    const DTCOLORS red{RGB(255, 0, 0), RGB(0, 0, 0), DT_NOCOLOR, DT_NOCOLOR};
    const DTCOLORS blue{RGB(0, 0, 255), RGB(255, 255, 255), RGB(1, 2, 3), RGB(4, 5, 6)};
    const auto read = [this](UINT message, int column, int row) {
        at(column, row);
        DTCOLORS c{0, 0, 0, 0};
        EXPECT_EQ(send(message, 0, reinterpret_cast<LPARAM>(&c)), DTE_OKAY);
        return std::vector<COLORREF>{c.background, c.text, c.selBackground, c.selText};
    };
    const auto write = [this](UINT message, int column, int row, const DTCOLORS& c) {
        at(column, row);
        EXPECT_EQ(send(message, 0, reinterpret_cast<LPARAM>(&c)), DTE_OKAY);
    };
    const auto of = [](const DTCOLORS& c) { return std::vector<COLORREF>{c.background, c.text, c.selBackground, c.selText}; };
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 1), of(none));
    write(DTM_SETCELLCOLOR, 1, 1, red);
    write(DTM_SETROWCOLOR, DTPOS_LABELS, 1, blue);
    write(DTM_SETCOLCOLOR, 2, DTPOS_HEADINGS, blue);
    write(DTM_SETCELLCOLOR, DTPOS_LABELS, DTPOS_HEADINGS, red); // the corner
    write(DTM_SETCELLCOLOR, 0, DTPOS_HEADINGS, blue);           // a heading
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 1), of(red));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 0, 1), of(none)) << "a row's record is not its cells'";
    EXPECT_EQ(read(DTM_GETROWCOLOR, 0, 1), of(blue));
    EXPECT_EQ(read(DTM_GETCOLCOLOR, 2, 0), of(blue));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, DTPOS_LABELS, DTPOS_HEADINGS), of(red));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 0, DTPOS_HEADINGS), of(blue));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, DTPOS_HEADINGS), of(none));

    // A cell's record lies beside its text: it stays while the text is
    // written again, longer, shorter, beyond Latin-1 and empty, and with the
    // cell when a row comes above it; the text stays when the record goes.
    for (const char* t : {"ein Text", "kurz", "\xc5\x81\xc3\xb3"
                                              "d\xc5\xba",
                          ""}) {
        setText(1, 1, t);
        EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 1), of(red)) << t;
        EXPECT_EQ(text(1, 1), QString::fromUtf8(t));
    }
    setText(1, 1, "r1c1");
    write(DTM_SETCELLCOLOR, DTPOS_LABELS, 1, blue);
    for (const char* t : {"Zeile", "\xe2\x84\x96 2", ""}) {
        at(0, 1);
        const std::u16string label = u16(t);
        ASSERT_EQ(send(DTM_SETROWLABEL, 0, reinterpret_cast<LPARAM>(label.c_str())), DTE_OKAY);
        EXPECT_EQ(read(DTM_GETCELLCOLOR, DTPOS_LABELS, 1), of(blue)) << t;
    }
    at(0, 0);
    ASSERT_EQ(send(DTM_INSERTROW, 0, 0), DTE_OKAY);
    EXPECT_EQ(read(DTM_GETCELLCOLOR, DTPOS_LABELS, 2), of(blue));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, DTPOS_LABELS, 0), of(none));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 2), of(red));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 0), of(none));
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 1), of(none));
    write(DTM_SETCELLCOLOR, 1, 2, none);
    EXPECT_EQ(read(DTM_GETCELLCOLOR, 1, 2), of(none));
    EXPECT_EQ(text(2, 1), QStringLiteral("r1c1"));
    at(0, 0);
    ASSERT_EQ(send(DTM_DELETEROW, 0, 0), DTE_OKAY);

    // The style word: protected at first; every other bit is the owner's.
    at(1, 1);
    EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), 0);
    ASSERT_EQ(send(DTM_SETCELLSTYLE, 0, 0xFA00), DTE_OKAY);
    EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), 0xFA00);
    at(1, 0);
    EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), 0);
}

TEST_F(GridTest, NewRowsComeEmptyAndProtectedWhereverTheyGoAndWhateverWasThereBefore)
{
    // Rows 1 and 2 get everything a row can hold, then go: their places are
    // taken again by the rows inserted after them.
    fill(4);
    const DTCOLORS red{RGB(255, 0, 0), RGB(0, 0, 0), DT_NOCOLOR, DT_NOCOLOR};
    for (int r = 1; r <= 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            at(c, r);
            send(DTM_SETCELLSTYLE, 0, 0x0600);
            send(DTM_SETCELLCOLOR, 0, reinterpret_cast<LPARAM>(&red));
        }
        at(DTPOS_LABELS, r);
        send(DTM_SETCELLSTYLE, 0, 0x0800);
        send(DTM_SETROWCOLOR, 0, reinterpret_cast<LPARAM>(&red));
        send(DTM_SETROWBOOKMARK, 0, 0x4711);
        const std::u16string label = u16("alt");
        send(DTM_SETROWLABEL, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    for (int i = 0; i < 2; ++i) {
        at(0, 1);
        ASSERT_EQ(send(DTM_DELETEROW, 0, 0), DTE_OKAY);
    }
    // Two in the middle one at a time, four at the end in one message.
    for (int i = 0; i < 2; ++i) {
        at(0, 1);
        ASSERT_EQ(send(DTM_INSERTROW, 0, 0), DTE_OKAY);
    }
    ASSERT_EQ(send(DTM_SETROWCOUNT, 0, 8), DTE_OKAY);

    const auto colours = [this](UINT message, int column, int row) {
        at(column, row);
        DTCOLORS c{0, 0, 0, 0};
        send(message, 0, reinterpret_cast<LPARAM>(&c));
        return c.background;
    };
    const char* const was[] = {"r0", nullptr, nullptr, "r3", nullptr, nullptr, nullptr, nullptr};
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(text(r, c), was[r] ? QStringLiteral("%1c%2").arg(QLatin1String(was[r])).arg(c) : QString());
            at(c, r);
            EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), 0);
            EXPECT_EQ(colours(DTM_GETCELLCOLOR, c, r), DT_NOCOLOR);
        }
        at(DTPOS_LABELS, r);
        EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), 0);
        EXPECT_EQ(send(DTM_GETROWBOOKMARK, 0, 0), 0);
        char16_t label[8] = {u'?'};
        send(DTM_GETROWLABEL, 0, reinterpret_cast<LPARAM>(label));
        EXPECT_EQ(QString::fromUtf16(label), QString());
        EXPECT_EQ(colours(DTM_GETROWCOLOR, DTPOS_LABELS, r), DT_NOCOLOR);
    }

    // Every style word (cell, label, heading, corner) is 0 at first and
    // comes back as written, the editable bit included.
    const struct
    {
        int column;
        int row;
    } places[] = {{2, 5}, {DTPOS_LABELS, 6}, {1, DTPOS_HEADINGS}, {DTPOS_LABELS, DTPOS_HEADINGS}};
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p.column << "," << p.row);
        at(p.column, p.row);
        EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), 0);
        for (const LRESULT style : {LRESULT(0), LRESULT(0x0300), LRESULT(0xFEFF), LRESULT(DTCELL_EDITABLE)}) {
            ASSERT_EQ(send(DTM_SETCELLSTYLE, 0, style), DTE_OKAY);
            EXPECT_EQ(send(DTM_GETCELLSTYLE, 0, 0), style);
        }
    }
}

TEST_F(GridTest, TheUsersClicksKeysEditsAndPaintsAreToldInOneOrder)
{
    fill(3);
    openCells(3);
    QWidget* view = widget();
    ASSERT_TRUE(view);
    ASSERT_EQ(currentRow(), 0);

    // A click: the focus, the press, the new current cell, the click's end.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cellRect(1, 1).center());
    EXPECT_EQ(g_told, (std::vector<Told>{{DTN_SETFOCUS, 0, 0, 0},
                                         {DTN_LFCLICK, 1, 1, DTCP_CELL},
                                         {DTN_CURCELLCHANGE, 1, 1, 0},
                                         {DTN_CLICKDONE, 1, 1, 0}}));
    EXPECT_EQ(GetFocus(), grid);

    // A double click on a heading's edge, then on a heading.
    g_told.clear();
    const QRect heading = cellRect(DTPOS_HEADINGS, 1);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(heading.right(), heading.center().y()));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, heading.center());
    std::vector<Told> doubles;
    for (const Told& t : g_told)
        if (t.code == DTN_LFDBLCLK)
            doubles.push_back(t);
    EXPECT_EQ(doubles, (std::vector<Told>{{DTN_LFDBLCLK, DTPOS_HEADINGS, 1, DTCP_COLBORDER},
                                          {DTN_LFDBLCLK, DTPOS_HEADINGS, 1, DTCP_HEADING}}));

    // An edit the owner starts later (its delayed click): asked, begun; each
    // key and character told; Return keeps the new text.
    g_told.clear();
    ASSERT_EQ(send(DTM_EDITCURRCELL, 1, 0), DTE_OKAY);
    ASSERT_TRUE(editor());
    EXPECT_EQ(send(DTM_EDITCURRCELL, 0, 0), 1);
    QTest::keyClick(focused(), Qt::Key_X);
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(g_told, (std::vector<Told>{{DTN_BEFOREBEGINEDIT, 1, 1, 0},
                                         {DTN_BEGINEDIT, 1, 1, 0},
                                         {DTN_KEYDN, 1, 1, 'X'},
                                         {DTN_GOTKEY, 1, 1, 'x'},
                                         {DTN_KEYDN, 1, 1, VK_RETURN},
                                         {DTN_CHANGE, 1, 1, 0}}));
    EXPECT_EQ(text(1, 1), QStringLiteral("x"));
    EXPECT_FALSE(editor());
    EXPECT_EQ(GetFocus(), grid);

    // Tab at the table's end: refused, it is the owner's; else the focus moves on.
    ASSERT_EQ(send(DTM_SETCURCELL, 2, 2), DTE_OKAY);
    g_told.clear();
    g_refused = {DTN_DTKEYDN};
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), grid);
    g_refused.clear();
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(g_told, (std::vector<Told>{{DTN_DTKEYDN, 2, 2, VK_TAB}, {DTN_DTKEYDN, 2, 2, VK_TAB}, {DTN_KILLFOCUS, 2, 2, 0}}));
    EXPECT_EQ(GetFocus(), after);

    // A paint: each cell in it offered first, the corner, headings, then row
    // by row the label and the cells.
    send(DTM_SETWNDSTYLE, 0, send(DTM_GETWNDSTYLE, 0, 0) | DTS_LABELNUMBERS);
    send(DTM_SETCOLWIDTH, WPARAM(DTPOS_LABELS), 30);
    QCoreApplication::processEvents();
    g_told.clear();
    view->repaint();
    std::vector<Told> expected{{DTN_PAINTCELL, DTPOS_HEADINGS, DTPOS_LABELS, 0}};
    for (int c = 0; c < 3; ++c)
        expected.push_back({DTN_PAINTCELL, DTPOS_HEADINGS, c, 0});
    for (int r = 0; r < 3; ++r)
        for (int c = DTPOS_LABELS; c < 3; c = c < 0 ? 0 : c + 1)
            expected.push_back({DTN_PAINTCELL, r, c, 0});
    EXPECT_EQ(g_told, expected);
}

TEST_F(GridTest, TheOwnersRefusalsStopTheGridsOwnHandling)
{
    fill(3);
    openCells(3);
    QWidget* view = widget();
    // A refused press moves nothing and ends there.
    g_refused = {DTN_LFCLICK};
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, cellRect(2, 2).center());
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(g_told.back().code, DTN_LFCLICK);

    // A refused edit opens no editor; a typed character opens one with it.
    g_refused = {DTN_BEFOREBEGINEDIT};
    EXPECT_EQ(send(DTM_EDITCURRCELL, 1, 0), DTE_NOTALLOWED);
    EXPECT_FALSE(editor());
    g_refused.clear();
    QTest::keyClick(focused(), Qt::Key_A);
    ASSERT_TRUE(editor());
    // The owner may change a character: "#" becomes a blank.
    g_onTold = [](HWND g, WORD code) {
        if (code == DTN_GOTKEY && SendMessageW(g, DTM_GETKEY, 0, 0) == '#')
            SendMessageW(g, DTM_SETKEY, ' ', 0);
    };
    QTest::keyClicks(focused(), "b#c");
    g_onTold = nullptr;
    // ... or refuse one.
    g_refused = {DTN_GOTKEY};
    QTest::keyClick(focused(), Qt::Key_D);
    g_refused.clear();
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(g_told.back().code, DTN_ABORTEDIT);
    EXPECT_EQ(text(0, 0), QStringLiteral("r0c0"));
    QTest::keyClicks(focused(), "ab#c");
    QTest::keyClick(focused(), Qt::Key_Tab);
    EXPECT_EQ(text(0, 0), QStringLiteral("ab#c")) << "without the owner's change the character stays";
    EXPECT_EQ(currentColumn(), 1) << "Tab in the editor ends it and moves on";

    // A protected cell, a check box and a grid that is not editable open no editor.
    at(1, 0);
    send(DTM_SETCELLSTYLE, 0, 0);
    EXPECT_EQ(send(DTM_EDITCURRCELL, 1, 0), DTE_NOTALLOWED);

    // A refused paint leaves the cell to the owner, who draws on the grid's paint.
    g_onTold = [](HWND g, WORD code) {
        if (code != DTN_PAINTCELL || SendMessageW(g, DTM_GETNOTIFYROW, 0, 0) != 2 || SendMessageW(g, DTM_GETNOTIFYCOL, 0, 0) != 2)
            return;
        SendMessageW(g, DTM_SETACCESSPOS, 2, 2);
        RECT r{};
        SendMessageW(g, DTM_READCELLRECT, 0, reinterpret_cast<LPARAM>(&r));
        HDC dc = GetDC(g);
        HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(g, dc);
        SendMessageW(g, DTM_NOTIFYRESULTS, 0, 1);
    };
    const QImage picture = view->grab().toImage();
    g_onTold = nullptr;
    EXPECT_EQ(picture.pixelColor(cellRect(2, 2).center()), QColor(0, 200, 0));
    EXPECT_NE(picture.pixelColor(cellRect(2, 1).center()), QColor(0, 200, 0));
}

TEST_F(GridTest, ScrollBarsAreChildWindowsThatScrollByRowsAndColumns)
{
    for (int c = 0; c < 8; ++c)
        addColumn("Spalte", 4);
    send(DTM_SETROWCOUNT, 0, 40);
    QCoreApplication::processEvents();
    const HWND vertical = GetDlgItem(grid, DTID_VSCROLL);
    const HWND horizontal = GetDlgItem(grid, DTID_HSCROLL);
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_TRUE(IsWindowVisible(vertical));
    EXPECT_TRUE(IsWindowVisible(horizontal));
    RECT r{};
    ASSERT_EQ(send(DTM_GETSCROLLBARRECT, 2, reinterpret_cast<LPARAM>(&r)), 1);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL));
    const int shown = int(send(DTM_GETVISROWS, 0, 0));
    EXPECT_GT(shown, 5);

    // The bar, the owner's line steps and the wheel move whole rows, each told.
    g_told.clear();
    SendMessageW(grid, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(vertical));
    SendMessageW(grid, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(vertical));
    EXPECT_EQ(send(DTM_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(g_told, (std::vector<Told>{{DTN_SCROLLED, 1, 0, 0}, {DTN_SCROLLED, 2, 0, 0}}));
    SendMessageW(grid, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(vertical));
    EXPECT_EQ(send(DTM_GETTOPINDEX, 0, 0), 2 + shown);
    SendMessageW(grid, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(vertical));
    EXPECT_EQ(send(DTM_GETTOPINDEX, 0, 0), 40 - shown) << "the last row ends the view";
    winvyxSetWheelScroll(3, 3);
    QWheelEvent wheel(QPointF(50, 50), QPointF(widget()->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget(), &wheel);
    EXPECT_EQ(send(DTM_GETTOPINDEX, 0, 0), 40 - shown - 3);
    SendMessageW(grid, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(horizontal));
    EXPECT_EQ(send(DTM_GETLEFTINDEX, 0, 0), 1);

    // Making a cell visible scrolls just far enough.
    ASSERT_EQ(send(DTM_MAKECELLVIS, 7, 0), DTE_OKAY);
    EXPECT_EQ(send(DTM_GETTOPINDEX, 0, 0), 0);
    EXPECT_LE(cellRect(0, 7).right(), 400 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_GE(cellRect(0, 7).left(), 0);
}

TEST_F(GridTest, AHeadingsEdgeSizesItsColumn)
{
    fill(2);
    QWidget* view = widget();
    const QRect heading = cellRect(DTPOS_HEADINGS, 0);
    const QPoint edge(heading.right(), heading.center().y());
    g_told.clear();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, edge);
    QMouseEvent move(QEvent::MouseMove, edge + QPoint(30, 0), view->mapToGlobal(edge + QPoint(30, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    EXPECT_EQ(send(DTM_GETCOLWIDTH, 0, 0), 80 + 30);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), (Told{DTN_COLSIZE, DTPOS_HEADINGS, 0, 0}));
}

TEST_F(GridTest, AnOwnerMayDestroyTheGridWhileItTells)
{
    fill(2);
    QWidget* view = widget();
    g_onTold = [](HWND g, WORD code) {
        if (code == DTN_LFCLICK)
            DestroyWindow(g);
    };
    // Sent as the event loop sends it (QTest's press bypasses the loop's
    // counters, by which dead windows' widgets wait for the event's end).
    const QPoint at = cellRect(1, 1).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    EXPECT_FALSE(IsWindow(grid));
    // The grid told its focus going with it, and nothing of the click after.
    std::vector<WORD> codes;
    for (const Told& t : g_told)
        codes.push_back(t.code);
    EXPECT_EQ(codes, (std::vector<WORD>{DTN_SETFOCUS, DTN_LFCLICK, DTN_KILLFOCUS}));
}
