// The child registry of an event model: order and identity, lookups with
// their filters, values and read-only states under the row sub-screen rule,
// table rows, zoom windows and the deferred status message.
#include "frame_support.h"

#include "frame/s3docwindow.h"
#include "frame/s3statuslineinterface.h"
#include "model/s3eventmodel.h"
#include "widget/s3windowfunctions.h"
#include "widget/list/s3listbox.h"
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"
#include "table_support.h"
#include "widget/table/s3table.h"

#include <core/s3assert.h>
#include <core/s3testflagset.h>

#include <testsupport.h>

#include <QRegularExpression>

#include <deque>
#include <vector>

#include <gtest/gtest.h>

namespace {
// A pane that notes what the model sends it instead of showing it: each text and each read-only
// state is appended, so a test sees how often a child was reached as well as with what. The flag
// stashed is what lookups for visible children go by.
class Field : public s3Pane
{
public:
    explicit Field(s3IWidget* parent = nullptr) : s3Pane(parent) {}
    bool isStashed() const override { return stashed; }
    void setWidgetData(const s3WidgetDataItem& data) override { values << data.value(); }
    void setReadOnly(bool on) override { readOnly << on; }
    bool stashed = false;
    QStringList values;
    QList<bool> readOnly;
};

// A table of five text columns: inserts and removals are counted, cell
// values logged as "value@column".
struct RowTable : GridLook
{
    // Columns count from 0, so the tests below can write to 3 and 4.
    RowTable() : GridLook(nullptr)
    {
        addColumns({s3CellEditText, s3CellEditText, s3CellEditText, s3CellEditText, s3CellEditText});
    }
    // Cell values share the log, as in "v@3"; the pattern keeps only the lines of added rows, such
    // as "append 4" or "insert 6".
    QStringList inserts() const { return log.filter(QRegularExpression(QStringLiteral("^(insert|append) "))); }
};

// Hands the model a table directly, without a window. In the tests the table is declared after the
// model and so is destroyed first; they set the pointer back to null at their end so that the
// model never holds a dead table.
class TableModel : public s3EventModel
{
public:
    void setTable(s3Table* table) { m_table.m_widget = table; }
};

// A record with just name, widget and column set; everything else keeps its default, so two such
// records differ only in what a test changes. The column -1 stands for no column.
s3ChildInfo named(const char* name, s3IWidget* widget, int column = -1)
{
    s3ChildInfo child;
    child.m_name = s3String(QString::fromLatin1(name));
    child.m_win = widget;
    child.m_columnIndex = column;
    return child;
}

// A record known by its item and not by a name. With a null widget it serves only to build a
// search key, of which the callers take m_s3Item.
s3ChildInfo itemChild(int id, const char* type, bool tableItem, s3IWidget* widget)
{
    s3ChildInfo child;
    child.m_s3Item.m_s3ID = id;
    child.m_s3Item.m_s3Type = s3String(QString::fromLatin1(type));
    child.m_s3Item.m_isTableItem = tableItem;
    child.m_win = widget;
    return child;
}

// The children under a name, in the registry's order, as "w<widget>c<column>".
QStringList namesOrder(s3EventModel& model, const char* name, const std::vector<Field*>& widgets)
{
    QStringList order;
    s3EventModel::NameRange range;
    // No child under the name gives an empty list, not a failure.
    if (!model.getS3NameChildIterPair(s3ChildNameKey{s3String(QString::fromLatin1(name)), false}, range))
        return order;
    for (auto it = range.first; it != range.second; ++it) {
        // A widget that is not in the list gets the list's length as its index: with three widgets
        // the neighbour of the test below shows as "w3".
        const int index = int(std::find(widgets.begin(), widgets.end(), it->second.m_win) - widgets.begin());
        order << QStringLiteral("w%1c%2").arg(index).arg(it->second.m_columnIndex);
    }
    return order;
}
} // namespace

