// The widget value record: the "CBITEM " form both ways, the server's field
// records, colour numbers and the single-line value.
#include "widget/s3widgetdataitem.h"

#include "../../support/testsupport.h"

#include <core/s3color.h>

#include <shared/id.h>
#include <shared/id_2.h>

#include <gtest/gtest.h>

namespace {

// Kept apart from the text literals: a hex escape followed directly by a letter such as a would be
// read as one longer escape.
const QChar kSep(0x18);

// The separator stands between parts only, so an empty last part leaves a text that ends with it:
// "CBITEM a" and "" give "CBITEM a" plus one separator.
s3String joined(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* p : parts)
        list.append(QString::fromUtf8(p));
    return list.join(kSep);
}

s3WidgetDataItem item(const s3String& value)
{
    return s3WidgetDataItem(value, s3String(), s3TransparentColor(), s3TransparentColor(), false, -1);
}

} // namespace

// The last part of a text is the value and the parts before it are the columns. Writing back puts
// the prefix before each column, so a text that lacked it does not return unchanged.
TEST(WidgetDataItem, TheItemTextSplitsIntoColumnValuesAndValueAndBack)
{
    struct Case
    {
        const char* what;
        s3String text;
        QStringList columns;
        s3String value;
        s3String itemText; // the form written back
    };
    // Without a separator the whole text is the value. The prefix is taken out wherever it stands
    // in a column, so "CBITEM aCBITEM b" reads as "ab", and an empty column gains a prefix when
    // written.
    const Case cases[] = {
        {"two columns", joined({"CBITEM a", "CBITEM b", "v"}), {"a", "b"}, "v", joined({"CBITEM a", "CBITEM b", "v"})},
        {"no prefix", joined({"x", "y"}), {"x"}, "y", joined({"CBITEM x", "y"})},
        {"ends with the separator", joined({"CBITEM a", ""}), {"a"}, "", joined({"CBITEM a", ""})},
        {"empty middle part", joined({"CBITEM a", "", "v"}), {"a", ""}, "v", joined({"CBITEM a", "CBITEM ", "v"})},
        {"prefix inside a column", joined({"CBITEM aCBITEM b", "v"}), {"ab"}, "v", joined({"CBITEM ab", "v"})},
        {"plain value", "Meier", {}, "Meier", "Meier"},
        {"empty value", "", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const s3WidgetDataItem split = item(c.text);
        EXPECT_EQ(split.columnValues(), c.columns);
        EXPECT_EQ(split.value(), c.value);
        EXPECT_EQ(split.itemText(), c.itemText);
        // Column values in the text do not set the record's own column, which stays at -1.
        EXPECT_EQ(split.column(), -1);
    }

    // Built by a controller: the text form carries its columns to a list's entry.
    s3WidgetDataItem built = item("v");
    built.appendColumnValue("a");
    // Appended as one column, so writing gives it a single prefix. Reading splits at each
    // separator, and the two columns come back as three.
    built.appendColumnValue(joined({"b", "c"}));
    EXPECT_EQ(built.itemText(), joined({"CBITEM a", "CBITEM b", "c", "v"}));
    const s3WidgetDataItem back = item(built.itemText());
    EXPECT_EQ(back.columnValues(), (QStringList{"a", "b", "c"})) << "a separator inside a column splits it";
    EXPECT_EQ(back.value(), "v");
}

TEST(WidgetDataItem, FieldRecordsGiveColoursAndOnlyTheSecondGivesMandatory)
{
    struct Case
    {
        const char* what;
        int textColor;
        int bkgndColor;
        bool readOnly;
        bool mandatory;
        QColor text;
        QColor bkgnd;
    };
    // Colour numbers keep red in the lowest byte: 255 is red and 16711680, or 0xFF0000, is blue.
    // -1 gives an invalid QColor and -2 the transparent colour.
    const Case cases[] = {
        {"none and transparent", -1, -2, true, true, QColor(), s3TransparentColor()},
        {"red on blue", 255, 16711680, false, false, QColor(255, 0, 0), QColor(0, 0, 255)},
        {"green", 0x00FF00, -1, true, false, QColor(0, 255, 0), QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ID id(s3String("Wert"), s3String("Tipp"), c.textColor, c.bkgndColor, c.readOnly);
        const s3WidgetDataItem fromId = s3WidgetDataItem::fromRecord(id, 4);
        EXPECT_EQ(fromId.value(), "Wert");
        EXPECT_EQ(fromId.tipText(), "Tipp");
        EXPECT_EQ(fromId.textColor(), c.text);
        EXPECT_EQ(fromId.bkgndColor(), c.bkgnd);
        // The second argument of fromRecord becomes the row; the column keeps -1.
        EXPECT_EQ(fromId.row(), 4);
        EXPECT_EQ(fromId.column(), -1);
        EXPECT_FALSE(fromId.isMandatory()) << "an ID record is never mandatory";
        const ID_2 id2(s3String("Wert"), s3String("Tipp"), c.textColor, c.bkgndColor, c.readOnly, c.mandatory);
        EXPECT_EQ(s3WidgetDataItem::fromRecord(id2, -1).isMandatory(), c.mandatory);
    }

    // A table row falls back to its defaults where the server gave no colour.
    s3WidgetDataItem row = s3WidgetDataItem::fromRecord(ID(s3String("x"), s3String(), -2, 255, false), 0);
    // The text colour -2 came in as transparent and is now invalid, which a caller can test for.
    // The background 255 is a real colour and stays red.
    row.dropTransparentColors();
    EXPECT_FALSE(row.textColor().isValid());
    EXPECT_EQ(row.bkgndColor(), QColor(255, 0, 0));
}

TEST(WidgetDataItem, TheSingleLineValueJoinsLinesWithSemicolons)
{
    // A carriage return with its line feed counts as one line end and gives one semicolon, while
    // two line feeds in the next case give two.
    EXPECT_EQ(item("a\r\nb").singleLineValue(), "a;b");
    EXPECT_EQ(item("a\n\nb").singleLineValue(), "a;;b");
    EXPECT_EQ(item("ab").singleLineValue(), "ab");
    // Only the value's own line ends count, not those of the column values before it.
    EXPECT_EQ(item(joined({"CBITEM a\nb", "c"})).singleLineValue(), "c");
    EXPECT_EQ(item(joined({"CBITEM a", "b\r\nc"})).singleLineValue(), "b;c");
    // Other units below a space are no line ends.
    EXPECT_EQ(item(QStringLiteral("a\tb\x01")).singleLineValue(), QStringLiteral("a\tb\x01"));
}
