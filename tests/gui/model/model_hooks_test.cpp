/*
 * Checks single hooks of the event model: which child records count as hidden, the row count shown
 * at the end of a round trip, table data on its way to a widget, the finished signal, a pending
 * layout error, message boxes and simple dialog results. Small widgets answer the model's queries
 * from plain fields and record what reaches them, and TableModel puts a table into the model
 * directly. Boxes are read from the trace, which needs test flag 199 and a proxy callback. Both
 * are process-wide, so each test that sets them takes them back before it ends.
 */
#include "comm/s3callbackeventmodel.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "model/s3childinfo.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"
#include "table_support.h"
#include "widget/table/s3table.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QPointer>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// Answers stash state and parent from plain fields, so a test can build a parent chain and switch
// one link of it at a time.
class StashWidget : public s3Pane
{
public:
    StashWidget() : s3Pane(nullptr) {}
    bool isStashed() const override { return stashed; }
    s3IWidget* parentIWidget() const override { return parent; }
    bool stashed = false;
    s3IWidget* parent = nullptr;
};

class DataWidget : public s3Pane
{
public:
    DataWidget() : s3Pane(nullptr) {}
    void setWidgetData(const s3WidgetDataItem& data) override { values.append(data.value()); }
    QStringList values;
};

// Three columns, the third bound to a scope the screen lacks; counts how
// often it shows its row count.
class ColumnTable : public GridLook
{
public:
    ColumnTable() : GridLook(nullptr)
    {
        addColumns({s3CellEditText, s3CellEditText});
        s3TableColumnDescription column;
        column.scope = s3String("elsewhere");
        column.maxChar = 10;
        column.width = 20;
        column.title = s3String("c2");
        appendColumn(column);
        // Comes after appendColumn() so that the scoped column is already there when the stash
        // runs; the hidden-children test needs column 2 out and column 1 in.
        stash(s3String());
    }
    bool isStashed() const override { return stashed; }
    s3IWidget* parentIWidget() const override { return parent; }
    void updateRowCountDisplay() override { ++rowCountShown; }
    bool stashed = false;
    int rowCountShown = 0;
    s3IWidget* parent = nullptr;
};

// Sets m_table directly, so the model has a table although no frame or layout was made.
class TableModel : public s3EventModel
{
public:
    void setTable(s3Table* table) { m_table.m_widget = table; }
};

// A static behind a function, because the trace callback captures nothing and still needs a place
// to append to.
QString& traced()
{
    static QString text;
    return text;
}

// Clears the text first, so that pieces from an earlier test cannot satisfy a check. Each call
// needs a stopTrace() before the test ends.
void startTrace()
{
    traced().clear();
    glob::testFlags()->insert(199);
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { traced() += piece; });
}

// Takes back both settings of startTrace(); the collected text stays readable in traced() until
// the next start.
void stopTrace()
{
    s3TestausProxy::instance()->setCallback(nullptr);
    glob::testFlags()->remove(199);
}
} // namespace

// A widget child is hidden when its widget or one above it is stashed, a column child when the
// table has the column out or is itself under a stashed parent. The flags are switched one at a
// time, so that each cause is seen alone: first the page with the field shown, then the field with
// the page shown.
TEST(s3EventModelHooksTest, HiddenChildrenFollowTheStashOfThemselvesTheirParentsOrTheirColumn)
{
    StashWidget page;
    StashWidget field;
    field.parent = &page;
    StashWidget pane;
    ColumnTable table;
    table.parent = &pane;
    TableModel model;

    s3ChildInfo fieldChild;
    fieldChild.m_win = &field;
    s3ChildInfo column1;
    column1.m_columnIndex = 1;
    s3ChildInfo column2;
    column2.m_columnIndex = 2;
    s3ChildInfo menuItem;
    menuItem.m_name = s3Literal("TabelleZeileGeheZu");
    menuItem.m_itemId = 7;

    EXPECT_FALSE(model.isHiddenChild(fieldChild));
    page.stashed = true;
    EXPECT_TRUE(model.isHiddenChild(fieldChild));
    page.stashed = false;
    field.stashed = true;
    EXPECT_TRUE(model.isHiddenChild(fieldChild));

    EXPECT_FALSE(model.isHiddenChild(column2)); // no table registered
    model.setTable(&table);
    EXPECT_TRUE(model.isHiddenChild(column2));
    EXPECT_FALSE(model.isHiddenChild(column1));
    // Column 1 is still in the table; only the pane above the table hides it now.
    pane.stashed = true;
    EXPECT_TRUE(model.isHiddenChild(column1));

    // A menu item has neither widget nor column: never stashed.
    EXPECT_FALSE(model.isHiddenChild(menuItem));
}