// Each case plays a list of registrations and removals under one name and then reads the name's
// range. A removal takes out only the child whose identity matches in full, so a different column
// or menu id leaves the others standing.
TEST(s3EventModelChildren, EqualKeysKeepRegistrationOrderAndIdentityIsFiveFields)
{
    struct Op
    {
        bool add;
        int widget;
        int column;
        int itemId;
    };
    struct Case
    {
        const char* what;
        std::vector<Op> ops;
        QStringList expected;
    };
    // In the second case widget 0 is removed and registered again: it does not get its old place
    // back but goes behind widget 1, giving w1, w0.
    const std::vector<Case> cases = {
        {"equal names in registration order", {{true, 0, -1, -1}, {true, 1, -1, -1}, {true, 2, -1, -1}}, {"w0c-1", "w1c-1", "w2c-1"}},
        {"registered again comes after the others",
         {{true, 0, -1, -1}, {true, 1, -1, -1}, {false, 0, -1, -1}, {true, 0, -1, -1}},
         {"w1c-1", "w0c-1"}},
        {"another column of one widget is another child",
         {{true, 0, 1, -1}, {true, 0, 2, -1}, {false, 0, 1, -1}},
         {"w0c2"}},
        {"another menu id is another child", {{true, 0, -1, -1}, {false, 0, -1, 7}}, {"w0c-1"}},
        {"removing an unknown child leaves the rest", {{true, 1, -1, -1}, {false, 2, -1, -1}}, {"w1c-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3EventModel model;
        std::vector<Field*> widgets = {new Field, new Field, new Field};
        // Names sorting right before and after: a name's range never reaches them.
        Field neighbour;
        // Both names hold the same widget, so a range that ran too far in either direction would
        // show an extra "w3c-1" in the list of "kunde".
        for (const char* name : {"kund", "kundea"})
            model.registerChildInfo(named(name, &neighbour), s3Literal("s3IWidget"));
        for (const Op& op : c.ops) {
            s3ChildInfo child = named("kunde", widgets[op.widget], op.column);
            child.m_itemId = op.itemId;
            // Registering and removing pass different values here; if the function counted as part
            // of the identity, no removal would find its child.
            child.m_function = op.add ? 1 : 2; // not part of the identity
            if (op.add)
                model.registerChildInfo(child, s3Literal("s3IWidget"));
            else
                model.unregisterChildInfo(child, s3Literal("s3IWidget"));
        }
        EXPECT_EQ(namesOrder(model, "kunde", widgets), c.expected);
        // The removals under "kunde" must not have touched the neighbour either.
        EXPECT_EQ(namesOrder(model, "kundea", widgets), QStringList{"w3c-1"});
        // The widgets were never registered by their own records.
        for (Field* field : widgets)
            delete field;
    }
}

// Four children share one name and one item, so only registration order and the filters decide
// which one is found. The second half counts the children that a partly filled item key covers.
TEST(s3EventModelChildren, LookupsSkipWhatTheCallerAsksAndItemsSpanTypesAndIds)
{
    auto* model = new s3EventModel;
    s3DocWindow* frameA = makeBoundFrame(Look::Qt, model);
    // A second window of the same model; the child in it is registered first and wins as long as
    // no window is asked for.
    auto* frameB = new s3DocWindow(model, s3DocWindow::ZoomWindow);
    // Each child stands under the name "feld" in this order.
    auto* other = new Field(frameB);
    auto* hidden = new Field(frameA);
    hidden->stashed = true;
    auto* flagged = new Field(frameA);
    auto* plain = new Field(frameA);
    for (Field* field : {other, hidden, flagged, plain}) {
        s3ChildInfo child = named("feld", field);
        child.m_s3Item.m_s3ID = 17;
        child.m_s3Item.m_s3Type = s3Literal("T");
        // Just one of the four carries a flag, for the lookup that skips flagged children.
        child.m_s3Item.m_flags = field == flagged ? 1u : 0u;
        model->registerChildInfo(child, s3Literal("s3IWidget"));
    }
    struct Case
    {
        const char* what;
        s3DocWindow* frame;
        bool skipHidden;
        bool skipFlagged;
        Field* expected;
    };
    // Each case adds one filter and so loses one more candidate: the window drops other,
    // visibility drops hidden, the flag drops flagged, and plain is left.
    const Case cases[] = {
        {"no filter: the first registered", nullptr, false, false, other},
        {"in the screen's window", frameA, false, false, hidden},
        {"visible only", frameA, true, false, flagged},
        {"visible and unflagged", frameA, true, true, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3ChildInfo* found = nullptr;
        ASSERT_TRUE(model->findChild(s3ChildNameKey{s3Literal("feld"), false}, found, c.frame, true, c.skipHidden,
                                     c.skipFlagged));
        EXPECT_EQ(found->m_win, c.expected);
        // The key has id 17 and no type, yet finds the children of type "T"; the same filters must
        // lead to the same child as the search by name.
        ASSERT_TRUE(model->findChildById(itemChild(17, "", false, nullptr).m_s3Item, found, c.frame, true,
                                         c.skipHidden, c.skipFlagged));
        EXPECT_EQ(found->m_win, c.expected);
    }
    s3ChildInfo* found = nullptr;
    // Neither a key with its flag set nor one with an empty name matches a child registered above,
    // and a failed search leaves the caller with a null pointer.
    EXPECT_FALSE(model->findChild(s3ChildNameKey{s3Literal("feld"), true}, found));
    EXPECT_FALSE(model->findChild(s3ChildNameKey{s3String(), false}, found));
    EXPECT_EQ(found, nullptr);

    // Spans: an empty type covers every type of the id, id -1 every id of
    // the table-item flag.
    auto* spanned = new Field(frameA);
    // One widget stands under three items at once, so the counts below are of records and not of
    // widgets.
    model->registerChildInfo(itemChild(17, "U", false, spanned), s3Literal("s3IWidget"));
    model->registerChildInfo(itemChild(18, "A", false, spanned), s3Literal("s3IWidget"));
    model->registerChildInfo(itemChild(17, "A", true, spanned), s3Literal("s3IWidget"));
    struct Span
    {
        int id;
        const char* type;
        bool tableItem;
        int count;
    };
    // Id 17 without a type covers the four "T" and the "U", five in all. Id -1 adds the "A" of id
    // 18, which makes six. The "A" registered as a table item is counted only when the key asks
    // for table items.
    for (const Span& s : {Span{17, "", false, 5}, Span{17, "U", false, 1}, Span{-1, "", false, 6},
                          Span{-1, "", true, 1}, Span{19, "", false, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 '%2' %3").arg(s.id).arg(s.type).arg(s.tableItem).toStdString());
        s3EventModel::ItemRange range;
        EXPECT_EQ(model->getS3ItemChildIterPair(itemChild(s.id, s.type, s.tableItem, nullptr).m_s3Item, range),
                  s.count > 0);
        // The distance is also taken when nothing was found, so the range must be a valid empty
        // one even then.
        EXPECT_EQ(int(std::distance(range.first, range.second)), s.count);
    }
    delete frameB;
    delete frameA; // the last frame takes the model along
}

// A model may end before its window (a parent model that finishes, a test's
// own model): the window's widgets let go of it and later leave without
// reaching the freed model.
TEST(s3EventModelChildren, WidgetsOfAWindowLetGoOfAModelThatEndsFirst)
{
    // Here the model is deleted by hand before its window, the reverse of the usual order, in
    // which the last window takes the model along.
    auto* model = new s3EventModel;
    auto* window = new s3DocWindow(model);
    auto* pane = new s3Pane(window);
    auto* list = new s3ListBox(window, QRect(0, 0, 100, 60), false, false, false);
    s3ChildInfo info = named("pane", pane);
    info.m_eventModel = model;
    // Setting the record with its model is enough to register the pane: no call to
    // registerChildInfo is made, and the lookup below finds it by name.
    pane->setChildInfo(info);
    s3ChildInfo listInfo = named("list", list);
    listInfo.m_eventModel = model;
    list->setChildInfo(listInfo);
    s3EventModel::NameRange range;
    ASSERT_TRUE(model->getS3NameChildIterPair(s3ChildNameKey{s3String(QStringLiteral("pane")), false}, range));
    ASSERT_TRUE(pane->childInfo()->m_eventModel == model);

    delete model;
    // Three pointers to the model have to be cleared by its end: the window's own and the one in
    // the record of each widget, for the pane and for the list box alike.
    EXPECT_EQ(window->eventModel(), nullptr);
    EXPECT_TRUE(pane->childInfo()->m_eventModel == nullptr);
    EXPECT_TRUE(list->childInfo().m_eventModel == nullptr);
    delete window; // its panes leave; a read of the freed model stops the sanitizer build here
}

// One text goes to every child of item 40, with different rows. Row -1 means the header fields, a
// row equal to the goto row means the fields of the sub-screen, and any other row reaches neither;
// the table column takes the text in each case.
TEST(s3EventModelChildren, ValuesAndReadOnlyStatesFollowTheRowSubScreen)
{
    TableModel model;
    RowTable table;
    table.setRowCount(5, false);
    model.setTable(&table);
    // Row 2 is the one the sub-screen shows, which makes the second case below the match and the
    // third, with row 3, the miss.
    model.setGotoRowIndex(2);
    Field header;
    Field rowField;
    model.registerChildInfo(itemChild(40, "H", false, &header), s3Literal("s3IWidget"));
    model.registerChildInfo(itemChild(40, "R", true, &rowField), s3Literal("s3IWidget"));
    s3ChildInfo column = itemChild(40, "C", false, nullptr);
    // The column is given by its number beside the record, which has no widget of its own: its
    // texts end up in the table's cells.
    model.registerColumnChild(3, column);
    struct Case
    {
        const char* what;
        int row;
        QStringList header, rowField, cells;
    };
    const Case cases[] = {
        {"no row: only what is no table item, and the column", -1, {"v"}, {}, {"v@3"}},
        {"the sub-screen's row", 2, {}, {"v"}, {"v@3"}},
        {"another row", 3, {}, {}, {"v@3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All logs are emptied in each pass, or the entries of the case before would count again.
        header.values.clear();
        rowField.values.clear();
        table.log.clear();
        const s3WidgetDataItem data(s3Literal("v"), s3String(), QColor(), QColor(), false, c.row);
        // The text is sent once for plain items and once for table items. The log holds a single
        // "v@3" afterwards, so only one of the two calls may write to the column.
        model.setChildText(itemChild(40, "", false, nullptr).m_s3Item, data);
        model.setChildText(itemChild(40, "", true, nullptr).m_s3Item, data);
        EXPECT_EQ(header.values, c.header);
        EXPECT_EQ(rowField.values, c.rowField);
        EXPECT_EQ(table.log, c.cells);
        header.readOnly.clear();
        rowField.readOnly.clear();
        // Read-only states follow the same rule as the texts, so the expected number of calls is
        // the number of values expected above: one or none.
        model.setItemReadOnly(itemChild(40, "H", false, nullptr).m_s3Item, true, c.row);
        model.setItemReadOnly(itemChild(40, "R", true, nullptr).m_s3Item, true, c.row);
        EXPECT_EQ(header.readOnly.size(), c.header.size());
        EXPECT_EQ(rowField.readOnly.size(), c.rowField.size());
    }
    // Item id 0 with a row writes into the table, not into a child.
    table.log.clear();
    s3WidgetDataItem cell(s3Literal("z"), s3String(), QColor(), QColor(), false, 1);
    cell.setColumn(4);
    model.setChildText(itemChild(0, "", false, nullptr).m_s3Item, cell);
    EXPECT_EQ(table.log, QStringList{"z@4"});
    // The row shown never passes the table's end.
    table.setRowCount(2, false);
    // The goto row was 2 and the table now ends at row 1, so the last row is given instead.
    EXPECT_EQ(model.gotoRowIndex(), 1);
    model.setChildReadOnly(s3Item(), s3ChildNameKey(), true, -1); // nothing to do
    // Column and menu id belong to a child's identity. The number 3 was passed beside the record
    // at registration, so the copy used for the removal has to carry it; with another column or id
    // the child would stay registered and the search below would find it.
    model.unregisterColumnChild([&] {
        s3ChildInfo c = column;
        c.m_columnIndex = 3;
        c.m_itemId = 0;
        return c;
    }());
    s3ChildInfo* found = nullptr;
    EXPECT_FALSE(model.findChild_column(3, found));
    model.setTable(nullptr);
}

TEST(s3EventModelChildren, RowsAreFilledUpAndRemovalsEndTheSubScreenOfARemovedRow)
{
    TableModel model;
    RowTable table;
    table.setRowCount(2, false);
    model.setTable(&table);
    // Row 5 of 2 brings rows 2 to 5 in one step; a row within the table is one insert there.
    EXPECT_TRUE(model.insertRow(&table, 5));
    EXPECT_EQ(table.inserts(), QStringList({"append 4"}));
    EXPECT_EQ(table.rowCount(), 6);
    // Six rows are there, so row 6 is the place right behind the last one: no gap to fill, hence a
    // plain insert.
    EXPECT_TRUE(model.insertRow(&table, 6));
    EXPECT_TRUE(model.insertRow(&table, 3));
    EXPECT_EQ(table.inserts(), QStringList({"append 4", "insert 6", "insert 3"}));
    EXPECT_EQ(table.rowCount(), 8);
    EXPECT_FALSE(model.insertRow(nullptr, 0));
    // A row far past the end is refused instead of filling millions of rows.
    EXPECT_FALSE(model.insertRow(&table, 10000000));
    EXPECT_EQ(table.rowCount(), 8);

    struct Case
    {
        int shown, row, count;
        bool stillActive;
    };
    // A count of -1 removes all rows from the given one to the end. Removing 4 and 5 leaves a
    // sub-screen of row 7 open but ends one of row 5; a sub-screen of row 3 lies before the
    // removed rows and stays even when all the rest goes.
    for (const Case& c : {Case{7, 4, -1, false}, Case{7, 4, 2, true}, Case{5, 4, 2, false}, Case{3, 4, -1, true}}) {
        SCOPED_TRACE(QStringLiteral("shown %1 remove %2+%3").arg(c.shown).arg(c.row).arg(c.count).toStdString());
        table.setRowCount(10, false);
        model.setGotoRowIndex(c.shown);
        // Switched on again in each pass, since a case may have ended the sub-screen.
        model.setGotoRowActive(true);
        model.removeRows(&table, c.row, c.count);
        EXPECT_EQ(model.gotoRowActive(), c.stillActive);
    }
    model.setTable(nullptr);
}

// Opening makes the zoom window the current one and turns the events of the screen's window off;
// closing reverses both and only hides the zoom window. It runs in both looks, as each has windows
// of its own kind.
TEST(s3EventModelChildren, ZoomWindowOpensModallyOverTheScreenAndClosesBack)
{
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(look == Look::Qt ? "Qt" : "native");
        auto* model = new s3EventModel;
        s3DocWindow* main = makeBoundFrame(look, model);
        main->setTitle(s3Literal("Auftrag 12"));
        auto* zoom = new s3DocWindow(model, s3DocWindow::ZoomWindow, 0, look == Look::Native);
        EXPECT_FALSE(model->closeAktFrame(true)) << "the screen's own window stays";
        s3String error;
        // No sub-frame 3 exists, so this must fail with a text. The same string goes on to the
        // next call, which has to leave it empty on success.
        EXPECT_FALSE(model->openSubFrame(3, error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(model->openZoomFrame(error));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(model->aktFrame(), zoom);
        EXPECT_TRUE(model->isAktFrameZoomWindow());
        EXPECT_FALSE(main->eventsOn());
        // The zoom window was given no title; it shows that of the screen it lies over.
        EXPECT_EQ(zoom->mainTitle(), s3Literal("Auftrag 12"));
        EXPECT_FALSE(zoom->isHidden());
        ASSERT_TRUE(model->closeAktFrame(true));
        EXPECT_EQ(model->aktFrame(), main);
        EXPECT_TRUE(main->eventsOn());
        EXPECT_TRUE(zoom->isHidden());
        EXPECT_EQ(model->frameCount(), 2) << "a closed zoom window stays registered";
        // The zoom window goes first: the last window to leave takes the model with it.
        delete zoom;
        delete main;
    }
}

TEST(s3EventModelChildren, ANewWindowMovesOffAnotherModelsWindowByOneCaption)
{
    auto* first = new s3EventModel;
    s3DocWindow* firstFrame = makeBoundFrame(Look::Qt, first, QRect(200, 150, 300, 200));
    first->registerWindowMenu(false);
    auto* second = new s3EventModel;
    s3DocWindow* secondFrame = makeBoundFrame(Look::Qt, second, QRect(600, 150, 300, 200));
    QRect saved;
    bool maximized = false;
    // The place is read back rather than assumed to be 200, 150, because the comparison is with
    // the window as it really stands.
    firstFrame->geometryToSave(saved, maximized);
    QRect rect = saved;
    // The rectangle is changed in place: asked for the very spot of the other model's window, it
    // comes back one caption height further right and down, with its size untouched.
    second->placeNewFrame(secondFrame, rect);
    const int step = s3GetCaptionHeight();
    EXPECT_EQ(rect.topLeft(), saved.topLeft() + QPoint(step, step));
    EXPECT_EQ(rect.size(), saved.size());
    // A free place stays.
    QRect free(saved.topLeft() + QPoint(3 * step, 5 * step), saved.size());
    QRect kept = free;
    second->placeNewFrame(secondFrame, kept);
    EXPECT_EQ(kept, free);
    delete secondFrame;
    delete firstFrame;
}

namespace {
// Stands in for the status line and keeps each text with its item number, as in "1:drei"; pixmaps
// and colours are dropped. The interface asks for an object, so a plain one is held as a member.
class StatusRecorder : public s3StatusLineInterface
{
public:
    void setStatusText(int item, const s3String& text) override { texts << QStringLiteral("%1:%2").arg(item).arg(text); }
    void setStatusPixmap(int, const s3Pixmap&) override {}
    void setStatusLineColors(const QColor&, const QColor&) override {}
    void setStatusItemColors(int, const QColor&, const QColor&) override {}
    QObject* statusLineObject() override { return &object; }
    QObject object;
    QStringList texts;
};
} // namespace

TEST(s3EventModelChildren, ServerStatusMessagesOfABurstShowOnceTheLatestWinning)
{
    auto* model = new s3EventModel;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, model);
    StatusRecorder line;
    frame->setStatusLine(&line);
    model->setStatusMessageDeferred(s3Literal("eins"));
    model->setStatusMessageDeferred(s3Literal("zwei"));
    model->setStatusMessageDeferred(s3Literal("drei"));
    // Nothing may be shown yet: a deferred message waits for the event loop, which first runs in
    // the wait below. By then "zwei" and "drei" have replaced what came before them, so one text
    // arrives instead of three.
    EXPECT_TRUE(line.texts.isEmpty());
    EXPECT_TRUE(waitFor([&] { return !line.texts.isEmpty(); }));
    EXPECT_EQ(line.texts, QStringList{"1:drei"});
    EXPECT_EQ(model->statusMessage(), s3Literal("drei"));
    // A passing text is not kept: an empty one brings the kept one back.
    model->setStatusMessage(s3Literal("kurz"), false);
    model->setStatusMessage(s3String(), false);
    // The first entry, from the burst, is skipped. Had "kurz" been kept, the empty text would
    // bring it back instead of "drei".
    EXPECT_EQ(line.texts.mid(1), (QStringList{"1:kurz", "1:drei"}));
    frame->setStatusLine(nullptr);
    delete frame;
}
