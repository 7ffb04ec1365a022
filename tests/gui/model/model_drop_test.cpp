// Drops on a screen: what the base event model lets be dropped where (by drag
// action, drop phase, target cell or field) with the status-line message of
// each answer, a cell dragged from a table onto an entry field and onto
// another cell by a scripted drag in both looks, a screen that takes a drop
// itself, and the row marks the model passes to its tables.
#include "frame_support.h"
#include "../../support/scripteddrag.h"
#include "../../support/testsupport.h"

#include "event/s3inputhandleredittext.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "frame/s3statuslineinterface.h"
#include "widget/table/s3inputhandlertable.h"
#include "table_support.h"
#include "widget/table/s3table.h"

#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Four columns of 20 pixels, rows of 10: text, check box, file name, and a
// text column whose row 1 is read-only; three rows.
struct GridTable : GridLook
{
    // The columns count from 0: 0 text, 1 check box, 2 file name, 3 text. The drop tests address
    // cells by these numbers and by pixel, so a new column or width shifts their expectations.
    explicit GridTable(s3IWidget* parent, bool editable = true) : GridLook(parent, editable)
    {
        addColumns({s3CellEditText, s3CellCheckBox, s3CellFileName, s3CellEditText});
        setRowCount(3, false);
        // Only this one cell is locked; column 3 stays editable in rows 0 and 2, so a refusal here
        // comes from the cell and not from its column.
        setCellReadOnly(s3TableCell(this, 1, 3), true);
        // With no label column, x 0 to 19 is column 0. The drop points below count on that.
        showLabelColumn(false, false);
    }
    using GridLook::text;
    // Reads by position. The using line above keeps the inherited overloads visible, which this
    // one would otherwise hide.
    s3String text(int row, int column) { return cellText(s3TableCell(this, row, column)); }
};

// Stands in for the status line and keeps the history of item 9, where the drop hints arrive. The
// other setters do nothing.
class StatusRecorder : public s3StatusLineInterface
{
public:
    void setStatusText(int item, const s3String& text) override
    {
        // Empty texts are recorded too: a test sees that a hint was cleared by finding the last
        // entry empty.
        if (item == 9)
            hints << text;
    }
    void setStatusPixmap(int, const s3Pixmap&) override {}
    void setStatusLineColors(const QColor&, const QColor&) override {}
    void setStatusItemColors(int, const QColor&, const QColor&) override {}
    QObject* statusLineObject() override { return &object; }
    QObject object;
    QStringList hints;
};

// A screen that takes dragged objects itself, as the selection screens do.
class ObjectScreen : public RecordingModel
{
public:
    // Returning true tells the caller that the screen has dealt with the drop, so the target keeps
    // its value. All else goes on to the base, whose answer is passed through.
    bool dropContent(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content) override
    {
        if (!takeObjects || content.dragAction() != s3Literal("DRAG_OBJECT"))
            return RecordingModel::dropContent(target, cell, content);
        taken << QStringLiteral("%1 %2").arg(target ? target->m_name : s3String("-"), content.text());
        return true;
    }
    // Off at first, so that the same screen shows the base's behaviour until a test switches it
    // on.
    bool takeObjects = false;
    // One entry per object taken, as target name and text, for example "Ziel Kunde 4711"; a drop
    // without a target is entered with "-".
    QStringList taken;
};

// The content as a drop delivers it: through the MIME data, record included.
s3DragContent delivered(const char* action, const char* text, const char* fileName, const s3TableCell& source,
                        int phase)
{
    s3DragContent content(s3String(action), Qt::CopyAction, s3String(QString::fromUtf8(text)), s3String());
    // A cell without a table stands for a drag that has no source cell, so no source is set.
    if (source.m_table)
        content.setSource(source);
    QMimeData mime;
    content.toMimeData(&mime);
    s3DragContent read(&mime);
    // File name and phase are set on the content read back, so they do not pass through the MIME
    // data; action, text and source do.
    read.setFileName(s3String(QString::fromUtf8(fileName)));
    read.setDropPhase(phase);
    return read;
}

