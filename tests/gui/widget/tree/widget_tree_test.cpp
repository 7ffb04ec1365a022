// The tree in both looks: rows from the server, the page a tree writes and
// reads back, the events of real clicks and keys, searches, subtree transfer
// and the keeping of the selection across a refill.
#include "frame_support.h"

#include "gdi/s3clientimages.h"
#include "layout/maskparser.h"
#include "widget/s3widgetdataitem.h"
#include "widget/tree/s3inputhandlertree.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treeview.h"
#include "widget/tree/s3treewin.h"

#include <core/s3imagenames.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <platform/commctrl.h>
#include <platform/qtwindow.h>

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

#include "../../../support/testsupport.h"

namespace {

// The columns of the test screens' trees, in layout order.
enum Column { Level = 0,
              Status = 1,
              Text = 2,
              Expand = 3,
              Image = 4,
              Info = 5 };

// One cell as a test sends it. The row is absolute, and both row and column may lie outside the
// tree on purpose, because fill() passes them on unchecked. The value points at UTF-8 literals
// that outlive the test.
struct Cell
{
    int row;
    int column;
    const char* value;
};

// The fields that the click tests compare as whole lists, so both an extra event and a wrong order
// fail. A column of -1 means the event named no column.
struct RecordedEvent
{
    int type;
    int item;
    int column;
    QString text;
    bool operator==(const RecordedEvent& o) const
    {
        return type == o.type && item == o.item && column == o.column && text == o.text;
    }
};

// Lets the test framework print the two lists readably when they differ. It has to stay in the
// same namespace as the struct to be found by the lookup.
std::ostream& operator<<(std::ostream& os, const RecordedEvent& e)
{
    return os << "{type " << e.type << ", item " << e.item << ", column " << e.column << ", \"" << e.text.toStdString() << "\"}";
}

// One list for the whole process, because the model that fills it is handed to the frame and no
// test keeps a pointer to it. SetUp() empties it, so events of an earlier test cannot leak into
// the next.
std::vector<RecordedEvent>& recorded()
{
    static std::vector<RecordedEvent> events;
    return events;
}

// The screen's side: the events of the tree as its window sends them, with
// the item, column and value text they carry.
class TreeEventModel : public s3EventModel
{
public:
    // Other event types are dropped here, so the expected lists need not know about them. The
    // texts are copied into the list at once and stay valid after the event is gone.
    void recvEvent(s3Event& event) override
    {
        if (event.type() == s3EventDblClick || event.type() == s3EventSelection || event.type() == s3EventExpandingOrCollapsing)
            recorded().push_back({event.type(), event.itemIndex(), event.columnIndex(), QString(event.fieldText())});
    }
};

// The page without its title, since only the item statements are dumped. The flush comes before
// the string is returned, so that nothing stays behind in the stream's buffer. A failed dump is
// reported but does not end the test.
QString dumpOf(s3Tree* tree)
{
    QString text;
    QTextStream stream(&text);
    EXPECT_TRUE(tree->dumpItems(stream));
    stream.flush();
    return text;
}

class TreeTest : public ::testing::TestWithParam<Look>
{
public:
    // The user options are global to the process, so the values found are kept for TearDown().
    // Single-click opening is switched off because most tests expect a click to select only; the
    // one step that needs it switches it on itself.
    void SetUp() override
    {
        m_singleClick = glob::userOptions()->useTreeOpenSingleClick;
        m_toolTips = glob::userOptions()->useTreeToolTips;
        glob::userOptions()->useTreeOpenSingleClick = false;
        recorded().clear();
        frame = makeBoundFrame(GetParam(), new TreeEventModel, QRect(100, 100, 420, 380));
    }
    void TearDown() override
    {
        // Tests that do not delete their tree leave it to the frame they created it in. Loops that
        // need an empty tree for each case delete theirs before the next round.
        delete frame;
        glob::userOptions()->useTreeOpenSingleClick = m_singleClick;
        glob::userOptions()->useTreeToolTips = m_toolTips;
    }
    bool native() const { return GetParam() == Look::Native; }

