/*
 * Pins down the colour helpers by tables and examples: names, colour references, texts, sort
 * order, shifting, the red of negative numbers and the stops of a gradient. Two colours are
 * special: the invalid one and the transparent one each have a reference value and a text of their
 * own, so that neither turns into an ordinary colour on the way.
 */
#include <core/s3color.h>

#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

TEST(Color, NamesAreExactInEitherLanguage)
{
    struct Case
    {
        const char* name;
        QColor expected;
    };
    const Case cases[] = {
        {"gray", QColor(128, 128, 128)},
        {"grau", QColor(128, 128, 128)},
        {"Gray", QColor()},
        {"weiss", Qt::white},
        {"vozuERP2015_orange", QColor(255, 182, 15)},
        {"vozuERP2015_teal", QColor(11, 123, 124)},
        {"vozuERP2015_blaugruen", QColor(11, 123, 124)},
        {"hellrot", QColor(255, 128, 128)},
        {"", QColor()},
        {"darkred", QColor()},
        {"#ff0000", QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from green shows that a failed lookup overwrites the output with an invalid
        // colour.
        QColor out(Qt::green);
        EXPECT_EQ(s3ColorByName(out, c.name), c.expected.isValid());
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(s3ColorFromName(c.name), c.expected);
    }
    ASSERT_EQ(s3ColorNameTable().size(), 33);
    for (const s3ColorNameEntry& e : s3ColorNameTable())
        EXPECT_EQ(e.color.alpha(), 255) << e.english.toStdString();
}

TEST(Color, ColorRefsAndTextsConvertBothWays)
{
    EXPECT_EQ(s3ColorToString(s3ColorFromColorRef(0xFFFFFFFE)), s3String("nochange"));
    EXPECT_EQ(s3ColorToString(s3ColorFromColorRef(0xFFFFFFFF)), s3String("invalid"));
    // A reference holds blue in the high byte and red in the low one, so 0x00FF0000 is pure blue.
    EXPECT_EQ(s3ColorToString(s3ColorFromColorRef(0x00FF0000)), s3String("#0000ff"));
    EXPECT_EQ(s3ColorToString(QColor(1, 2, 3, 4)), s3String("#04010203"));
    EXPECT_EQ(s3ColorToColorRef(QColor()), 0xFFFFFFFFu);
    // The channels swap places, 12 34 56 becoming 563412, and the alpha of 7 is lost.
    EXPECT_EQ(s3ColorToColorRef(QColor(0x12, 0x34, 0x56, 7)), 0x00563412u);
    EXPECT_EQ(s3ColorToColorRef(s3TransparentColor()), 0xFFFFFFFEu) << "never black";
    EXPECT_EQ(s3ColorToColorRef(s3ColorFromColorRef(0xFFFFFFFE)), 0xFFFFFFFEu);
    EXPECT_TRUE(s3IsTransparentColor(QColor(0, 0, 0, 0)));
    EXPECT_FALSE(s3IsTransparentColor(QColor(0, 0, 0)));
    EXPECT_FALSE(s3IsTransparentColor(QColor()));
    EXPECT_EQ(s3ColorFromVariant(QVariant(QColor(Qt::red))), QColor(Qt::red));
    EXPECT_FALSE(s3ColorFromVariant(QVariant(QStringLiteral("red"))).isValid());
    EXPECT_EQ(s3SysColor(COLOR_BTNFACE), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(s3SizeToString(QSize(3, -4)), s3String("(3, -4)"));
}

TEST(Color, OrderShiftAndNegativeNumbers)
{
    // Invalid sorts before black but not before itself, as a strict order requires.
    EXPECT_TRUE(s3ColorLess(QColor(), QColor(0, 0, 0)));
    EXPECT_FALSE(s3ColorLess(QColor(0, 0, 0), QColor()));
    EXPECT_FALSE(s3ColorLess(QColor(), QColor()));
    EXPECT_TRUE(s3ColorLess(QColor(0, 0, 1), QColor(0, 0, 2)));
    // Alpha outranks the channels: white with alpha 1 comes before opaque black.
    EXPECT_TRUE(s3ColorLess(QColor(255, 255, 255, 1), QColor(0, 0, 0)));
    // A positive shift darkens and each channel stops at 0 or 255: 10 - 20 gives 0, and 255 + 20
    // in the next line stays 255.
    EXPECT_EQ(s3ShiftColor(QColor(10, 200, 255), 20), QColor(0, 180, 235));
    EXPECT_EQ(s3ShiftColor(QColor(10, 200, 255), -20), QColor(30, 220, 255));
    EXPECT_EQ(s3ShiftColor(QColor(10, 20, 30, 40), 0).alpha(), 255);
    EXPECT_FALSE(s3ShiftColor(QColor(), 5).isValid());

    struct Case
    {
        const char* text;
        bool red;
    };
    // Red needs a leading minus and a value other than zero. Dots, commas and apostrophes as group
    // marks do not disturb the reading.
    const Case cases[] = {
        {"-1.234,56", true},
        {"-12.5", true},
        {"1-2", false},
        {"-1'234.5", true},
        {"12", false},
        {"-", false},
        {"1'234", false},
        {"-0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s3NegativeNumberColor(c.text), c.red ? QColor(Qt::red) : QColor());
    }
}

TEST(Color, GradientKeepsPositionsInOrder)
{
    s3ColorGradient g;
    EXPECT_EQ(g.positionAt(0), 0);
    EXPECT_FALSE(g.isFull());
    // addColor() returns the number of colours held; an invalid one is ignored, so it stays 0.
    EXPECT_EQ(g.addColor(QColor(), 10), 0);
    EXPECT_EQ(g.addColor(Qt::red, 30), 1);
    EXPECT_EQ(g.addColor(Qt::green, 10), 2);
    EXPECT_EQ(g.addColor(Qt::blue, 150), 3);
    // Green at 10 is raised to its predecessor's 30, and blue at 150 is cut to 100.
    EXPECT_EQ(g.positions(), (QVector<int>{30, 30, 100}));
    EXPECT_EQ(g.positionAt(-1), 0);
    EXPECT_EQ(g.positionAt(3), 100);
    EXPECT_FALSE(g.colorAt(3).isValid());
    // It ends at 100 but starts at 30; a full gradient covers 0 to 100.
    EXPECT_FALSE(g.isFull());
    EXPECT_TRUE(s3ColorGradient(Qt::red).isFull());
    s3ColorGradient full;
    full.addColor(Qt::red, -5);
    full.addColor(Qt::blue, 100);
    EXPECT_TRUE(full.isFull());
}
