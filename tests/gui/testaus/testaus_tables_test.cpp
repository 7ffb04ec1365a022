/*
 * Drives the table test windows in the native and the Qt look: a timed fill, random row swaps and
 * a table from a layout. Most tests choose a console command, find the window by its title and the
 * table among its descendants, then compare the cells with the lines the console shows. The
 * fixture needs the grid control loaded and the client's data directory as current directory
 * before a window opens. The swap function is also called directly for tables with no row, one row
 * or no table at all.
 */
#include "buildpaths.h"
#include "testaus/s3testtables.h"

#include "console_support.h"
#include "grid_library.h"
#include "look_fixture.h"
#include "testaus/s3testscreens.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablecell.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablewin.h"

#include <platform/qtwindow.h>

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

#include <set>

// The fill protects cells in the look itself; the table's own rules (read-only
// columns, a table that takes no input) would hide what the look holds.
struct s3TableLookAccess
{
    static bool isCellReadOnly(const s3Table& table, const s3TableCell& cell) { return table.isCellReadOnlyImpl(cell); }
};

namespace {

// The table tests as the console opens them, in each look: bare windows
// without event model, the session's look chosen by test flag 491.
class TableTestWindows : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Checked before a test opens a table, so that a missing grid library fails here and not
        // later inside a window.
        ASSERT_TRUE(m_grid.loaded());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(sourcePath("data/client")));
    }
    void TearDown() override
    {
        QDir::setCurrent(m_previous);
        ConsoleFixture::TearDown();
    }

    // The window the console command opened.
    s3DocWindow* opened(const QString& title)
    {
        // Stays null when no visible window gets this title before waitFor gives up; the callers
        // assert on that. The result of waitFor itself is not needed.
        s3DocWindow* found = nullptr;
        waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
                    if (frame->windowTitle() == title && frame->isVisible())
                        found = frame;
            return found != nullptr;
        });
        return found;
    }
    static s3Table* tableOf(s3DocWindow* frame)
    {
        // findChildren searches all levels below the frame, so the table may lie inside other
        // containers. The first one found is returned, null if there is none.
        for (QObject* object : frame->qObject()->findChildren<QObject*>())
            if (s3IWidget* w = s3IWidgetOf(object))
                if (s3Table* table = w->toTable())
                    return table;
        return nullptr;
    }
    GridLibrary m_grid; // the native table's grid control, as the client loads it
    QString m_previous;
};

} // namespace

TEST_P(TableTestWindows, FillTestTimesSevenStepsAndEndsWithTipsAndProtectedColumns)
{
    ASSERT_NE(m_console, nullptr);
    chooseFromMenu(m_console, "Controls3Table");
    const bool qt = GetParam() == Look::Qt;
    s3DocWindow* frame = opened(qt ? "s3TableQt - Test" : "s3TableWin - Test");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->isNativeWindows(), !qt);
    s3Table* table = tableOf(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 1000);
    EXPECT_EQ(table->columnCount(), 100);
    EXPECT_EQ(table->columnTitle(99), s3String("Spalte 99"));

    // Each step is announced, then timed.
    const QString text = shownText(m_console, "mit Schutzattributen versehen");
    // Seven announcements in the order of the steps. The "(x,y)" line stands twice on purpose,
    // once after each of the two steps that create rows, so the comparison below checks repetition
    // as well as order.
    const QStringList expected = {
        "500 Zeilen a 100 Spalten anlegen",
        "und mit Werten der Form (x,y) fuellen",
        "500 Zeilen a 100 Spalten mit neuem Text versehen",
        "1000 Zeilen a 100 Spalten anlegen",
        "und mit Werten der Form (x,y) fuellen",
        "1000 Zeilen a 100 Spalten mit neuem Text und Tooltips versehen (s3WidgetData)",
        "1000 Zeilen a 100 Spalten mit Schutzattributen versehen",
    };
    // Other trace lines of the session may stand between them.
    QStringList announced;
    const QStringList lines = shownText(m_console, "t = ").split('\n');
    for (const QString& line : lines)
        if (expected.contains(line))
            announced << line;
    // The pattern spans the whole line, so only pure timing lines such as "t = 12" count, and
    // there must be one for each announcement.
    EXPECT_EQ(lines.filter(QRegularExpression("^t = \\d+$")).size(), expected.size()) << text.toStdString();
    EXPECT_EQ(announced, expected) << text.toStdString();

    // The corner cells and their neighbours: of these, the ones in odd columns (1 and 99) are
    // protected, those in even columns (0 and 98) are not.
    const struct
    {
        int row;
        int column;
        const char* value;
        bool protectedCell;
    } cells[] = {
        {0, 0, "xx 0, 0", false},
        {0, 1, "xx 0, 1", true},
        {999, 99, "xx 999, 99", true},
        {999, 98, "xx 999, 98", false},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        const s3TableCell cell(table, c.row, c.column);
        EXPECT_EQ(table->cellText(cell), s3String(c.value));
        // The extra data repeats the cell's text: cell 0, 0 holds "Zelle mit Inhalt xx 0, 0".
        EXPECT_EQ(table->cellData(c.row, c.column, 256).toString(), QStringLiteral("Zelle mit Inhalt %1").arg(c.value));
        EXPECT_EQ(s3TableLookAccess::isCellReadOnly(*table, cell), c.protectedCell);
    }
    screenshot(frame, picture("tablefill").c_str());
}

