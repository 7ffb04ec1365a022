/*
 * Checks what a screen does in modalEnd() when a dialog over it has ended: the go-to-row dialog
 * moves the current row of a table or tree, and the window list activates the chosen window.
 * ScreenModel gets its panes directly, and the dialogs get their text, selection and button
 * preset, since nobody operates them. The go-to-row tests hand the dialog frame to modalEnd()
 * themselves, while the window list is closed and delivered through the event loop. Afterwards the
 * dialog's frame must be gone and the screen must have restarted its events exactly once, whether
 * the answer was used, refused or cancelled.
 */
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"
#include "model/dialog/s3listboxdialogeventmodel.h"
#include "model/dialog/s3readstringeventmodel.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include "table_support.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {
// Four columns of which the second is locked, so the focus starts there; the
// current cell stands in the last column until something moves it.
class GridTable : public GridLook
{
public:
    GridTable() : GridLook(nullptr)
    {
        addColumns({s3CellEditText, s3CellEditText, s3CellEditText, s3CellEditText});
        setColumnLocked(1, true);
        // Column 3 is not the focus column, so the column tells afterwards whether the focus move
        // took place.
        placeCurrent(0, 3);
    }
    void setRows(int rows) { setRowCount(rows, false); }
    bool hasFocus() const override { return focused; }
    // Only notes the call, so the tests need no shown window or real keyboard focus.
    void setFocus(Qt::FocusReason) override { focused = true; }
    s3TableCell cell() const { return currentCell(); }

    bool focused = false;
};

// A tree of a settable number of rows that notes the row it is sent to. The -1 means it was never
// moved, which is what a refused row must leave behind.
class ListTree : public s3Tree
{
public:
    ListTree() : s3Tree(nullptr, QRect()) {}
    int rowCount() const override { return rows; }
    void setCurrentRow(int row) override { current = row; }
    int rows = 0;
    int current = -1;

    // The go-to-row dialog needs nothing else of a tree.
    void resetData() override {}
    void setRedraw(bool) override {}
    void setShowSelectionAlways(bool) override {}
    void setDefaultInfoText(const s3String&) override {}
    s3String defaultInfoText() const override { return s3String(); }
    void setTreeImages(const s3String&, const s3String&, const s3String&) override {}
    void setSelectionAndFocus(int) override {}
    void setSelection(int, bool) override {}
    int getSelectionRowIndex() override { return -1; }
    bool find(const s3String&, bool, bool) override { return false; }
    void setItemImage(s3TreeItem*, const s3TreeImageInfo&) override {}
    int getCount() override { return rows; }
    void expandFirstLevel() override {}
    bool dumpItems(QTextStream&) override { return true; }

protected:
    int appendLayoutItem(const s3TreeItemData&, int) override { return -1; }
};

// Takes its panes without a layout, counts the restarts of events and notes the rows to activate
// without raising a window.
class ScreenModel : public s3EventModel
{
public:
    void setPanes(s3Table* table, s3Table* table2, s3Tree* tree)
    {
        m_table.m_widget = table;
        m_table2.m_widget = table2;
        m_tree.m_widget = tree;
    }
    void startEvents(bool) override { ++starts; }
    void activateListedWindow(int row) override { activated.append(row); }
    int starts = 0;
    QList<int> activated;
};

// Collects the trace while automatic-test mode turns boxes into trace lines.
class TraceCapture
{
public:
    TraceCapture()
    {
        text().clear();
        glob::testFlags()->insert(199);
        s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { text() += piece; });
    }
    // Restoring in the destructor keeps flag and callback from leaking into the next case or test,
    // however the scope is left.
    ~TraceCapture()
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::testFlags()->remove(199);
    }
    // Static because the callback captures nothing. All captures therefore share one text, and two
    // must not overlap.
    static QString& text()
    {
        static QString traced;
        return traced;
    }
};

// Builds the dialog as it stands after the user's answer, with the typed text in Edit1 and the
// button as its result. The caller does not delete the frame: modalEnd() is expected to, and the
// dialog's model goes with it.
s3DocWindow* gotoRowDialog(const QString& text, int result = ID_OK)
{
    auto* dialog = new s3ReadStringEventModel;
    dialog->setFieldText(s3Literal("Edit1"), s3String(text));
    dialog->setResult(result);
    auto* frame = new s3DocWindow(dialog);
    frame->setDialogName(s3Literal("TabelleZeileGeheZu"));
    return frame;
}
} // namespace