// Holds the message dictionary for its own lifetime. A failed load shows only in the loaded flag,
// so a test must check that before it compares messages.
struct DictionaryLoaded
{
    DictionaryLoaded()
    {
        s3String error;
        loaded = loadBuiltDictionary(&error);
    }
    ~DictionaryLoaded() { s3UnloadMessageDictionary(); }
    bool loaded = false;
};

} // namespace

// Asks canDrop directly, without a real drag, once for each row of a table of cases. The calls
// that follow it check dropContent and the row marks on the same screen.
TEST(ModelDrop, TheBaseAnswersByActionPhaseAndTargetWithItsMessage)
{
    DictionaryLoaded dictionary;
    ASSERT_TRUE(dictionary.loaded);
    auto* screen = new ObjectScreen;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, screen);
    auto* table = new GridTable(frame);
    auto* other = new GridTable(frame);
    new s3InputHandlerTable(table);
    new s3InputHandlerTable(other);
    FormWidgets form;
    s3IWidget* field = form.field(Look::Qt, frame, "Feld", QRect(10, 200, 100, 24));
    // Points into the form's own list, so the form must outlive its use. The two copies below
    // differ from it in one member each, which pins their different answers to that member.
    s3ChildInfo* fieldInfo = &form.infos.back();
    s3ChildInfo fileField = *fieldInfo;
    // With this flag the same drop is answered by message 8841 and the file path, where the plain
    // field gives 8840 and the text.
    fileField.m_s3Item.m_flags = 0x10;
    s3ChildInfo windowChild = *fieldInfo;
    // Names the frame itself as the child's window; such a child is refused without a message.
    windowChild.m_win = frame;
    // 60 characters, more than the 50 to which the expected message shortens the text.
    const s3String longText(QString(60, QLatin1Char('x')));

    const s3TableCell source(table, 0, 0);
    const s3TableCell none;
    struct Case
    {
        const char* what;
        const char* action;
        // An empty text stops a cell drag, but the column drags pass with one, since they move a
        // column and carry no text.
        const char* text;
        const char* fileName;
        // Phases 2, 3 and 4 can be accepted; the rows with 1 and 5 are otherwise like good drops
        // and fail on the phase alone.
        int phase;
        // Column drags aim at row -2, so only the column counts. From source column 0, target 3 is
        // a move, target 1 would leave the column where it is and is refused, and -2 names no
        // column.
        s3TableCell target; // no table: the child below
        const s3ChildInfo* child;
        // A pointer to the source or to the empty cell; it is dereferenced for every row and so
        // must not be null.
        const s3TableCell* from;
        bool result;
        // Left empty where the model has to answer without a hint, which happens with accepted
        // drops as well as refused ones.
        s3String message;
    } cases[] = {
        {"phase 1 is no drop", "DRAG_CELL", "a", "", 1, s3TableCell(table, 1, 0), nullptr, &source, false, {}},
        {"nor is phase 5", "DRAG_CELL", "a", "", 5, s3TableCell(table, 1, 0), nullptr, &source, false, {}},
        {"an empty text never drops, file or not", "DRAG_CELL", "", "/tmp/a.txt", 3, s3TableCell(table, 1, 2), nullptr, &source, false, {}},
        {"onto itself", "DRAG_CELL", "a", "", 3, s3TableCell(table, 0, 0), nullptr, &source, false, {}},
        {"onto the neighbour cell", "DRAG_CELL", "a", "", 3, s3TableCell(table, 1, 0), nullptr, &source, true,
         s3GetMessageText(5174).arg(QStringLiteral("a"))},
        {"a long text shows shortened", "DRAG_OBJECT", "", "", 4, s3TableCell(other, 2, 0), nullptr, &none, true,
         s3GetMessageText(5174).arg(longText.elided(50))},
        {"a file name cell takes the file", "DRAG_CELL", "a", "/tmp/a.txt", 3, s3TableCell(table, 1, 2), nullptr, &source,
         true, s3GetMessageText(8841).arg(QStringLiteral("/tmp/a.txt"))},
        {"a read-only cell", "DRAG_CELL", "a", "", 3, s3TableCell(table, 1, 3), nullptr, &source, false,
         s3GetMessageText(5175)},
        {"a column without input", "DRAG_CELL", "a", "", 3, s3TableCell(table, 1, 1), nullptr, &source, false,
         s3GetMessageText(5176)},
        {"entering an editable table", "DRAG_CELL", "a", "", 2, s3TableCell(table, -2, -2), nullptr, &source, true, {}},
        {"a field", "DRAG_CELL", "a", "/tmp/a.txt", 3, none, fieldInfo, &source, true,
         s3GetMessageText(8840).arg(QStringLiteral("a"))},
        {"a file-name field", "DRAG_CELL", "a", "/tmp/a.txt", 3, none, &fileField, &source, true,
         s3GetMessageText(8841).arg(QStringLiteral("/tmp/a.txt"))},
        {"a window is no field", "DRAG_CELL", "a", "", 3, none, &windowChild, &source, false, {}},
        {"nor is nothing", "DRAG_OBJECT", "a", "", 3, none, nullptr, &none, false, {}},
        {"a column onto its own table", "DRAG_COLUMN", "", "", 3, s3TableCell(table, -2, 3), nullptr, &source, true,
         s3GetMessageText(8842)},
        {"... ending nowhere", "DRAG_COLUMN", "", "", 3, s3TableCell(table, -2, -2), nullptr, &source, true,
         s3GetMessageText(8843)},
        {"... onto its own place", "DRAG_COLUMN", "", "", 3, s3TableCell(table, -2, 1), nullptr, &source, false,
         s3GetMessageText(7794)},
        {"a column from another table", "DRAG_COLUMN", "", "", 3, s3TableCell(other, -2, 1), nullptr, &source, false, {}},
        {"lines are the screens' own", "DRAG_LINES", "a", "", 3, s3TableCell(table, 1, 0), nullptr, &source, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case is recognised by the start of its description, so rewording that row would send
        // its empty text instead of the 60 characters.
        const bool isLong = QByteArray(c.what).startsWith("a long");
        // The temporary byte array lives until the end of this statement, long enough for the
        // content to take its text over.
        s3DragContent content = delivered(c.action, isLong ? longText.toUtf8().constData() : c.text, c.fileName, *c.from, c.phase);
        s3String message;
        // A target without a table becomes a null cell, which leaves the child to decide.
        const bool result = screen->canDrop(c.child, c.target.m_table ? &c.target : nullptr, content, message);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(message, c.message);
    }
    // The same entering phase 2 that an editable table accepts above.
    auto* locked = new GridTable(frame, false);
    const s3TableCell lockedCell(locked, 0, 0);
    s3String message;
    EXPECT_FALSE(screen->canDrop(nullptr, &lockedCell, delivered("DRAG_CELL", "a", "", none, 2), message))
        << "a table that is not editable takes no cell";

    const s3TableCell cell(table, 1, 0);
    // takeObjects is still off, so both calls reach the base. It reports dragged lines as dealt
    // with, though canDrop refuses them, and leaves an object to the target.
    EXPECT_TRUE(screen->dropContent(fieldInfo, &cell, delivered("DRAG_LINES", "a", "", none, 4)));
    EXPECT_FALSE(screen->dropContent(fieldInfo, &cell, delivered("DRAG_OBJECT", "a", "", none, 4)));

    // Drops what building the table logged, so that the list below holds the mark calls alone.
    table->log.clear();
    screen->markRows(table, 1, 2, true, false);
    // The last argument clears old marks first: this call logs "unmark all" and then "marks 0-1
    // 0", while the call above logs its marks only.
    screen->markRows(table, 0, 1, false, true);
    screen->markRows(table, 0, 5, true, false); // past the rows: refused
    screen->clearRowMarks(table);
    // A null table is ignored by both calls and leaves no entry.
    screen->markRows(nullptr, 0, 1, true, true);
    screen->clearRowMarks(nullptr);
    EXPECT_EQ(table->log, QStringList({"marks 1-2 1", "unmark all", "marks 0-1 0", "unmark all"}));
    (void)field;
    delete frame;
}

