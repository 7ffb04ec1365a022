// The small value types of the tables: the cell types with their names and
// groups and the character limit a type forces on its column; a cell's text
// form in traces; the counter that switches a widget's mandatory indicator
// only where the number of mandatory cells crosses between 0 and 1.
#include "widget/table/s3tablecell.h"
#include "widget/table/s3tablecolumn.h"
#include "widget/table/s3tablemodel.h"
#include "widget/s3widget.h"

#include <QVector>

#include <gtest/gtest.h>

namespace {

// Runs one table row per cell type through the free functions and through a column built with that
// type, so both have to agree on each type's group.
TEST(TableCellTypes, NamesGroupsAndTheCharacterLimitEachTypeForces)
{
    const struct
    {
        int type;
        const char* name;
        // The groups nest: the text-editable types are all value cells, and the last flag adds
        // just the check box to the value cells. Button-like types are in none of the other
        // groups, and types 0, 1 and 17 are in no group at all.
        bool buttonLike, textEditable, valueCell, valueOrCheckBox;
        // The limit doesn't follow from the button-like flag: button and selectButton drop to 0,
        // reserve and document to 1, yet iconButton and link keep the 30.
        int maxChar; // what a column of the type asked for 30 keeps
    } types[] = {
        {0, "none", false, false, false, false, 30},
        {1, "", false, false, false, false, 30},
        {2, "selection", false, false, true, true, 30},
        {3, "editText", false, true, true, true, 30},
        {4, "button", true, false, false, false, 0},
        {5, "checkBox", false, false, false, true, 0},
        {6, "comboBox", false, true, true, true, 30},
        {7, "dbObject", false, true, true, true, 30},
        {8, "dbObjectLine", false, true, true, true, 30},
        {9, "date", false, true, true, true, 30},
        {10, "filename", false, true, true, true, 30},
        {11, "reserve", true, false, false, false, 1},
        {12, "document", true, false, false, false, 1},
        {13, "image", false, false, true, true, 30},
        {14, "icon", false, false, true, true, 30},
        {15, "iconButton", true, false, false, false, 30},
        {16, "link", true, false, false, false, 30},
        {17, "chart", false, false, false, false, 30},
        {18, "selectButton", true, false, false, false, 0},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(s3TableCellTypeName(t.type), QString::fromLatin1(t.name));
        // Type 1 has an empty name, which can't lead back to a number, so the reverse lookup is
        // checked for named types only.
        if (*t.name) {
            EXPECT_EQ(s3TableCellTypeOfName(s3String(QString::fromLatin1(t.name))), t.type);
        }
        EXPECT_EQ(s3IsButtonLikeCellType(t.type), t.buttonLike);
        EXPECT_EQ(s3IsTextEditableCellType(t.type), t.textEditable);
        EXPECT_EQ(s3IsValueCellType(t.type), t.valueCell);
        EXPECT_EQ(s3IsValueOrCheckBoxCellType(t.type), t.valueOrCheckBox);
        const s3TableColumn column(t.type, s3Literal("Titel"), 30, s3ChildInfo());
        EXPECT_EQ(column.maxChar(), t.maxChar);
        EXPECT_EQ(column.isButtonLike(), t.buttonLike);
        EXPECT_EQ(column.isNotButtonLike(), !t.buttonLike);
        EXPECT_EQ(column.isCheckBox(), t.type == s3CellCheckBox);
    }
    // Both neighbours of the range 0 to 18 give an empty name. QString compares null and empty as
    // equal, so either passes.
    EXPECT_EQ(s3TableCellTypeName(19), QString());
    EXPECT_EQ(s3TableCellTypeName(-1), QString());
    // An unknown name gives -1 and not 0, since 0 is the type named "none".
    EXPECT_EQ(s3TableCellTypeOfName(s3Literal("knopf")), -1);
}

// Each index is replaced by its word on its own; other negative values stay numbers, so row -2 in
// the label column reads "(-2, LABEL)".
TEST(TableCellText, SpecialRowsAndColumnsAreNamedWhateverTheOtherIndex)
{
    const struct
    {
        int row, column;
        const char* text;
    } cells[] = {
        {0, 0, "(0, 0)"},
        {12, 3, "(12, 3)"},
        {s3TableCell::HeadingRow, 2, "(HEADING, 2)"},
        {4, s3TableCell::LabelColumn, "(4, LABEL)"},
        {s3TableCell::HeadingRow, s3TableCell::LabelColumn, "(HEADING, LABEL)"},
        {s3TableCell::HeadingRow, -2, "(HEADING, -2)"},
        {-2, s3TableCell::LabelColumn, "(-2, LABEL)"},
        {-1, -1, "(-1, -1)"},
    };
    for (const auto& c : cells)
        EXPECT_EQ(s3TableCell(nullptr, c.row, c.column).toString(), QString::fromLatin1(c.text));
    // A default cell reads the same as one built with row and column -1.
    EXPECT_EQ(s3TableCell().toString(), QStringLiteral("(-1, -1)"));
}

// A widget that records what the counter tells it.
class IndicatorWidget : public s3Widget<s3LineEditKind>
{
public:
    IndicatorWidget() : s3Widget<s3LineEditKind>(nullptr) {}
    // Notes the call before passing it on, so the base class still does its work and its result is
    // returned unchanged.
    bool setMandatoryIndicatorOnNoteBookPage(bool on) override
    {
        switched << on;
        return s3Widget<s3LineEditKind>::setMandatoryIndicatorOnNoteBookPage(on);
    }
    // Never cleared, so a superfluous call shows up as an extra entry in every later comparison.
    QVector<bool> switched;
};

TEST(MandatoryCounter, OnlyTheCrossingsBetweenNoneAndOneReachTheWidget)
{
    IndicatorWidget widget;
    // Declared after the widget it points to, and so destroyed before it.
    s3MandatoryCounter counter(&widget);
    enum Step { Up,
                Down,
                Reset,
                Set5,
                SetMinus3 };
    // The steps run in order on one counter, so a row inserted here changes what the later rows
    // must expect. Going from 0 to 5 adds a single true, a Down or Reset at 0 adds nothing, and
    // setting -3 from 1 gives count 0 and one false.
    const struct
    {
        Step step;
        int count;
        QVector<bool> switched; // all calls so far
    } steps[] = {
        {Up, 1, {true}},
        {Up, 2, {true}},
        {Down, 1, {true}},
        {Down, 0, {true, false}},
        {Down, 0, {true, false}},
        {Set5, 5, {true, false, true}},
        {Reset, 0, {true, false, true, false}},
        {Reset, 0, {true, false, true, false}},
        {Up, 1, {true, false, true, false, true}},
        {SetMinus3, 0, {true, false, true, false, true, false}},
    };
    for (size_t i = 0; i < sizeof steps / sizeof *steps; ++i) {
        SCOPED_TRACE(i);
        switch (steps[i].step) {
        case Up: counter.increment(); break;
        case Down: counter.decrement(); break;
        case Reset: counter.reset(); break;
        case Set5: counter.setCount(5); break;
        case SetMinus3: counter.setCount(-3); break;
        }
        EXPECT_EQ(counter.count(), steps[i].count);
        EXPECT_EQ(widget.switched, steps[i].switched);
    }
    // Without a widget it only counts.
    s3MandatoryCounter alone(nullptr);
    // The count goes 1, 0 and stays at 0 instead of reaching -1.
    alone.increment();
    alone.decrement();
    alone.decrement();
    EXPECT_EQ(alone.count(), 0);
}

} // namespace