TEST_P(TableTestWindows, SwapTestFillsItsLargeTableAndSwapsRowsOnAClick)
{
    ASSERT_NE(m_console, nullptr);
    chooseFromMenu(m_console, "ControlDataTableSwapRows");
    s3DocWindow* frame = opened("DataTable SwapRows - Test");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
    s3Table* table = tableOf(frame);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 25000);
    ASSERT_EQ(table->columnCount(), 25);
    // Indexes count from 0 but the texts from 1, so the last cell, 24999 and 24, reads "25000,
    // 25".
    EXPECT_EQ(table->cellText(s3TableCell(table, 24999, 24)), s3String("25000, 25"));
    // No widget per cell: the window's children stay few however many cells there are.
    EXPECT_LT(frame->qObject()->findChildren<QWidget*>().size(), 200);

    s3IWidget* field = nullptr;
    s3IWidget* button = nullptr;
    for (QObject* object : frame->qObject()->findChildren<QObject*>())
        if (s3IWidget* w = s3IWidgetOf(object)) {
            // The input field answers to one of two line edit types, so both are asked for.
            if (w->toPushButton() != nullptr)
                button = w;
            else if (w->toLineEdit() != nullptr || w->toLineEditWin() != nullptr)
                field = w;
        }
    ASSERT_NE(button, nullptr);
    ASSERT_NE(field, nullptr);

    // Each run gives what is typed, what the field shows after the click and how many swaps are
    // reported. The untouched field and "-5" both end as 1; "1000" is taken as it is.
    const struct
    {
        const char* typed; // null: the field left as it is
        const char* shows;
        int iterations;
    } runs[] = {
        {nullptr, "1", 1},
        {"-5", "1", 1},
        {"1000", "1000", 1000},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.typed == nullptr ? "empty" : r.typed);
        if (r.typed != nullptr) {
            // Select all and delete first: the field still shows the count of the run before, and
            // "1000" typed after a remaining "1" would give another number.
            QWidget* input = clickTarget(field);
            QTest::mouseClick(input, Qt::LeftButton);
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(input, Qt::Key_Delete);
            QTest::keyClicks(input, QString::fromLatin1(r.typed));
        }
        // The first two runs report the same count, so without clearing the second would be
        // satisfied by the lines of the first.
        editorOf(m_console)->clear();
        QTest::mouseClick(clickTarget(button), Qt::LeftButton);
        const QString line = QStringLiteral("Zeilen vertauschen: %1 Iteration(en)...").arg(r.iterations);
        // Waits for the closing line with the duration; the opening line must then be in the same
        // text.
        const QString text = shownText(m_console, QStringLiteral("fuer %1 Iteration(en)").arg(r.iterations));
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Dauer: \\d+ msec fuer %1 Iteration\\(en\\)").arg(r.iterations))
                        .match(text)
                        .hasMatch())
            << text.toStdString();
        EXPECT_EQ(field->text(), s3String(r.shows));
    }

    // The swaps only reorder the rows: every row is still there once.
    std::set<QString> firstColumn;
    // Counts the rows that are no longer in their first place: row 0 began as "1, 1", row 1 as "2,
    // 1" and so on.
    int moved = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString value = table->cellText(s3TableCell(table, row, 0));
        firstColumn.insert(value);
        moved += value != QStringLiteral("%1, 1").arg(row + 1);
    }
    // A set drops duplicates, so 25000 different values in 25000 rows mean that no row was lost or
    // doubled.
    EXPECT_EQ(firstColumn.size(), 25000u);
    EXPECT_GT(moved, 0);

    // The table scrolls to its last row by the keyboard.
    QWidget* cells = nullptr;
    // Finds the widget that takes the mouse click: in the native look the one belonging to the
    // data table's window handle, in the Qt look the viewport of the view.
    if (s3TableWin* win = table->toTableWin())
        cells = QWidgetFromWindow(reinterpret_cast<HWND>(win->dataTable()->winId()));
    else if (s3TableQt* qt = table->toTableQt())
        cells = qt->view()->viewport();
    ASSERT_NE(cells, nullptr);
    QTest::mouseClick(cells, Qt::LeftButton, {}, QPoint(cells->width() / 2, cells->height() / 2));
    QApplication::processEvents();
    // The key goes to whichever widget holds the focus after the click, which need not be the
    // clicked one; without a focus widget the clicked one gets it.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : cells, Qt::Key_End,
                    Qt::ControlModifier);
    // The first visible row depends on how many rows fit into the window, so a bound near the last
    // index, 24999, is used and no exact value.
    EXPECT_TRUE(waitFor([&] { return table->firstVisibleRow() > 24000; })) << table->firstVisibleRow();
    screenshot(frame, picture("tableswap").c_str());
}