    // A tree with the six columns of a server screen, shown in the frame.
    s3Tree* makeTree(const QRect& rect = QRect(10, 10, 380, 320))
    {
        // The cast gives both branches of the conditional a common type; the two tree classes are
        // unrelated pointer types to the compiler without it.
        s3Tree* tree = native() ? static_cast<s3Tree*>(new s3TreeWin(frame, rect, true)) : new s3TreeQt(frame, rect);
        // The order of these calls gives the columns their numbers, so it has to match the Column
        // enum: level becomes column 0 and infoText column 5. Reordering one without the other
        // would send texts to the wrong column.
        for (s3TreeInfo kind : {s3TreeInfo::level, s3TreeInfo::status, s3TreeInfo::text, s3TreeInfo::buttonExpand,
                                s3TreeInfo::image, s3TreeInfo::infoText})
            tree->appendTreeInfo(kind);
        tree->show();
        return tree;
    }
    static void cell(s3Tree* tree, int row, int column, const QString& value)
    {
        // The row goes in with the constructor and the column is set afterwards. Both colours are
        // left invalid, so the cell brings none of its own.
        s3WidgetDataItem item(value, s3String(), QColor(), QColor(), false, row);
        item.setColumn(column);
        tree->setWidgetData(item);
    }
    static void fill(s3Tree* tree, const std::vector<Cell>& cells)
    {
        // The cells are sent strictly in list order. Some cases depend on that, such as a text
        // that arrives before the level of its row.
        for (const Cell& c : cells)
            cell(tree, c.row, c.column, QString::fromUtf8(c.value));
    }
    // Rows of (level, status, text) as the server sends them, level first.
    static void rows(s3Tree* tree, const std::vector<std::tuple<int, const char*, QString>>& rowList)
    {
        // New rows go behind those already there: with three rows in the tree the next entry
        // becomes row 3. A test that refills a page must therefore reset the tree first, or the
        // rows would be appended instead.
        int row = tree->getCount();
        for (const auto& [level, status, text] : rowList) {
            cell(tree, row, Level, QString::number(level));
            cell(tree, row, Status, QString::fromLatin1(status));
            cell(tree, row, Text, text);
            ++row;
        }
    }
    // Where a row is on the screen, in the widget that receives the mouse.
    QWidget* mouseWidget(s3Tree* tree) const
    {
        if (native()) {
            // A scroll area gets its mouse input on the viewport, not on itself, so the viewport
            // is what the simulated clicks need. If the window is not such an area the result is
            // null.
            auto* area = qobject_cast<QAbstractScrollArea*>(
                QControlFromWindow(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(static_cast<s3TreeWin*>(tree)))));
            return area ? area->viewport() : nullptr;
        }
        return static_cast<s3TreeQt*>(tree)->view()->viewport();
    }
    QWidget* keyWidget(s3Tree* tree) const
    {
        // Keys go to the view itself, unlike the mouse, because the view is the widget that
        // handles the keyboard.
        if (native())
            return QControlFromWindow(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(static_cast<s3TreeWin*>(tree))));
        return static_cast<s3TreeQt*>(tree)->view();
    }
    // The rectangle is relative to the widget that mouseWidget() returns, so its centre can be
    // clicked directly. A row that is not visible, for example below a closed folder, gives an
    // empty or invalid rectangle.
    QRect rowRect(s3Tree* tree, int row) const
    {
        if (native()) {
            auto* win = static_cast<s3TreeWin*>(tree);
            RECT r{};
            HTREEITEM h = win->getItemWin(row)->handle();
            // The message expects the item handle in the first bytes of the very RECT it fills in.
            // Copying the bytes avoids writing through a pointer of another type. TRUE asks for
            // the rectangle of the text alone instead of the whole line.
            std::memcpy(&r, &h, sizeof h);
            if (!SendMessageW(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(win)), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)))
                return QRect();
            // Right and bottom of a RECT lie just outside the area, so the differences are already
            // the size: left 10 and right 60 give a width of 50.
            return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        auto* qt = static_cast<s3TreeQt*>(tree);
        return qt->view()->visualRect(qt->model()->indexOfRow(row));
    }
    static bool isExpanded(s3Tree* tree, int row)
    {
        // The conversion gives null for a tree of the other look, which is how these helpers
        // choose their branch. The Qt conversion below is then used without a check.
        if (auto* win = s3IWidget::toTreeWin(tree))
            return win->getItemWin(row)->isExpanded();
        auto* qt = s3IWidget::toTreeQt(tree);
        return qt->isExpanded(qt->model()->indexOfRow(row));
    }
    // Gives two answers that may differ: the return value tells whether the row is a node,
    // hasChildren whether it offers an expand button. A node can have no button, and a button can
    // stand on a row that has no child yet.
    static bool isNode(s3Tree* tree, int row, bool& hasChildren)
    {
        if (auto* win = s3IWidget::toTreeWin(tree)) {
            hasChildren = win->getItemWin(row)->hasChildren();
            return win->getItemWin(row)->isNode();
        }
        auto* qt = s3IWidget::toTreeQt(tree);
        const QModelIndex index = qt->model()->indexOfRow(row);
        hasChildren = qt->model()->hasChildren(index);
        return qt->model()->isNode(index);
    }
    // Trees start read-only and refuse to remove entries, so a test that changes the structure
    // calls this first. Cells from the server arrive without it.
    static void allowChanges(s3Tree* tree) { static_cast<s3IWidget*>(tree)->setReadOnly(false); }

    s3DocWindow* frame = nullptr;

private:
    bool m_singleClick = false;
    bool m_toolTips = false;
};

} // namespace

// Runs each test of this fixture once for either look, with the same expectations. A difference
// between the looks thus shows up as one failing variant.
INSTANTIATE_TEST_SUITE_P(BothLooks, TreeTest, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(TreeTest, ServerRowsBuildTheSameTreeInBothLooks)
{
    struct Case
    {
        // Shown with a failure through the trace, since all cases share one check.
        const char* name;
        std::vector<Cell> cells;
        const char* page; // the tree's item statements
    };
    // A status of one blank gives an ITEM, any other status or none at all a TREENODE, even
    // without children. The level places a row below the nearest earlier row with a lower level:
    // with levels 1, 2, 3, 2 the last row passes C (3) and B (2) and ends up below A (1). A text
    // holding a quote is wrapped in escaped quotes with its backslashes doubled, and a line end
    // inside a text becomes a semicolon.
    const Case cases[] = {
        {"levels 1, 2, 2, 1: two nodes of the first level, the first with two children",
         {{0, Level, "1"}, {0, Text, "Stamm"}, {1, Level, "2"}, {1, Status, " "}, {1, Text, "Kunden"}, {2, Level, "2"}, {2, Status, " "}, {2, Text, "Lieferanten"}, {3, Level, "1"}, {3, Status, "="}, {3, Text, "Leer"}},
         "TREENODE TEXT \"Stamm\";\n   ITEM TEXT \"Kunden\" DATA \"\";\n   ITEM TEXT \"Lieferanten\" DATA \"\";\nEND\n"
         "TREENODE TEXT \"Leer\";\nEND\n"},
        {"a level that jumps makes the row a child of the row before",
         {{0, Level, "0"}, {0, Text, "A"}, {1, Level, "3"}, {1, Status, " "}, {1, Text, "B"}},
         "TREENODE TEXT \"A\";\n   ITEM TEXT \"B\" DATA \"\";\nEND\n"},
        {"a level that falls back goes below the nearest lower row",
         {{0, Level, "1"}, {0, Text, "A"}, {1, Level, "2"}, {1, Text, "B"}, {2, Level, "3"}, {2, Status, " "}, {2, Text, "C"}, {3, Level, "2"}, {3, Status, " "}, {3, Text, "D"}},
         "TREENODE TEXT \"A\";\n   TREENODE TEXT \"B\";\n      ITEM TEXT \"C\" DATA \"\";\n   END\n"
         "   ITEM TEXT \"D\" DATA \"\";\nEND\n"},
        {"cells before the row's level cell wait for it",
         {{0, Text, "Vorab"}, {0, Status, " "}, {0, Level, "0"}, {1, Text, "Danach"}, {1, Level, "0"}},
         "ITEM TEXT \"Vorab\" DATA \"\";\nTREENODE TEXT \"Danach\";\nEND\n"},
        {"cells out of range, a negative level and a row beyond the end change nothing",
         {{0, Level, "0"}, {0, Text, "Einzig"}, {0, 99, "x"}, {0, -3, "x"}, {7, Text, "weit"}, {1, Level, "-2"}, {-1, -1, "nichts"}},
         "TREENODE TEXT \"Einzig\";\nEND\n"},
        {"a leaf that gets a child becomes a node; texts keep quotes, backslashes and line ends as one line",
         {{0, Level, "0"}, {0, Status, " "}, {0, Text, "x\"y\\z"}, {1, Level, "1"}, {1, Status, " "}, {1, Text, "a\nb"}},
         "TREENODE TEXT \\\"x\"y\\\\z\\\";\n   ITEM TEXT \"a;b\" DATA \"\";\nEND\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case numbers its rows from 0, so it needs a tree of its own; rows left from the
        // case before would be overwritten rather than built anew.
        s3Tree* tree = makeTree();
        fill(tree, c.cells);
        EXPECT_EQ(dumpOf(tree), QString::fromUtf8(c.page));
        delete tree;
    }
}

TEST_P(TreeTest, StatusCellsDecideNodeAndExpandButton)
{
    struct Case
    {
        const char* status;
        bool node;
        bool button;
    };
    // Exactly one blank makes a leaf and "=" a node without a button. Everything else tried here,
    // even the empty text and two blanks, makes a node with a button. All rows stand on level 0,
    // so the button comes from the status alone and not from real children.
    const Case cases[] = {{" ", false, false}, {"=", true, false}, {"", true, true}, {"+", true, true}, {"  ", true, true}};
    s3Tree* tree = makeTree();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].status);
        // The level goes first because the other cells of a row wait for it.
        cell(tree, int(i), Level, QStringLiteral("0"));
        cell(tree, int(i), Status, QString::fromLatin1(cases[i].status));
        bool button = false;
        // isNode() fills button as a side effect, so this check has to run before the one below.
        EXPECT_EQ(isNode(tree, int(i), button), cases[i].node);
        EXPECT_EQ(button, cases[i].button);
    }
}