// Builds one screen per look with an entry field "Ziel" and a table "Tabelle", both accepting
// drops, and drags from the table's cell 0,0.
class DropOnScreen : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dictionary.loaded);
        screen = new ObjectScreen;
        frame = makeBoundFrame(GetParam(), screen);
        frame->setStatusLine(&status);
        // The scripted drag aims at points in shown widgets, so the window has to be on the screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        const bool native = GetParam() == Look::Native;
        // The cast gives both branches one pointer type; the two edit classes are otherwise
        // unrelated types to the conditional operator.
        s3EditInterface* edit = native
                                    ? static_cast<s3EditInterface*>(new s3LineEditWin(frame, QRect(10, 150, 150, 24), s3EditFieldSpec()))
                                    : new s3LineEdit(frame, QRect(10, 150, 150, 24), s3EditFieldSpec());
        // The name given here is the one that later appears in the screen's events and in its
        // taken list.
        edit->setChildInfo(*form.info(screen, "Ziel"));
        field = edit->widget();
        field->show();
        s3GetInputHandler(field)->enableDrop();
        table = new GridTable(frame);
        // Four columns and three rows fill 80 by 30 pixels, which leaves a strip below the rows
        // for a drop that hits no cell.
        table->setGeometry(QRect(10, 10, 100, 40));
        if (native)
            table->create();
        table->show();
        table->setChildInfo(*form.info(screen, "Tabelle"));
        new s3InputHandlerTable(table);
        s3GetInputHandler(table)->enableDrop();
        // Gives the field an accepted starting value; the events this causes are cleared below, so
        // later ones stem from a drop.
        field->setText(s3String("alt"));
        s3WidgetAcceptValue(field);
        screen->events.clear();
    }
    void TearDown() override
    {
        // Detached before the frame goes, so that nothing it does while ending reaches the
        // recorder.
        frame->setStatusLine(nullptr);
        delete frame;
    }
    // A person drags a cell of the table over the target to a point and lets go.
    Qt::DropAction drag(const char* action, const char* text, QWidget* target, const QPoint& at)
    {
        s3DragContent content(s3String(action), Qt::CopyAction, s3String(text), s3String());
        // The source is cell 0,0 whatever text is dragged, so a drop at point 5,5 lands on its own
        // source.
        content.setSource(s3TableCell(table, 0, 0));
        Qt::DropAction result = Qt::IgnoreAction;
        // The script only runs inside startDrag, so it must be in place before that call. It may
        // capture locals by reference because the drag ends before this method returns.
        ScriptedDrag scripted([&](ScriptedDrag& d) {
            d.moveTo(target, at);
            // Read between move and drop, because the hint is gone once the drag has ended.
            hintDuringDrag = status.hints.isEmpty() ? QString() : status.hints.last();
            result = d.drop();
            return result;
        });
        s3GetInputHandler(table)->startDrag(&content);
        return result;
    }

    // Declared first and so destroyed last: the messages stay loaded while the other members end.
    DictionaryLoaded dictionary;
    ObjectScreen* screen = nullptr;
    s3DocWindow* frame = nullptr;
    StatusRecorder status;
    FormWidgets form;
    s3IWidget* field = nullptr;
    GridTable* table = nullptr;
    QString hintDuringDrag;
};

