/*
 * Checks the pairing of function names with numeric codes, the predicates that group functions and
 * field types, and the sorted word set of a screen context. The three tests share no state.
 */
#include "event/s3func.h"
#include "event/s3screencontext.h"

#include <gtest/gtest.h>

TEST(s3FuncTest, NamesAndCodesMapBothWaysCaseSensitively)
{
    EXPECT_EQ(s3String2s3Func(s3Literal("GUI")), 1);
    EXPECT_EQ(s3String2s3Func(s3Literal("CHANGE_LINE")), 41);
    // A name in the wrong case counts as unknown and gives 0; 0 and 42, the code just after
    // CHANGE_LINE, have no name and give empty text.
    EXPECT_EQ(s3String2s3Func(s3Literal("gui")), 0);
    EXPECT_EQ(QString(s3Func2s3String(24)), QStringLiteral("DO_OBJECT"));
    EXPECT_TRUE(s3Func2s3String(0).isEmpty());
    EXPECT_TRUE(s3Func2s3String(42).isEmpty());
    EXPECT_TRUE(s3IsTableItemKind(27));
    EXPECT_FALSE(s3IsTableItemKind(26));
    EXPECT_TRUE(s3IsHeadFunc(36));
    EXPECT_TRUE(s3IsDoOrFinishFunc(37));
    EXPECT_FALSE(s3IsDoOrFinishFunc(38));
}

TEST(s3FuncTest, FieldTypesAreClassifiedByTheirCodes)
{
    // One type can belong to several classes: "vp7" is both a database object and right-aligned,
    // "ID" only the first of these. The digit can decide too, as "B1" is a check box type and "B2"
    // is not.
    struct Case
    {
        const char* type;
        bool (*pred)(const s3String&);
        bool expected;
    } cases[] = {
        {"vp7", s3IsDbObjectFieldType, true},
        {"vp7", s3IsRightAlignedFieldType, true},
        {"VP", s3IsNumberedRefFieldType, false},
        {"ID", s3IsDbObjectFieldType, true},
        {"ID", s3IsRightAlignedFieldType, false},
        {"I2", s3IsRightAlignedFieldType, true},
        {"B2", s3IsCheckBoxFieldType, false},
        {"B1", s3IsCheckBoxFieldType, true},
        {"GD3", s3IsDateFieldType, false},
        {"GW1", s3IsDateFieldType, true},
        {"TN1", s3IsDocumentFieldType, true},
        {"TN1", s3IsTextFieldType, false},
        {"TAZ", s3IsTextFieldType, false},
        {"TAZ", s3IsRightAlignedFieldType, false},
        {"A5", s3IsComboBoxFieldType, true},
        {"", s3IsArtFieldType, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pred(s3String(QString::fromLatin1(c.type))), c.expected) << c.type;
}

TEST(s3ScreenContextTest, WordsAreKeptOnceAndListedSorted)
{
    // Five words, split at runs of blanks and tabs; "alpha" comes twice, so four remain.
    const s3ScreenContext context(s3Literal("  zeta alpha  beta alpha\tgamma "));
    EXPECT_EQ(context.size(), 4);
    EXPECT_EQ(QString(context.toString()), QStringLiteral("alpha beta gamma zeta"));
}