TEST_P(TreeTest, ThePageIsUtf16WithItsTitleAndClosesEveryNode)
{
    // The page as the command overview stores it: title, help texts, quotes.
    const QString layout = QStringLiteral(
        "TITLE TEXT \"Meine Seite\";\n"
        "TREENODE TEXT \"Ordner\" HELP \"h\" HELPCUST \"c\";\n"
        "   TREENODE TEXT \"Leer\";\n"
        "   END\n"
        "   TREENODE TEXT \"Tief\";\n"
        "      TREENODE TEXT \"Tiefer\";\n"
        "         ITEM TEXT \\\"Zitat \"hier\"\\\" DATA \"C:\\\\pfad\\\\x\" HELP \"hilfe\";\n"
        "      END\n"
        "   END\n"
        "END\n");
    // With false the first argument is the page text itself; the test with ten thousand rows
    // passes true and a file name.
    maskParser parser(layout, false);
    s3LayoutElement treeText(s3LayoutKind::Tree);
    ASSERT_TRUE(parser.readTreeItems(treeText)) << parser.errorText().toStdString();
    s3Tree* tree = makeTree();
    tree->appendLayoutItems(treeText);
    // The title is no entry of the tree: it becomes the text of the tree, and dumpAll() writes it
    // back as the first statement.
    EXPECT_EQ(tree->text(), QStringLiteral("Meine Seite"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.acm"));
    ASSERT_TRUE(tree->dumpAll(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Byte order mark, then the text in UTF-16LE with LF line ends.
    QByteArray expected = fromHex("ff fe");
    // Each UTF-16 unit is added low byte first, so "T" (0x54) becomes 54 00. The layout string
    // serves as input and as expected output, which means that indentation, quoting and the empty
    // node must survive the round trip unchanged.
    for (QChar c : layout)
        expected.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    EXPECT_EQ(bytes, expected);

    // Nothing is written for an empty name; an unwritable one says so and
    // leaves the page that was there.
    EXPECT_FALSE(tree->dumpAll(s3String()));
    // The test flags are global, so this one is set just around the call that is meant to fail and
    // is taken out again straight after it.
    glob::testFlags()->insert(199);
    EXPECT_FALSE(tree->dumpAll(dir.filePath(QStringLiteral("nicht/da/seite.acm"))));
    glob::testFlags()->remove(199);
    EXPECT_TRUE(QFile::exists(file));
}

TEST_P(TreeTest, TenThousandRowsAreFilledExpandedSearchedDumpedAndReadBack)
{
    s3Tree* tree = makeTree();
    // The rows are filled with the redraw off, and the matching call with true has to follow
    // before the tree is used as a shown one.
    tree->setRedraw(false);
    std::vector<std::tuple<int, const char*, QString>> list;
    // Each folder takes 100 rows, itself and 99 commands, which makes 10000. Folder n stands in
    // row n * 100 and its command k in row n * 100 + 1 + k; the row numbers checked below rest on
    // this.
    for (int n = 0; n < 100; ++n) {
        list.emplace_back(0, "+", QStringLiteral("Ordner %1").arg(n));
        for (int k = 0; k < 99; ++k)
            list.emplace_back(1, " ", QStringLiteral("Befehl %1.%2").arg(n).arg(k));
    }
    rows(tree, list);
    tree->setRedraw(true);
    ASSERT_EQ(tree->getCount(), 10000);
    // Rows 0 and 9900 are the first and the last folder, so the two checks cover both ends of the
    // list.
    tree->expandFirstLevel();
    EXPECT_TRUE(isExpanded(tree, 0));
    EXPECT_TRUE(isExpanded(tree, 9900));

    // Forward from the selection with wrap-around, backward to the last match.
    tree->setSelection(5000, false);
    // Command 98 of folder 77 stands in row 77 * 100 + 1 + 98 = 7799, which lies after the
    // selected row 5000. The text sought differs from the entry in its case and is still found.
    ASSERT_TRUE(tree->find(QStringLiteral("befehl 77.98"), false, false));
    EXPECT_EQ(tree->getSelectionRowIndex(), 77 * 100 + 99);
    // The last argument turns the direction round. The only match, row 9900, lies behind the
    // current row 7799, so the backward search has to go past the start and continue from the end.
    ASSERT_TRUE(tree->find(QStringLiteral("ORDNER 99"), false, true));
    EXPECT_EQ(tree->getSelectionRowIndex(), 9900);
    // A search without a match returns false and leaves the selection where the last successful
    // one put it.
    EXPECT_FALSE(tree->find(QStringLiteral("gibt es nicht"), false, false));
    EXPECT_EQ(tree->getSelectionRowIndex(), 9900);
    EXPECT_TRUE(recorded().empty()) << "searches select without events";

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gross.acm"));
    tree->setText(QStringLiteral("Grosse Seite"));
    ASSERT_TRUE(tree->dumpAll(file));
    maskParser parser(file, true);
    s3LayoutElement treeText(s3LayoutKind::Tree);
    ASSERT_TRUE(parser.readTreeItems(treeText)) << parser.errorText().toStdString();
    // Read back into a tree of each look: the same page again.
    const QString page = dumpOf(tree);
    // The page is read into both looks whatever look the test runs with, so a page written by one
    // is also proved readable by the other.
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        // The copy gets a frame of its own, and deleting that frame at the end of the round takes
        // the copy with it.
        s3DocWindow* other = ::makeFrame(look);
        s3Tree* copy = look == Look::Qt ? static_cast<s3Tree*>(new s3TreeQt(other, QRect(0, 0, 100, 100)))
                                        : new s3TreeWin(other, QRect(0, 0, 100, 100), true);
        copy->appendLayoutItems(treeText);
        EXPECT_EQ(copy->getCount(), 10000);
        EXPECT_EQ(copy->text(), QStringLiteral("Grosse Seite"));
        EXPECT_EQ(dumpOf(copy), page);
        delete other;
    }
}

TEST_P(TreeTest, ClicksAndKeysSendTheEventsOfTheRowWithItsData)
{
    // One user action on a fresh tree and the complete list of events it may cause, in order. An
    // empty list means the action has to stay silent.
    struct Step
    {
        const char* name;
        bool singleClick;
        std::function<void(TreeTest&, s3Tree*)> act;
        std::vector<RecordedEvent> expected;
    };
    // Rows: 0 node "Ordner" (data "o"), 1 leaf "Befehl" (data "b"), 2 leaf "Zwei" (data "z").
    const auto click = [](TreeTest& t, s3Tree* tree, int row) {
        // The position is worked out at the moment of the click, so the row must be visible by
        // then; the rectangle of a hidden row has no usable centre.
        QTest::mouseClick(t.mouseWidget(tree), Qt::LeftButton, Qt::NoModifier, t.rowRect(tree, row).center());
    };
    // A user's double click: press, release, the double click, release.
    const auto doubleClick = [](TreeTest& t, s3Tree* tree, int row) {
        QWidget* w = t.mouseWidget(tree);
        const QPoint at = t.rowRect(tree, row).center();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto key = [](TreeTest& t, s3Tree* tree, Qt::Key k) { QTest::keyClick(t.keyWidget(tree), k); };
    // In the expected lists 9 goes with selecting, 6 with opening a leaf and 16 with toggling a
    // node. Only the toggle names a column, the one that holds the expand button. The text is the
    // data of the row, not its visible label.
    const Step steps[] = {
        {"a click selects a leaf", false, [&](TreeTest& t, s3Tree* tree) { click(t, tree, 1); }, {{9, 1, -1, "b"}}},
        {"clicking the selected row again sends nothing", false, [&](TreeTest& t, s3Tree* tree) {
             tree->setSelection(1, false);
             click(t, tree, 1);
         },
         {}},
        {"a double click on a leaf opens it once", false, [&](TreeTest& t, s3Tree* tree) {
             // Selecting the row beforehand keeps the first press of the double click from adding
             // a selection event, so the list holds only the opening. The other steps prepare
             // their selection for the same reason, and setSelection() with false itself sends
             // nothing.
             tree->setSelection(1, false);
             doubleClick(t, tree, 1);
         },
         {{6, 1, -1, "b"}}},
        {"a double click on a node toggles it and tells which column expands", false, [&](TreeTest& t, s3Tree* tree) {
             tree->setSelection(0, false);
             doubleClick(t, tree, 0);
         },
         {{16, 0, Expand, "o"}}},
        {"with single clicks a leaf opens at once", true, [&](TreeTest& t, s3Tree* tree) { click(t, tree, 2); }, {{9, 2, -1, "z"}, {6, 2, -1, "z"}}},
        {"Down selects the next row", false, [&](TreeTest& t, s3Tree* tree) {
             tree->setSelection(1, false);
             key(t, tree, Qt::Key_Down);
         },
         {{9, 2, -1, "z"}}},
        {"Return opens a leaf", false, [&](TreeTest& t, s3Tree* tree) {
             tree->setSelection(2, false);
             key(t, tree, Qt::Key_Return);
         },
         {{6, 2, -1, "z"}}},
        {"Return toggles a node and tells it", false, [&](TreeTest& t, s3Tree* tree) {
             tree->setSelection(0, false);
             key(t, tree, Qt::Key_Return);
         },
         {{16, 0, Expand, "o"}}},
        {"while the window takes no events a click changes nothing", false, [&](TreeTest& t, s3Tree* tree) {
             tree->setSelection(1, false);
             // The frame is shared by all steps, so the events have to be started again at the end
             // of this one or every later step would stay silent. The selection is checked while
             // they are still stopped.
             t.frame->stopEvents();
             click(t, tree, 2);
             EXPECT_EQ(tree->getSelectionRowIndex(), 1);
             t.frame->startEvents(true);
         },
         {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The option is set before the tree is built, so it is in force from the start whenever
        // the tree reads it.
        glob::userOptions()->useTreeOpenSingleClick = step.singleClick;
        s3Tree* tree = makeTree();
        fill(tree, {{0, Level, "0"}, {0, Text, "Ordner"}, {1, Level, "1"}, {1, Status, " "}, {1, Text, "Befehl"}, {2, Level, "1"}, {2, Status, " "}, {2, Text, "Zwei"}});
        // Data texts are the commands of the entries.
        if (auto* win = s3IWidget::toTreeWin(tree)) {
            for (auto [row, data] : {std::make_pair(0, "o"), std::make_pair(1, "b"), std::make_pair(2, "z")}) {
                // The item data is taken as a copy, changed and put back; changing the copy alone
                // would not reach the entry. The six columns carry no data text, which is why it
                // is set apart from the cells, with a call of its own for each look.
                s3TreeItemData d = win->getItemWin(row)->itemData();
                d.setData(QString::fromLatin1(data));
                win->getItemWin(row)->setData(d);
            }
        } else {
            auto* qt = s3IWidget::toTreeQt(tree);
            for (auto [row, data] : {std::make_pair(0, "o"), std::make_pair(1, "b"), std::make_pair(2, "z")})
                qt->model()->setDataText(qt->model()->indexOfRow(row), QString::fromLatin1(data));
        }
        // The folder opens by itself when its children arrive. If it were closed, rows 1 and 2
        // would have no place on the screen to click.
        ASSERT_TRUE(isExpanded(tree, 0));
        // Lets events still waiting from the set-up run before the list is emptied. In the
        // opposite order they could turn up among the events of the step.
        QTest::qWait(0);
        recorded().clear();
        step.act(*this, tree);
        EXPECT_EQ(recorded(), step.expected);
        delete tree;
    }
}

TEST_P(TreeTest, SelectionAndTopRowComeBackAfterARefillWithRedrawOff)
{
    s3Tree* tree = makeTree();
    // Replaces the whole page as a server answer would. The rows become A = 0, A1 = 1, B = 2, B1 =
    // 3 and, if wanted, B2 = 4. resetData() must come first because rows() appends.
    const auto fillPage = [&](bool withSecondLeaf) {
        tree->resetData();
        std::vector<std::tuple<int, const char*, QString>> list = {{0, "+", QStringLiteral("A")},
                                                                   {1, " ", QStringLiteral("A1")},
                                                                   {0, "+", QStringLiteral("B")},
                                                                   {1, " ", QStringLiteral("B1")}};
        if (withSecondLeaf)
            list.emplace_back(1, " ", QStringLiteral("B2"));
        rows(tree, list);
    };
    fillPage(true);
    tree->setSelection(4, false);
    // Nested: only the outermost pair acts.
    tree->setRedraw(false);
    tree->setRedraw(false);
    fillPage(true);
    tree->setRedraw(true);
    // The refill dropped the selection and the inner call must not bring it back yet: two calls
    // with false need two with true.
    EXPECT_EQ(tree->getSelectionRowIndex(), -1);
    tree->setRedraw(true);
    EXPECT_EQ(tree->getSelectionRowIndex(), 4);
    // The selected leaf is gone: its node is selected.
    tree->setRedraw(false);
    // B2 was selected and is missing from this page, so the selection falls back to its folder B
    // in row 2, not to its neighbour B1 in row 3.
    fillPage(false);
    tree->setRedraw(true);
    EXPECT_EQ(tree->getSelectionRowIndex(), 2);
    tree->setRedraw(true); // one more does nothing
    EXPECT_EQ(tree->getSelectionRowIndex(), 2);
    // The tree restores the selection by itself, not the user, so the screen must not hear of it.
    EXPECT_TRUE(recorded().empty());
}

TEST_P(TreeTest, ReadOnlyTreesRemoveNothingAndSayNo)
{
    s3Tree* tree = makeTree();
    rows(tree, {{0, "+", QStringLiteral("A")}, {1, " ", QStringLiteral("A1")}});
    // Each look has its own removal call for one entry; both report by their return value whether
    // anything was removed.
    const auto remove = [&](int row) {
        if (auto* win = s3IWidget::toTreeWin(tree))
            return win->deleteItem(win->getItemWin(row));
        auto* qt = s3IWidget::toTreeQt(tree);
        return qt->removeItem(qt->model()->indexOfRow(row));
    };
    EXPECT_TRUE(tree->isReadOnly());
    // A refused removal must leave the entries alone as well as return false, hence the count
    // check after it.
    EXPECT_FALSE(remove(1));
    EXPECT_EQ(tree->getCount(), 2);
    allowChanges(tree);
    // Row 0 is the folder, and its child goes with it: the count falls from 2 to 0 with one call.
    EXPECT_TRUE(remove(0));
    EXPECT_EQ(tree->getCount(), 0);
    EXPECT_TRUE(tree->isModified());
}

TEST_P(TreeTest, PicturesComeFromResourcesAndNeverFromPathsTheServerNames)
{
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    // Sorting by name makes the choice of icons the same on every run. Two files are needed so
    // that the pictures of the tree and of the row can differ.
    const QStringList icons = QDir(s3IconDirectory()).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(icons.size(), 2);
    s3Tree* tree = makeTree();
    tree->setTreeImages(QStringLiteral("icon:") + QFileInfo(icons[0]).completeBaseName(),
                        QStringLiteral("icon:") + QFileInfo(icons[0]).completeBaseName(),
                        QStringLiteral("icon:") + QFileInfo(icons[1]).completeBaseName());
    // Replaces the pictures set just before. The third picture is the one for leaves and is now
    // empty; all rows below are leaves, so a picture found on one of them is its own.
    tree->setTreeImages(QStringLiteral("icon:") + QFileInfo(icons[1]).completeBaseName(), s3String(), s3String());
    rows(tree, {{0, " ", QStringLiteral("eigenes")}, {0, " ", QStringLiteral("fremd")}, {0, " ", QStringLiteral("unbekannt")}});
    cell(tree, 0, Image, QStringLiteral("icon:") + QFileInfo(icons[1]).completeBaseName());
    // A path that names a real file on many systems must be treated like the missing one below:
    // the row gets no picture of its own.
    cell(tree, 1, Image, QStringLiteral("/etc/passwd"));
    cell(tree, 2, Image, QStringLiteral("gibt/es/nicht.png"));
    const auto hasOwnPicture = [&](int row) {
        // In the native look a row has an image index in any case, so it counts as its own only
        // when it differs from the one the tree uses for all leaves. In the Qt look the entry
        // holds a pixmap, which is null when none was set.
        if (auto* win = s3IWidget::toTreeWin(tree))
            return win->getItemWin(row)->image(false) != win->itemImageIndex();
        auto* qt = s3IWidget::toTreeQt(tree);
        return !qt->model()->itemOf(qt->model()->indexOfRow(row))->itemDataRef().pixmap().isNull();
    };
    EXPECT_TRUE(hasOwnPicture(0));
    EXPECT_FALSE(hasOwnPicture(1));
    EXPECT_FALSE(hasOwnPicture(2));
}

TEST_P(TreeTest, RowsStandEvenlyWhetherTheyShowAPictureOrNot)
{
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    const QStringList icons = QDir(s3IconDirectory()).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(icons.size(), 1);
    s3Tree* tree = makeTree();
    // Folders show pictures, commands none.
    const QString folder = QStringLiteral("icon:") + QFileInfo(icons[0]).completeBaseName();
    tree->setTreeImages(folder, folder, s3String());
    rows(tree, {{0, "+", QStringLiteral("Stammdaten")}, {1, " ", QStringLiteral("Kunden anlegen")}, {1, " ", QStringLiteral("Lieferanten suchen")}, {0, "+", QStringLiteral("Auftraege")}, {1, " ", QStringLiteral("Angebot schreiben")}, {1, " ", QStringLiteral("Rechnung drucken")}});
    // Gives the event loop time to lay out and paint the rows before they are measured.
    QTest::qWait(50);
    const QRect first = rowRect(tree, 0);
    // Without this check rows that are not shown would all have height 0 and would pass the
    // comparisons below.
    ASSERT_GT(first.height(), 0);
    // The rows have to stand without gaps as well as be equally high: with a height of 18, row 3
    // starts 54 pixels below row 0. The loop covers the children too, so both folders must be
    // open.
    for (int row = 1; row < tree->getCount(); ++row) {
        SCOPED_TRACE(row);
        const QRect r = rowRect(tree, row);
        EXPECT_EQ(r.height(), first.height());
        EXPECT_EQ(r.top(), first.top() + row * first.height());
    }
    screenshot(frame, native() ? "tree.native.png" : "tree.qt.png");
}

TEST_P(TreeTest, AFolderTheUserClosedOpensAgainWhenTheServerAddsARowBelowIt)
{
    s3Tree* tree = makeTree();
    rows(tree, {{0, "+", QStringLiteral("Ordner")}, {1, " ", QStringLiteral("Eins")}, {1, " ", QStringLiteral("Zwei")}});
    ASSERT_TRUE(isExpanded(tree, 0));
    // The Left key works on the current row, so the folder has to be selected before the key can
    // close it.
    tree->setSelection(0, false);
    QTest::keyClick(keyWidget(tree), Qt::Key_Left);
    ASSERT_FALSE(isExpanded(tree, 0));
    // rows() continues at row 3, and level 1 puts the new entry below the folder, the nearest row
    // with a lower level.
    rows(tree, {{1, " ", QStringLiteral("Drei")}});
    EXPECT_TRUE(isExpanded(tree, 0));
    // Closed by the program this time, and a row later below the same folder.
    if (auto* win = s3IWidget::toTreeWin(tree))
        win->getItemWin(0)->setExpanded(false);
    else
        s3IWidget::toTreeQt(tree)->setExpanded(s3IWidget::toTreeQt(tree)->model()->indexOfRow(0), false);
    ASSERT_FALSE(isExpanded(tree, 0));
    // Closing by the program must not be remembered any more than closing by the user: the next
    // row below opens the folder again.
    rows(tree, {{1, " ", QStringLiteral("Vier")}});
    EXPECT_TRUE(isExpanded(tree, 0));
    EXPECT_EQ(dumpOf(tree), QStringLiteral("TREENODE TEXT \"Ordner\";\n   ITEM TEXT \"Eins\" DATA \"\";\n   ITEM TEXT \"Zwei\" DATA \"\";\n"
                                           "   ITEM TEXT \"Drei\" DATA \"\";\n   ITEM TEXT \"Vier\" DATA \"\";\nEND\n"));
    screenshot(frame, native() ? "tree.reopened.native.png" : "tree.reopened.qt.png");
}

// The Qt look's own behaviour (the native control measures its rows itself).
class TreeQtLook : public TreeTest
{
};

// The derived fixture has a list of parameters of its own, so its tests run for the Qt look only.
// The tests written for TreeTest are not repeated under it.
INSTANTIATE_TEST_SUITE_P(QtLook, TreeQtLook, ::testing::Values(Look::Qt), lookParamName);

// The Qt look keeps each entry's measured width: the column must still be
// exactly what the view itself measures over its visible rows, whatever
// changed since.
TEST_P(TreeQtLook, TheColumnIsAsWideAsTheWidestVisibleTextAfterEveryChange)
{
    // The tree is only 160 pixels wide, so that the long texts used below really go beyond the
    // view and the column has a reason to grow.
    auto* qt = static_cast<s3TreeQt*>(makeTree(QRect(10, 10, 160, 320)));
    allowChanges(qt);
    // The view as the event loop sees it, without the tree's accessor.
    auto* view = qt->findChild<s3TreeView*>();
    ASSERT_NE(view, nullptr);
    // No accessor of the tree is called after this until the first measurement, because the test
    // wants to see the rows arrive in the view without such help.
    rows(qt, {{0, "+", QStringLiteral("Stamm")}, {1, " ", QStringLiteral("Kunden")}, {1, " ", QStringLiteral("Lieferanten")}, {0, "+", QStringLiteral("Auftrag")}, {1, " ", QStringLiteral("Angebot")}});
    // The view's own measure over all its rows (public in the base class);
    // the column never gets narrower than the view, which stretches it.
    const auto measured = [&]() {
        // sizeHintForColumn() is protected in the tree view class but public in its base, so the
        // call goes through the base pointer; being virtual, it still runs the view's own code.
        // With a widest text of 90 and a viewport of 156 pixels the column is expected to be 156.
        return std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0), view->viewport()->width());
    };
    const auto settled = [&]() {
        // The column follows 20 ms after the last change.
        for (int i = 0; i < 100 && view->columnWidth(0) != measured(); ++i)
            QTest::qWait(10);
        // The loop above ends as soon as the width fits, at the latest after about a second. This
        // further wait is longer than the 20 ms delay, so a late change that spoils the width
        // again is still noticed.
        QTest::qWait(40);
        return view->columnWidth(0);
    };
    const int start = settled();
    // The rows reached the view through the event loop alone.
    EXPECT_EQ(view->model()->rowCount(), 2);
    // The view must know both folders, the two children of the first and, by the valid rectangle
    // below, that the second folder is open and its child visible.
    EXPECT_EQ(view->model()->rowCount(view->model()->index(0, 0)), 2);
    EXPECT_TRUE(view->visualRect(view->model()->index(0, 0, view->model()->index(1, 0))).isValid());
    EXPECT_GT(start, 0);
    EXPECT_EQ(start, measured());

    struct Step
    {
        const char* name;
        std::function<void()> change;
        int direction; // against the width before: +1 wider, -1 narrower, 0 the same, 2 wider unless the entries bring their own font
    };
    const QString longText = QStringLiteral("Lieferanten mit offenen Posten und Mahnstufe drei");
    // The steps build on each other, so their order and row numbers belong together. Removing row
    // 1 moves the later rows up: Auftrag goes from 3 to 2 and Angebot from 4 to 3, which is why
    // the next steps change the text in row 3 and close row 2.
    const Step steps[] = {
        {"a row renamed to a longer text widens the column", [&] { cell(qt, 1, Text, longText); }, +1},
        {"the widest row removed narrows it back", [&] { qt->removeItem(qt->model()->indexOfRow(1)); }, -1},
        {"a long text below a folder widens it", [&] { cell(qt, 3, Text, longText + longText); }, +1},
        {"closing that folder hides the text and narrows it", [&] { qt->setExpanded(qt->model()->indexOfRow(2), false); }, -1},
        {"opening it again widens it", [&] { qt->setExpanded(qt->model()->indexOfRow(2), true); }, +1},
        {"a larger font widens every text",
         [&] {
             QFont font = view->font();
             font.setPointSize(font.pointSize() * 2);
             view->setFont(font);
         },
         2},
        {"a new row of the server with a short text changes nothing", [&] { rows(qt, {{0, " ", QStringLiteral("X")}}); }, 0},
        {"a long text given while the tree is hidden widens it once it is shown again",
         [&] {
             qt->hide();
             // The width is read once the tree is hidden and again after 60 ms, well past the
             // usual delay. It must not move while hidden; the catching up belongs to the show()
             // that follows.
             const int hiddenWidth = view->columnWidth(0);
             cell(qt, 0, Text, longText + longText + longText);
             QTest::qWait(60);
             EXPECT_EQ(view->columnWidth(0), hiddenWidth);
             qt->show();
         },
         1},
    };
    int before = start;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const int now = settled();
        EXPECT_EQ(now, measured());
        // An entry with a font of its own does not follow the font of the view. In that case the
        // larger font proves nothing about the width, and the step checks only that column and
        // measure agree.
        const bool ownFont = qt->model()->data(qt->model()->indexOfRow(0), Qt::FontRole).isValid();
        if (step.direction == 1 || (step.direction == 2 && !ownFont)) {
            EXPECT_GT(now, before);
        } else if (step.direction == -1) {
            EXPECT_LT(now, before);
        } else if (step.direction == 0) {
            EXPECT_EQ(now, before);
        }
        // Each step is compared with the one before it, not with the start.
        before = now;
    }
    screenshot(frame, "tree.column.qt.png");
}

TEST(TreeNativeTest, SubtreesTravelWithTheirDataPicturesAndShape)
{
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    const QStringList icons = QDir(s3IconDirectory()).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(icons.size(), 2);
    s3DocWindow* frame = makeFrame(Look::Native);
    auto* source = new s3TreeWin(frame, QRect(0, 0, 200, 200), true);
    auto* target = new s3TreeWin(frame, QRect(200, 0, 200, 200), true);
    // In reading order the rows are Oben 0, Leer 1, Mitte 2, Tief 3, Unten 4 and Draussen 5. The
    // last stands outside the subtree of row 0 and must not travel; Leer checks that a node
    // without children stays a node.
    maskParser parser(QStringLiteral("TREENODE TEXT \"Oben\" HELP \"h\";\n"
                                     "   TREENODE TEXT \"Leer\";\n   END\n"
                                     "   TREENODE TEXT \"Mitte\";\n      ITEM TEXT \"Tief\" DATA \"d1\";\n   END\n"
                                     "   ITEM TEXT \"Unten\" DATA \"d2\" HELPCUST \"c\";\nEND\n"
                                     "ITEM TEXT \"Draussen\" DATA \"d3\";\n"),
                      false);
    s3LayoutElement treeText(s3LayoutKind::Tree);
    ASSERT_TRUE(parser.readTreeItems(treeText));
    source->appendLayoutItems(treeText);
    source->setTreeImages(s3String(), s3String(), s3String());
    // Only Tief gets a picture of its own, so a picture found on row 3 of the target can only have
    // come with the copy.
    source->setItemImage(source->getItemWin(3), s3TreeImageInfo(QStringLiteral("icon:") + QFileInfo(icons[1]).completeBaseName(), QColor()));
    target->setTreeImages(s3String(), s3String(), s3String());
    // Inserting changes the target, which starts read-only like every tree here.
    static_cast<s3IWidget*>(target)->setReadOnly(false);

    std::vector<s3TreeItemWin> copies;
    source->copySubtree(copies, source->getItemWin(0));
    // Read after the copies exist, so whatever they add to the counter is already included and the
    // insertion alone accounts for the difference of 5. The copies stay alive to the end of the
    // test and keep the later comparison valid.
    const int countBefore = s3TreeItem::s_count;
    ASSERT_EQ(copies.size(), 5u);
    // With null as the parent the subtree goes to the top level. The target was empty, so its rows
    // get the same numbers 0 to 4 as in the source.
    ASSERT_TRUE(target->insertSubtree(copies, nullptr));
    QString page;
    QTextStream stream(&page);
    target->dumpItems(stream);
    stream.flush();
    EXPECT_EQ(page, QStringLiteral("TREENODE TEXT \"Oben\" HELP \"h\";\n   TREENODE TEXT \"Leer\";\n   END\n"
                                   "   TREENODE TEXT \"Mitte\";\n      ITEM TEXT \"Tief\" DATA \"d1\";\n   END\n"
                                   "   ITEM TEXT \"Unten\" DATA \"d2\" HELPCUST \"c\";\nEND\n"));
    EXPECT_EQ(target->getItemWin(3)->imageInfo().name(), source->getItemWin(3)->imageInfo().name());
    EXPECT_GE(target->getItemWin(3)->image(false), 0);
    EXPECT_EQ(s3TreeItem::s_count, countBefore + 5);
    // The target goes before its frame so that its entries can be counted on their own; the source
    // is still alive and stays in the count.
    delete target;
    EXPECT_EQ(s3TreeItem::s_count, countBefore) << "every entry goes with its tree";
    delete frame;
}

namespace {

// Counts the paintings of a widget.
class PaintCounter : public QObject
{
public:
    // Only watches: the filter lets each event through, so the widget paints as usual. Set count
    // to 0 before an action to see only the paintings that follow it.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

// The control asks for a row's text, pictures and button when it paints:
// whatever state it was in when a row changed, it paints the change.
TEST(TreeNativeTest, EveryChangeOfAShownRowIsPaintedWhateverStateTheControlWasIn)
{
    s3String error;
    ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
    const QStringList icons = QDir(s3IconDirectory()).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(icons.size(), 2);
    s3DocWindow* frame = makeFrame(Look::Native, QRect(100, 100, 420, 320));
    auto* tree = new s3TreeWin(frame, QRect(10, 10, 380, 260), true);
    // Only three columns here, so the numbers 0, 1 and 2 used below stand for level, status and
    // text.
    for (s3TreeInfo kind : {s3TreeInfo::level, s3TreeInfo::status, s3TreeInfo::text})
        tree->appendTreeInfo(kind);
    const QString folderIcon = QStringLiteral("icon:") + QFileInfo(icons[0]).completeBaseName();
    tree->setTreeImages(folderIcon, folderIcon, QStringLiteral("icon:") + QFileInfo(icons[1]).completeBaseName());
    tree->show();
    const auto cell = [tree](int row, int column, const QString& value) {
        s3WidgetDataItem item(value, s3String(), QColor(), QColor(), false, row);
        item.setColumn(column);
        tree->setWidgetData(item);
    };
    int row = 0;
    for (const auto& [level, status, text] : {std::make_tuple("0", "+", "Ordner"), std::make_tuple("1", " ", "Kunden"),
                                              std::make_tuple("1", " ", "Lieferanten")}) {
        cell(row, 0, QString::fromLatin1(level));
        cell(row, 1, QString::fromLatin1(status));
        cell(row, 2, QString::fromLatin1(text));
        ++row;
    }
    const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(tree));
    auto* area = qobject_cast<QAbstractScrollArea*>(QControlFromWindow(hwnd));
    ASSERT_TRUE(area);
    PaintCounter paints(area->viewport());
    // The first painting has to be over before anything is changed, or it would be taken for the
    // answer to the first step.
    ASSERT_TRUE(waitFor([&] { return paints.count > 0; }));
    // Asks the control itself, not the entry behind it, for the text and the button of a row. This
    // shows what the control would paint, including a change it has not been told about. The
    // buffer holds 63 characters and the closing zero, more than any text used here.
    const auto shown = [&](int r, int& children) {
        wchar_t buffer[64] = {0};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_CHILDREN;
        item.hItem = tree->getItemWin(r)->handle();
        item.pszText = buffer;
        item.cchTextMax = 64;
        SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        children = item.cChildren;
        return QString::fromWCharArray(buffer);
    };

    // A change and what the control must report afterwards for the one row given. Other rows that
    // the step touches are not compared in it.
    struct Step
    {
        const char* name;
        std::function<void()> change;
        int row;
        const char* text;
        int children;
    };
    // All steps work on the same tree, so earlier changes stay: row 2 becomes a folder in the
    // third step and therefore still reports a button when it is renamed later.
    const Step steps[] = {
        {"a row renamed", [&] { cell(1, 2, QStringLiteral("Kunden anlegen")); }, 1, "Kunden anlegen", 0},
        {"renamed twice before painting",
         [&] {
             cell(1, 2, QStringLiteral("Erst"));
             cell(2, 2, QStringLiteral("Dann"));
         },
         2, "Dann", 0},
        {"a leaf made a folder", [&] { cell(2, 1, QStringLiteral("+")); }, 2, "Dann", 1},
        {"changed while hidden",
         [&] {
             tree->hide();
             // The two waits let the event loop run, first with the tree hidden and then with the
             // change made, so the change is really handled in the hidden state and not together
             // with show().
             QTest::qWait(20);
             cell(1, 2, QStringLiteral("Versteckt"));
             QTest::qWait(20);
             tree->show();
         },
         1, "Versteckt", 0},
        {"renamed when shown again", [&] { cell(2, 2, QStringLiteral("Wieder da")); }, 2, "Wieder da", 1},
        {"changed while the redraw was off",
         [&] {
             tree->setRedraw(false);
             cell(0, 2, QStringLiteral("Stamm"));
             // Runs the event loop while the redraw is still off. Without it the change and the
             // switching on would fall into the same round.
             QTest::qWait(20);
             tree->setRedraw(true);
         },
         0, "Stamm", 1},
        {"renamed after the redraw", [&] { cell(1, 2, QStringLiteral("Zuletzt")); }, 1, "Zuletzt", 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Reset just before the change, so an earlier painting cannot satisfy the wait that
        // follows.
        paints.count = 0;
        step.change();
        EXPECT_TRUE(waitFor([&] { return paints.count > 0; })) << "painted again";
        int children = -1;
        EXPECT_EQ(shown(step.row, children), QString::fromLatin1(step.text));
        EXPECT_EQ(children, step.children);
    }
    // The dump's picture numbers read back from the control are the entries'.
    glob::testFlags()->insert(142);
    // Lines without the number part, such as the END lines, are filtered out, which leaves one
    // line for each entry in row order. The flag is global and is removed again right away.
    const QStringList lines = dumpOf(tree).split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral(" # num="));
    glob::testFlags()->remove(142);
    // Has to end the test on a mismatch, because the loop below uses the row number as an index
    // into the lines.
    ASSERT_EQ(lines.size(), tree->getCount());
    for (int r = 0; r < tree->getCount(); ++r) {
        const s3TreeItemWin* item = tree->getItemWin(r);
        EXPECT_GE(item->image(false), 0);
        // %1 and %2 each stand twice, so the numbers kept by the entry and those read back must be
        // equal: an entry with 0 and 1 has to end in num=0 selNum=1 image=0 selImage=1.
        EXPECT_TRUE(lines[r].endsWith(QStringLiteral(" # num=%1 selNum=%2 image=%1 selImage=%2").arg(item->image(false)).arg(item->image(true))))
            << lines[r].toStdString();
    }
    screenshot(frame, "tree.changed.native.png");
    delete frame;
}
