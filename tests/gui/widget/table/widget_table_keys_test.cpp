// The order table driven as a clerk drives it, with real key and mouse events:
// arrows and Tab across the cells and out of the table, F2 and typing to edit,
// Escape to cancel, Return and Down appending rows, clicks on row labels with
// Shift and Ctrl, the clipboard keys on marked rows, and what the window hears.
#include "table_fixture.h"

#include "widget/table/s3tableheaderview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

class TableKeys : public TableLooks
{
protected:
    void SetUp() override
    {
        TableLooks::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sendRows({{"Schraube", "10", false, "Nord", "4711"},
                  {"Mutter", "20", true, "Sued", "0815"},
                  {"Scheibe", "30", false, "Hafen", "1234"}});
        focusTable();
        table->setCurrentCell(0, Article);
        screen->events.clear();
    }
    void clickLabel(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (view()) {
            QHeaderView* labels = view()->verticalHeader();
            const QPoint at(labels->width() / 2, labels->sectionViewportPosition(row) + labels->sectionSize(row) / 2);
            QTest::mouseClick(labels->viewport(), Qt::LeftButton, modifiers, at);
        } else {
            QTest::mouseClick(cellArea(), Qt::LeftButton, modifiers, cellCentre(row, s3TableCell::LabelColumn));
        }
        QApplication::processEvents();
    }
    QList<int> marked() const
    {
        QList<int> rows;
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->isRowMarked(r))
                rows << r;
        return rows;
    }
};

TEST_P(TableKeys, ArrowsAndTabWalkTheCellsAndTabLeavesTheTableAtItsEnds)
{
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int row, column;
    };
    // Tab steps over the rows without wrapping past the last cell.
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 0, Quantity},
        {Qt::Key_Down, Qt::NoModifier, 1, Quantity},
        {Qt::Key_Tab, Qt::NoModifier, 1, Delivered},
        {Qt::Key_Tab, Qt::NoModifier, 1, Store},
        {Qt::Key_Tab, Qt::NoModifier, 1, Pin},
        {Qt::Key_Tab, Qt::NoModifier, 2, Article},
        {Qt::Key_Backtab, Qt::ShiftModifier, 1, Pin},
        {Qt::Key_Up, Qt::NoModifier, 0, Pin},
        {Qt::Key_Home, Qt::NoModifier, 0, Article},
        {Qt::Key_End, Qt::ControlModifier, 2, Pin},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key | int(s.modifiers)).toString().toStdString());
        key(s.key, s.modifiers);
        EXPECT_EQ(current().row(), s.row);
        EXPECT_EQ(current().column(), s.column);
    }
    // At the last cell Tab goes on to the next field of the window.
    key(Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return note->hasFocus(); }));
    EXPECT_EQ(current().row(), 2) << "the table keeps its current cell";
    // Shift+Tab comes back, and at the first cell leaves backwards.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return table->hasFocus(); }));
    table->setCurrentCell(0, Article);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return !table->hasFocus(); }));
}

TEST_P(TableKeys, F2AndTypingEditReturnKeepsEscapeCancelsAndReadOnlyCellsRefuse)
{
    // F2 opens the editor with the text; Escape leaves the cell as it was.
    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("Schraube"));
    type(QStringLiteral("nkopf"));
    key(Qt::Key_Escape);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(text(0, Article), s3String("Schraube"));

    // A typed letter starts the editor over the old text; Return keeps it.
    type(QStringLiteral("Bolzen"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("Bolzen"));
    key(Qt::Key_Return);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(text(0, Article), s3String("Bolzen"));
    // Leaving the cell reports the change to the window, once.
    key(Qt::Key_Down);
    EXPECT_EQ(screen->events.filter(QStringLiteral("ChangedKillFocus")).size(), 1) << screen->events.join(QLatin1Char(' ')).toStdString();

    // The PIN editor hides what it holds, and opening and leaving it keeps
    // the PIN; typing replaces it.
    table->setCurrentCell(1, Pin);
    key(Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->echoMode(), QLineEdit::Password);
    key(Qt::Key_Return);
    EXPECT_EQ(text(1, Pin), s3String("0815"));
    table->setCurrentCell(1, Pin);
    type(QStringLiteral("4242"));
    key(Qt::Key_Return);
    EXPECT_EQ(text(1, Pin), s3String("4242"));

    // The data length holds while typing.
    table->setCurrentCell(1, Quantity);
    type(QStringLiteral("1234567890"));
    key(Qt::Key_Return);
    EXPECT_EQ(text(1, Quantity), s3String("12345678"));

    // A protected cell takes no typing: the window hears of the attempt.
    table->setCellReadOnly(s3TableCell(table, 2, Article), true);
    table->setCurrentCell(2, Article);
    screen->events.clear();
    type(QStringLiteral("x"));
    key(Qt::Key_F2);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(text(2, Article), s3String("Scheibe"));
    EXPECT_EQ(screen->events.filter(QStringLiteral("ReadOnlyEdited")).size(), 2) << screen->events.join(QLatin1Char(' ')).toStdString();
    // The arrows still move on.
    key(Qt::Key_Up);
    EXPECT_EQ(current().row(), 1);
}