// The typed row counts from 1 and the index from 0, so "3" of five rows gives index 2, and " 4 "
// gives 3 in spite of its blanks. Text that is no number, 0 and anything above the row count bring
// the box and leave the cell at 0, 3. A good row also moves the focus, with the column going to 1,
// unless the table already had it; then the column stays 3.
TEST(s3EventModelModalEndTest, GoToRowChecksTheRowAndMovesTheFocus)
{
    enum Panes { TableOnly,
                 SecondTable,
                 TreeOnly,
                 Neither };
    const struct
    {
        const char* text;
        int result;
        Panes panes;
        int rows;
        bool focusInTable;
        // From here on the fields are what is expected; those above set the case up.
        bool box;
        int starts;
        int row;    // the table's current row afterwards, or the tree's
        // Not looked at for a tree, which has no current column here.
        int column; // the table's current column afterwards
        bool focused;
    } cases[] = {
        {"0", ID_OK, TableOnly, 5, false, true, 1, 0, 3, false},
        {"6", ID_OK, TableOnly, 5, false, true, 1, 0, 3, false},
        {"zwei", ID_OK, TableOnly, 5, false, true, 1, 0, 3, false},
        {"1", ID_OK, TableOnly, 1, true, false, 1, 0, 3, false}, // stays in the current column
        {"3", ID_OK, TableOnly, 5, true, false, 1, 2, 3, false},
        {" 4 ", ID_OK, TableOnly, 5, false, false, 1, 3, 1, true}, // focus to the first focus column
        {"2", ID_OK, SecondTable, 5, false, false, 1, 1, 1, true},
        {"2", ID_OK, TreeOnly, 4, false, false, 1, 1, 0, false},
        {"5", ID_OK, TreeOnly, 4, false, true, 1, -1, 0, false},
        {"2", ID_OK, Neither, 0, false, false, 1, 0, 3, false},
        {"2", ID_CANCEL, TableOnly, 5, false, false, 1, 0, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " panes=" << c.panes << " rows=" << c.rows);
        // Made anew for each case, so that a box of one case is not found in the next.
        TraceCapture trace;
        auto* screen = new ScreenModel;
        auto* screenFrame = new s3DocWindow(screen);
        GridTable table;
        GridTable other;
        ListTree tree;
        table.setEventModel(screen);
        other.setEventModel(screen);
        table.setRows(c.rows);
        tree.rows = c.rows;
        // With Neither the target is a table the screen does not know, so its cell has to stay
        // where it was.
        GridTable* target = c.panes == SecondTable ? &other : &table;
        target->setRows(c.rows);
        // The second-table case sets all three panes, which also shows that the second table goes
        // before the tree.
        if (c.panes == TableOnly)
            screen->setPanes(&table, nullptr, nullptr);
        else if (c.panes == SecondTable)
            screen->setPanes(&table, &other, &tree);
        else if (c.panes == TreeOnly)
            screen->setPanes(nullptr, nullptr, &tree);
        // Tells only the frame; the table's own flag is expected to stay false. A true at the end
        // can therefore only come from setFocus() during modalEnd().
        if (c.focusInTable)
            screenFrame->setNewFocus(target);

        // Both pointers are taken before the call, because modalEnd() deletes what they point to.
        QPointer<s3DocWindow> dialogFrame(gotoRowDialog(QString::fromLatin1(c.text), c.result));
        QPointer<s3EventModel> dialog(dialogFrame->eventModel());
        screen->modalEnd(dialogFrame);

        EXPECT_TRUE(dialogFrame.isNull());
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(screen->starts, c.starts);
        EXPECT_EQ(TraceCapture::text().contains(QLatin1String("s3MessageBox('ErrorTabelleZeileGeheZu')")), c.box)
            << TraceCapture::text().toStdString();
        if (c.box) {
            // The expected text is built from the message dictionary with the row count filled in,
            // so a changed wording does not break the test.
            s3String message = s3GetMessageText(4573);
            message.replace(QLatin1String("%1"), QString::number(c.rows));
            EXPECT_TRUE(TraceCapture::text().contains(message)) << TraceCapture::text().toStdString();
        }
        if (c.panes == TreeOnly) {
            EXPECT_EQ(tree.current, c.row);
        } else {
            EXPECT_EQ(target->cell().m_rowIndex, c.row);
            EXPECT_EQ(target->cell().m_logicalColumnIndex, c.column);
            EXPECT_EQ(target->focused, c.focused);
        }
        if (c.panes == SecondTable) {
            // The first table is only a bystander when there is a second one.
            EXPECT_EQ(table.cell().m_rowIndex, 0);
            EXPECT_FALSE(table.focused);
        }
        EXPECT_EQ(screen->aktFrame(), screenFrame); // the screen's own window is never closed
        s3EndDialog(screen);
    }
}

// The row "2" would be valid for this table of five, yet it stays at row 0, because the screen has
// only a zoom window. The dialog must still be freed and the events restarted, or the screen would
// be left waiting.
TEST(s3EventModelModalEndTest, GoToRowFromAZoomWindowOnlyEndsTheDialog)
{
    auto* screen = new ScreenModel;
    new s3DocWindow(screen, s3DocWindow::ZoomWindow);
    GridTable table;
    table.setRows(5);
    screen->setPanes(&table, nullptr, nullptr);
    QPointer<s3DocWindow> dialogFrame(gotoRowDialog(QStringLiteral("2")));
    screen->modalEnd(dialogFrame);
    EXPECT_TRUE(dialogFrame.isNull());
    EXPECT_EQ(table.cell().m_rowIndex, 0);
    EXPECT_EQ(screen->starts, 1);
    s3EndDialog(screen);
}

// Cancel must activate nothing even though rows are selected in the list.
TEST(s3EventModelModalEndTest, WindowListActivatesTheChosenRowOnlyWhenReadable)
{
    for (const int result : {int(ID_OK), int(ID_CANCEL)}) {
        SCOPED_TRACE(result);
        auto* screen = new ScreenModel;
        new s3DocWindow(screen);
        auto* list = new s3ListBoxDialogEventModel;
        QPointer<s3DocWindow> listFrame(new s3DocWindow(list));
        listFrame->setDialogName(s3Literal("MORE_MASK_WINDOWS"));
        // Two rows are selected on purpose: only the first, 2, may be activated.
        list->setSelectedRows({2, 4});
        list->setResult(result);
        // The end travels the real way: the user closes the modal window and
        // the parent takes it in a later turn of the event loop.
        list->startModal(screen, true);
        // False means the close was only announced; the frame goes when the events are processed.
        EXPECT_FALSE(listFrame->tryClose());
        QCoreApplication::processEvents();
        EXPECT_TRUE(listFrame.isNull());
        EXPECT_EQ(screen->activated, result == ID_OK ? QList<int>{2} : QList<int>{});
        EXPECT_EQ(screen->starts, 1);
        s3EndDialog(screen);
    }
}
