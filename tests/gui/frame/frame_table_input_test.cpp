// The table's input handler against a small table: clicks, check-box
// activations and typed text kept while the window waits for the server, and
// given again once (the first of them) after the answer; check-box cells
// toggled and put back after a failed call; empty tables never change.
#include "frame_support.h"

#include "widget/s3servicefunctions.h"
#include "widget/table/s3inputhandlertable.h"
#include "table_support.h"
#include "widget/table/s3table.h"

#include <QVector>

#include <gtest/gtest.h>

namespace {

// Two columns, text and check box, three rows with labels to click.
struct SmallTable : GridLook
{
    explicit SmallTable(s3IWidget* parent) : GridLook(parent)
    {
        addColumns({s3CellEditText, s3CellCheckBox});
        setRowCount(3, false);
        showLabelColumn(false, false);
    }
    using GridLook::setText;
    using GridLook::text;
    s3String text(int row, int column) { return cellText(s3TableCell(this, row, column)); }
    void setText(int row, int column, const char* text) { setCellText(s3TableCell(this, row, column), s3String(text)); }
};

// A click on the label of a row: it marks that row alone.
s3TableClick clickOn(s3Table* table, int row)
{
    s3TableClick click;
    click.m_cell = s3TableCell(table, row, s3TableCell::LabelColumn);
    return click;
}

TEST(TableInput, KeptInputIsGivenAgainOnceInItsPrecedenceAndCheckCellsToggle)
{
    auto* screen = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, screen);
    auto* table = new SmallTable(frame);
    table->setName(s3String("tab"));
    s3ChildInfo info;
    info.m_name = s3String("tab");
    info.m_eventModel = screen;
    table->setChildInfo(info);
    // The columns are the screen's column children, as the generator makes
    // them: events on a cell name its column.
    for (int c = 0; c < table->columnCount(); ++c) {
        s3ChildInfo column;
        column.m_name = s3String("c%1").arg(c);
        table->registerColumn(column, c);
    }
    auto* handler = new s3InputHandlerTable(table);
    table->setCurrentCell(0, 1);
    handler->saveValue();
    // The table has the focus: its input is what the window keeps.
    frame->setNewFocus(table);
    screen->events.clear();

    // A check-box cell toggles; a text that is neither true nor false becomes true.
    table->setText(0, 1, "egal");
    handler->cellActivated();
    EXPECT_EQ(table->text(0, 1), s3BoolText(true));
    handler->cellActivated();
    EXPECT_EQ(table->text(0, 1), s3BoolText(false));
    EXPECT_EQ(screen->events, QStringList({"Checked:c1", "Checked:c1"}));

    // Kept input on the text cell of row 0: a typed or dropped text, a click
    // on a row label (it marks that row alone) and an activation (a click on
    // the cell).
    table->setCurrentCell(0, 0);
    handler->saveValue();
    struct Case
    {
        const char* what;
        bool text, click, activation, discard;
        const char* cellText;
        QStringList marks;
        bool clickEvent;
    } cases[] = {
        {"a later click replaces an earlier one", false, true, false, false, "", {"unmark all", "marks 2-2 1"}, false},
        {"text comes first", true, true, true, false, "abc", {}, false},
        {"then the click", false, true, true, false, "", {"unmark all", "marks 2-2 1"}, false},
        {"an activation alone", false, false, true, false, "", {}, true},
        {"a discarding restart drops all", true, true, true, true, "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table->setText(0, 0, "");
        table->log.clear();
        screen->events.clear();
        frame->stopEvents();
        ASSERT_TRUE(handler->isQueueingInput());
        if (c.text)
            handler->queueText(s3String("abc"));
        if (c.click) {
            handler->tableClick(clickOn(table, 1));
            handler->tableClick(clickOn(table, 2));
        }
        if (c.activation)
            handler->cellActivated();
        EXPECT_TRUE(table->log.isEmpty() && screen->events.isEmpty()) << "nothing while the window waits";
        frame->startEvents(c.discard);
        EXPECT_EQ(table->text(0, 0), s3String(c.cellText));
        EXPECT_EQ(table->log, c.marks);
        EXPECT_EQ(screen->events.contains(QStringLiteral("Click:c0+")), c.clickEvent) << screen->events.join(QLatin1Char(' ')).toStdString();
        // What was not given again stays for the next restart, unless restored.
        handler->restoreValue();
    }

    // After a failed call the check cell gets its accepted text back.
    table->setText(1, 1, "");
    table->setCellText(s3TableCell(table, 1, 1), s3BoolText(true));
    table->setCurrentCell(1, 1);
    handler->saveValue();
    handler->cellActivated();
    EXPECT_EQ(table->text(1, 1), s3BoolText(false));
    handler->restoreValue();
    EXPECT_EQ(table->text(1, 1), s3BoolText(true));

    // An empty table never changes.
    EXPECT_TRUE(handler->mayChange(false));
    table->setRowCount(0, false);
    EXPECT_FALSE(handler->mayChange(false));
    delete frame;
}

} // namespace