TEST_P(TableKeys, ReturnAndDownOnTheLastRowAppendARowWhereTheScreenAllowsIt)
{
    struct Case
    {
        const char* what;
        bool appendable;
        int key;
        int rows;
        int row;
    } cases[] = {
        {"Return moves down", true, Qt::Key_Return, 3, 1},
        {"Down on the last row appends", true, Qt::Key_Down, 4, 3},
        {"Return on the last row appends", true, Qt::Key_Return, 5, 3},
        {"without appending, Down stays", false, Qt::Key_Down, 5, 4},
        {"and Return too", false, Qt::Key_Return, 5, 4},
    };
    table->setCurrentCell(0, Quantity);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table->setRowsAppendable(c.appendable);
        if (QByteArray(c.what).contains("on the last row") || !c.appendable)
            table->setCurrentCell(table->lastRowIndex(), Quantity);
        key(c.key);
        EXPECT_EQ(table->rowCount(), c.rows);
        if (QByteArray(c.what) == "Return moves down") {
            EXPECT_EQ(current().row(), c.row);
        }
    }
    // Shift+Return goes up.
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(current().row(), 3);
}

TEST_P(TableKeys, LabelClicksMarkRowsAndTheClipboardKeysCopyThemAsTabSeparatedText)
{
    table->showLabelColumn(true, false);
    QApplication::processEvents();
    struct Click
    {
        int row;
        Qt::KeyboardModifiers modifiers;
        QList<int> marked;
    } clicks[] = {
        {1, Qt::NoModifier, {1}},
        {2, Qt::ShiftModifier, {1, 2}},
        {0, Qt::ControlModifier, {0, 1, 2}},
        {1, Qt::ControlModifier, {0, 2}},
        {2, Qt::NoModifier, {2}},
        {0, Qt::ShiftModifier, {0, 1, 2}},
        {1, Qt::ShiftModifier, {1, 2}},
        // Shift always leaves exactly the anchor to the clicked row marked,
        // also on the old end itself and after a shrink.
        {1, Qt::ShiftModifier, {1, 2}},
        {2, Qt::ShiftModifier, {2}},
        {0, Qt::ShiftModifier, {0, 1, 2}},
        {0, Qt::ShiftModifier, {0, 1, 2}},
        {1, Qt::ShiftModifier, {1, 2}},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(QStringLiteral("row %1 mods %2").arg(c.row).arg(int(c.modifiers)).toStdString());
        clickLabel(c.row, c.modifiers);
        EXPECT_EQ(marked(), c.marked);
    }
    // Ctrl+C: the marked rows as lines of tab-separated fields; the PIN never.
    focusTable();
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    const QString yes = s3BoolText(true);
    const QString no = s3BoolText(false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Mutter\t20\t%1\tSued\t\nScheibe\t30\t%2\tHafen\t\n").arg(yes, no));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral("0815")));

    // Ctrl+V enters the text into the current cell, its lines joined by ";",
    // and drops the sort keys that no longer hold.
    table->merkSort(Article, false);
    table->setCurrentCell(0, Article);
    QGuiApplication::clipboard()->setText(QStringLiteral("Nagel\n40"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(0, Article), s3String("Nagel;40"));
    int col1, col2, col3;
    bool asc1, asc2, asc3;
    table->sortKeys(col1, asc1, col2, asc2, col3, asc3);
    EXPECT_EQ(col1, -1);
    // Copying a PIN cell gives nothing away, cutting it leaves it whole.
    table->unmarkAllRows();
    table->setCurrentCell(1, Pin);
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_NE(QGuiApplication::clipboard()->text(), QStringLiteral("0815"));
    EXPECT_EQ(text(1, Pin), s3String("0815"));
}

TEST_P(TableKeys, TheEditMenuWorksOnTheClickedCurrentCellAndUndoBringsTheOldTextBack)
{
    QTest::mouseClick(cellArea(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, Article));
    QApplication::processEvents();
    ASSERT_EQ(current().row(), 1);
    // Undo has nothing to undo yet, redo never; the others are there.
    const struct
    {
        int op;
        bool enabled;
    } before[] = {{s3EditCut, true}, {s3EditCopy, true}, {s3EditPaste, true}, {s3EditDelete, true}, {s3EditSelectAll, true}, {s3EditUndo, false}, {s3EditRedo, false}};
    for (const auto& c : before) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(table->isEditOperationEnabled(c.op), c.enabled);
    }
    table->performEditOperation(s3EditDelete);
    EXPECT_EQ(text(1, Article), s3String());
    ASSERT_TRUE(table->isEditOperationEnabled(s3EditUndo));
    table->performEditOperation(s3EditUndo);
    EXPECT_EQ(text(1, Article), s3String("Mutter"));
    // A protected cell is copied, never changed.
    table->setCellReadOnly(s3TableCell(table, 1, Article), true);
    EXPECT_TRUE(table->isEditOperationEnabled(s3EditCopy));
    EXPECT_FALSE(table->isEditOperationEnabled(s3EditCut));
    EXPECT_FALSE(table->isEditOperationEnabled(s3EditDelete));
}

TEST_P(TableKeys, ACheckBoxCellTogglesByClickOrSpaceAndTheWindowHearsIt)
{
    table->setCurrentCell(0, Delivered);
    QApplication::processEvents();
    const QPoint centre = cellCentre(0, Delivered);
    QTest::mouseClick(cellArea(), Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
    EXPECT_EQ(text(0, Delivered), s3BoolText(true));
    key(Qt::Key_Space);
    EXPECT_EQ(text(0, Delivered), s3BoolText(false));
    EXPECT_EQ(screen->events.filter(QStringLiteral("Checked")).size(), 2) << screen->events.join(QLatin1Char(' ')).toStdString();
    // A click on a cell that was not current only makes it current.
    QTest::mouseClick(cellArea(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, Delivered));
    QApplication::processEvents();
    EXPECT_EQ(current().row(), 1);
    EXPECT_EQ(text(1, Delivered), s3BoolText(true));
}

INSTANTIATE_TEST_SUITE_P(BothLooks, TableKeys, ::testing::Values(Look::Qt, Look::Native), tableLookName);

} // namespace