// The steps build on one another: "Regal 7" from the first drop is the value that each later drop
// must leave alone.
TEST_P(DropOnScreen, ACellDraggedOntoAFieldReplacesItsValueUnlessTheScreenTakesIt)
{
    QWidget* target = shownWidget(field);
    EXPECT_EQ(drag("DRAG_CELL", "Regal 7", target, QPoint(20, 10)), Qt::CopyAction);
    EXPECT_EQ(hintDuringDrag, s3GetMessageText(8840).arg(QStringLiteral("Regal 7")));
    EXPECT_EQ(field->text(), s3String("Regal 7"));
    EXPECT_TRUE(screen->events.contains(QStringLiteral("ChangedHasFocus:Ziel"))) << screen->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(status.hints.last().isEmpty()) << "the hint goes when the drag ends";

    screen->takeObjects = true;
    screen->events.clear();
    drag("DRAG_OBJECT", "Kunde 4711", target, QPoint(20, 10));
    EXPECT_EQ(screen->taken, QStringList({"Ziel Kunde 4711"}));
    EXPECT_EQ(field->text(), s3String("Regal 7")) << "the screen took the object; the field stays";

    // Dragged lines are a screen's own business: the base refuses them here.
    EXPECT_EQ(drag("DRAG_LINES", "Zeile", target, QPoint(20, 10)), Qt::IgnoreAction);
    EXPECT_EQ(field->text(), s3String("Regal 7"));

    // While the window waits for the server nothing drops, and the status line says why.
    frame->stopEvents();
    // Even a cell drag that worked before is refused while events are stopped.
    EXPECT_EQ(drag("DRAG_CELL", "spaet", target, QPoint(20, 10)), Qt::IgnoreAction);
    EXPECT_EQ(hintDuringDrag, s3GetMessageText(5173));
    frame->startEvents(true);
    EXPECT_EQ(field->text(), s3String("Regal 7"));
}

