// The table's input handler against a small table: clicks, check-box
// activations and typed text kept while the window waits for the server, and
// given again once (the first of them) after the answer; check-box cells
// toggled and put back after a failed call; empty tables never change.
#include "frame_support.h"

#include "s3servicefunctions.h"
#include "widget/table/s3inputhandlertable.h"
#include "widget/table/s3table.h"

#include <QVector>

#include <gtest/gtest.h>

namespace {

// Two columns: text and check box; records what the handler asks of it.
class SmallTable : public s3Table
{
public:
    explicit SmallTable(s3IWidget* parent) : s3Table(parent) {}
    int rowCount() const override { return rows; }
    int columnCount() const override { return 2; }
    int columnCellType(int column) const override { return column == 1 ? CellCheckBox : CellEditText; }
    s3String cellText(const s3TableCell& c) const override { return c.m_logicalColumnIndex == 1 ? checks.value(c.m_rowIndex) : s3String(); }
    void setCellText(const s3TableCell& c, const s3String& text) override
    {
        if (c.m_logicalColumnIndex == 1)
            checks[c.m_rowIndex] = text;
    }
    void processClick(const s3TableClick& click, bool delayed) override
    {
        log << QStringLiteral("click %1%2").arg(click.m_cell.m_rowIndex).arg(delayed ? "+" : "");
    }
    void doDrop(const s3TableCell& c, const s3String& text) override
    {
        log << QStringLiteral("drop %1 %2").arg(c.m_rowIndex).arg(text);
    }
    int rows = 3;
    QVector<s3String> checks = QVector<s3String>(3);
    QStringList log;

protected:
    s3TableCell currentCellImpl() const override { return s3TableCell(const_cast<SmallTable*>(this), row, column); }
    void setCurrentCellImpl(int r, int c) override
    {
        row = r;
        column = c;
    }

public:
    int row = 0;
    int column = 1;
};

s3TableClick clickOn(s3Table* table, int row)
{
    s3TableClick click;
    click.m_cell = s3TableCell(table, row, 0);
    return click;
}

TEST(TableInput, KeptInputIsGivenAgainOnceInItsPrecedenceAndCheckCellsToggle)
{
    auto* screen = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, screen);
    auto* table = new SmallTable(frame);
    table->setName(s3String("tab"));
    auto* handler = new s3InputHandlerTable(table);
    handler->saveValue();
    // The table has the focus: its input is what the window keeps.
    frame->setNewFocus(table);

    // A check-box cell toggles; a text that is neither true nor false becomes true.
    table->checks[0] = s3String("egal");
    handler->cellActivated();
    EXPECT_EQ(table->checks[0], s3BoolText(true));
    handler->cellActivated();
    EXPECT_EQ(table->checks[0], s3BoolText(false));
    EXPECT_EQ(screen->events, QStringList({"Checked:", "Checked:"}));

    struct Case {
        const char* what;
        bool text, click, activation, discard;
        QStringList tableLog;
        QStringList events;
    } cases[] = {
        {"a later click replaces an earlier one", false, true, false, false, {"click 2+"}, {}},
        {"text comes first", true, true, true, false, {"drop 0 abc"}, {}},
        {"then the click", false, true, true, false, {"click 2+"}, {}},
        {"an activation alone", false, false, true, false, {}, {"Checked:+"}},
        {"a discarding restart drops all", true, true, true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        EXPECT_EQ(table->log, c.tableLog);
        EXPECT_EQ(screen->events, c.events);
        // What was not given again stays for the next restart, unless restored.
        handler->restoreValue();
    }

    // After a failed call the check cell gets its accepted text back.
    table->checks[1] = s3BoolText(true);
    table->row = 1;
    handler->saveValue();
    handler->cellActivated();
    EXPECT_EQ(table->checks[1], s3BoolText(false));
    handler->restoreValue();
    EXPECT_EQ(table->checks[1], s3BoolText(true));

    // An empty table never changes.
    EXPECT_TRUE(handler->mayChange(false));
    table->rows = 0;
    EXPECT_FALSE(handler->mayChange(false));
    delete frame;
}

} // namespace