// The first startEvents() runs before the table is set and cannot be counted. The three calls
// after setTable() must raise the count by two in all.
TEST(s3EventModelHooksTest, EndOfARoundTripRefreshesTheTableRowCountEvenWithoutFrame)
{
    ColumnTable table;
    TableModel model;
    model.startEvents(false);
    model.setTable(&table);
    model.stopEvents();
    model.startEvents(false);
    model.startEventsOnError(true);
    EXPECT_EQ(table.rowCountShown, 2);
}

// Two calls, one arrival: the null widget is passed over without a crash, so the list holds the
// value once.
TEST(s3EventModelHooksTest, TableDataReachesTheTableWidgetWhenThereIsOne)
{
    s3EventModel model;
    DataWidget table;
    const s3WidgetDataItem data(s3Literal("42,50"), s3String(), QColor(), QColor(), false, 3);
    model.setTableData(nullptr, data);
    model.setTableData(&table, data);
    EXPECT_EQ(table.values, QStringList{QStringLiteral("42,50")});
}

// endModel() returns whether somebody took the end. With nothing connected to finished it gives
// false; with the spy connected the same call gives true, and the signal carries the model itself.
TEST(s3EventModelHooksTest, CallbackModelEndsByEmittingFinishedOnlyWhenTaken)
{
    s3CallbackEventModel callback;
    s3EventModel& model = callback;
    EXPECT_FALSE(model.endModel()); // nobody takes the end yet
    QSignalSpy spy(&callback, &s3EventModel::finished);
    EXPECT_TRUE(model.endModel());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QPointer<s3EventModel>>().data(), &callback);
    model.s3Modal(nullptr); // no window to make modal, and no assertion either
}

// Runs once with a bare model and once with a model in a frame. The callback looks at the QPointer
// at the moment the error text is traced, so the test proves the order, model gone first and box
// second, and not just that both happened.
TEST(s3EventModelHooksTest, PendingLayoutErrorIsShownAfterTheModelIsGone)
{
    // Static so that the callback, which captures nothing, can read them; the flag is therefore
    // reset in each round.
    static QPointer<s3EventModel> model;
    static bool goneWhenShown = false;
    for (const bool withFrame : {false, true}) {
        SCOPED_TRACE(withFrame);
        goneWhenShown = false;
        model = new s3EventModel;
        if (withFrame)
            new s3DocWindow(model);
        model->setPendingErrorText(s3Literal("Zeile 3: unbekanntes Wort"));
        glob::testFlags()->insert(199);
        s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) {
            // The trace comes in pieces, and only the one with the error text may decide.
            if (piece.contains(QLatin1String("unbekanntes Wort")))
                goneWhenShown = model.isNull();
        });
        s3EndDialog(model);
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::testFlags()->remove(199);
        EXPECT_TRUE(model.isNull());
        EXPECT_TRUE(goneWhenShown);
    }
}

// The quoted part is the box's dialog name: showInfoBox() leaves it empty, slotErrorString() gives
// its own.
TEST(s3EventModelHooksTest, BoxesOverTheModelCarryTheirDialogNames)
{
    s3EventModel model;
    startTrace();
    model.showInfoBox(s3Literal("gespeichert"));
    model.slotErrorString(s3Literal("Verbindung unterbrochen"));
    stopTrace();
    EXPECT_TRUE(traced().contains(QLatin1String("s3MessageBox('') IDI_INFORMATION: gespeichert")))
        << traced().toStdString();
    EXPECT_TRUE(traced().contains(QLatin1String("s3MessageBox('slotErrorString') IDI_WARNING: Verbindung unterbrochen")))
        << traced().toStdString();
}

// Null and a plain model are both refused without touching the out pointer, and the result of a
// plain model is -1, which no button id may be confused with.
TEST(s3EventModelHooksTest, SimpleDialogResultOnlyForSimpleModels)
{
    simpleEventModel* simple = nullptr;
    EXPECT_FALSE(s3AsSimpleEventModel(nullptr, simple));
    s3EventModel plain;
    EXPECT_FALSE(s3AsSimpleEventModel(&plain, simple));
    EXPECT_EQ(simple, nullptr);
    EXPECT_EQ(s3SimpleDialogResult(&plain), -1);
    simpleEventModel dialog;
    dialog.setResult(ID_NO); // automatic tests preset the button
    EXPECT_TRUE(s3AsSimpleEventModel(&dialog, simple));
    EXPECT_EQ(simple, &dialog);
    EXPECT_EQ(s3SimpleDialogResult(&dialog), ID_NO);
}