// The cases share one table and are not reset, so the "x" of the first stays in every later
// expectation; a refused "y" must not show up anywhere.
TEST_P(DropOnScreen, ACellDroppedOnAnotherCellIsTheTablesUnlessTheCellRefuses)
{
    QWidget* target = shownWidget(table);
    struct Case
    {
        const char* what;
        // Column is x / 20 and row is y / 10: 65,15 is row 1, column 3, the locked cell; 25,25 is
        // row 2, column 1; 5,35 would be row 3, which does not exist.
        QPoint at;
        const char* text;
        Qt::DropAction result;
        // The six texts in the order in which the lambda below collects them, so the first entry
        // is cell 1,0.
        QStringList log;
    } cases[] = {
        {"the next row", QPoint(5, 15), "x", Qt::CopyAction, {"x", "", "", "", "", ""}},
        {"the cell it came from", QPoint(5, 5), "y", Qt::IgnoreAction, {"x", "", "", "", "", ""}},
        {"a read-only cell", QPoint(65, 15), "y", Qt::IgnoreAction, {"x", "", "", "", "", ""}},
        {"a check-box column", QPoint(25, 25), "y", Qt::IgnoreAction, {"x", "", "", "", "", ""}},
        {"below the rows", QPoint(5, 35), "y", Qt::IgnoreAction, {"x", "", "", "", "", ""}},
    };
    // The texts of rows 1 and 2 in the text columns 0 and 3, and what was
    // dropped elsewhere.
    const auto texts = [this] {
        return QStringList{table->text(1, 0), table->text(1, 3), table->text(2, 0), table->text(2, 3),
                           table->text(0, 0), table->text(2, 1)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drag("DRAG_CELL", c.text, target, c.at), c.result);
        EXPECT_EQ(texts(), c.log);
    }
    screen->takeObjects = true;
    // Point 5,25 is cell 2,0, which is editable, so it stays empty only because the screen
    // answered first.
    drag("DRAG_OBJECT", "Kunde", target, QPoint(5, 25));
    EXPECT_EQ(screen->taken, QStringList({"Tabelle Kunde"}));
    EXPECT_TRUE(table->text(2, 0).isEmpty()) << "the screen took it";
}

INSTANTIATE_TEST_SUITE_P(BothLooks, DropOnScreen, ::testing::Values(Look::Qt, Look::Native), lookParamName);