TEST_P(TableTestWindows, SwapWithoutRowsOrTableChangesNothing)
{
    // An empty table draws no pair (no division by its row count), one row cannot change.
    s3DocWindow* frame = test_tableFill();
    ASSERT_NE(frame, nullptr);
    s3Table* table = tableOf(frame);
    ASSERT_NE(table, nullptr);
    // The filled table is cut down to no rows and then grown to one, so both edge cases run on the
    // same window.
    table->setRowCount(0, false);
    s3TestSwapRandomRows(table, nullptr);
    EXPECT_EQ(table->rowCount(), 0);
    table->setRowCount(1, false);
    table->setCellText(s3TableCell(table, 0, 0), s3String("allein"));
    s3TestSwapRandomRows(table, nullptr);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->cellText(s3TableCell(table, 0, 0)), s3String("allein"));
    // A null table must be accepted; returning without a crash is the whole check.
    s3TestSwapRandomRows(nullptr, nullptr);
}

TEST_P(TableTestWindows, LayoutScreenShowsTenNumberedTexts)
{
    // In autotest mode a layout that fails is a trace line instead of a box.
    glob::testFlags()->insert(199);
    s3EventModel* model = test_table();
    // Removed before the first ASSERT, since a failing one would leave the test with the flag
    // still set.
    glob::testFlags()->remove(199);
    ASSERT_NE(model, nullptr) << shownText(m_console, "WINDOW:", 3000).toStdString();
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    s3Table* table = model->table();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 10);
    EXPECT_TRUE(table->isLabelColumnShown());
    // The column is looked up by its name, not by a fixed position. If it is not found, -1 stops
    // the test below before it serves as an index.
    int column = -1;
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->columnName(c) == QLatin1String("columnEdit1"))
            column = c;
    ASSERT_GE(column, 0);
    // Rows count from 0, texts from 1: row 0 shows "Text 1", row 9 "Text 10".
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(table->cellText(s3TableCell(table, row, column)), QStringLiteral("Text %1").arg(row + 1));
    screenshot(frame, picture("tablelayout").c_str());

    // Escape in the table, with no cell editor open, closes the screen as from any field.
    QWidget* window = shownWidget(frame)->window();
    // The window has to be active before the table can take the keyboard focus; otherwise there
    // may be no focus widget to send Escape to.
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    table->setCurrentCell(0, column);
    table->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != nullptr; }));
    // Closing the screen deletes its model. The QPointer turns null at that moment, while model,
    // frame and table would dangle and must not be used after the key.
    QPointer<s3EventModel> alive(model);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
}

// Each test above runs once per look, so the expectations that differ have to ask GetParam().
INSTANTIATE_TEST_SUITE_P(Looks, TableTestWindows, ::testing::Values(Look::Native, Look::Qt), lookTestName);
