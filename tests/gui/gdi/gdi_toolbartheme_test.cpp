/*
 * Writes small theme files, loads them into the process-wide theme and checks what a toolbar
 * object makes of them: its gradients, text and icon colours, icon set, suffixes and heights. The
 * theme must be loaded and the user option set before a toolbar's load call, and a changed option
 * is tried with a new toolbar object. Theme and option are shared by the whole process, so the
 * fixture puts both back after each test.
 */
#include "gdi/s3toolbartheme.h"

#include <core/s3settings.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

#include "../../support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Loads a theme group into the process-wide theme and empties it again at the end.
class ToolBarThemeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // One test switches this option off; restoring it here also covers a test that ends early.
        glob::userOptions()->useToolBarBkgndColor = true;
        glob::themeConfig()->clear();
    }
    // Returns void because ASSERT_TRUE may only be used in void functions. The keys follow the
    // group header directly, so they must be complete lines.
    void theme(const QByteArray& keys)
    {
        const QString name = dir.filePath("theme.ini");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[version]\nformat=2\n[theme.t]\n" + keys);
        f.close();
        const s3Settings settings(name, 0, "theme.t");
        glob::themeConfig()->load(settings);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ToolBarThemeTest, DefaultToolBarOfAnEmptyTheme)
{
    // The group exists but holds no keys, so the values below are the built-in ones.
    theme("");
    s3ToolBarTheme bar;
    EXPECT_TRUE(bar.isNull());
    bar.load(0);
    EXPECT_FALSE(bar.isNull());
    EXPECT_EQ(bar.barGradient(), s3ColorGradient(QGuiApplication::palette().color(QPalette::Button)));
    EXPECT_TRUE(bar.borderGradient().isEmpty());
    // 0, 1 and 2 are normal, disabled and active, in the order of the suffixes; 7 is out of range
    // and must give an invalid colour too. Suffixes differ: an unknown state such as 9 gets the
    // normal one.
    for (int state : {0, 1, 2, 7}) {
        EXPECT_FALSE(bar.textColor(state).isValid()) << state;
        EXPECT_FALSE(bar.iconColor(state).isValid()) << state;
    }
    EXPECT_EQ(bar.iconSetName(), s3String("v2014"));
    EXPECT_EQ(bar.iconSuffix(1), s3String("_disabled"));
    EXPECT_EQ(bar.iconSuffix(9), s3String("_normal"));
    EXPECT_EQ(bar.suffixKey(), s3String(" _normal _disabled _active"));
    EXPECT_EQ(bar.dividerHeight(), 1);
    EXPECT_EQ(bar.borderHeight(), 1);
    // Each padding is held at 0 or above by itself: -3 becomes 0 while 5 stays.
    bar.setPadding(-3, 5);
    EXPECT_EQ(bar.padding(), QPoint(0, 5));

    s3ToolBarTheme plain;
    // The built-in values belong to the default toolbar. Number 4 has no keys either and stays
    // without colours, icon set, suffixes and heights.
    plain.load(4);
    EXPECT_TRUE(plain.barGradient().isEmpty());
    EXPECT_FALSE(plain.textColor(0).isValid());
    EXPECT_TRUE(plain.iconSetName().isEmpty());
    EXPECT_TRUE(plain.suffixKey().isEmpty());
    EXPECT_EQ(plain.dividerHeight(), 0);
    EXPECT_EQ(plain.borderHeight(), 0);
}

TEST_F(ToolBarThemeTest, ToolBarsFallBackToTheDefaultToolBar)
{
    // Deliberately patchy, so that each lookup has to take another route: toolbar 1 has no bar
    // colour, no normal text colour and a single icon colour, and toolbar 2 has only its bar
    // colour.
    const QByteArray keys = "colorToolBar=1,1,1\ncolorToolBar1Border=2,2,2\ncolorToolBar2=3,3,3\n"
                            "colorToolBarDefaultButtonTextNormal=white\ncolorToolBar1ButtonTextDisabled=gray\n"
                            "colorToolBar1ButtonIconActive=red\nheightToolBar1Divider=3\nheightToolBar1Border=4\n"
                            "nameToolBar1IconSet=big\nsuffixToolBar1IconModeActive=_hot\n";
    theme(keys);
    s3ToolBarTheme one;
    one.load(1);
    EXPECT_EQ(one.barGradient().colorAt(0), QColor(1, 1, 1)) << "no colour of its own";
    EXPECT_EQ(one.borderGradient().colorAt(0), QColor(2, 2, 2));
    // White comes from the default toolbar's key, as toolbar 1 sets no normal text colour; gray
    // for disabled is its own.
    EXPECT_EQ(one.textColor(0), QColor(Qt::white));
    EXPECT_EQ(one.textColor(1), QColor(128, 128, 128));
    // Without an icon colour for this state the text colour is used, here gray. The active state
    // has its own icon colour and keeps red.
    EXPECT_EQ(one.iconColor(1), QColor(128, 128, 128));
    EXPECT_EQ(one.iconColor(2), QColor(Qt::red));
    EXPECT_EQ(one.iconSetName(), s3String("big"));
    EXPECT_EQ(one.suffixKey(), s3String(" _normal _disabled _hot"));
    EXPECT_EQ(one.dividerHeight(), 3);
    EXPECT_EQ(one.borderHeight(), 4);
    s3ToolBarTheme two;
    two.load(2);
    EXPECT_EQ(two.barGradient().colorAt(0), QColor(3, 3, 3));
    // Two steps back: toolbar 2 has no icon colour and no text colour, so the default toolbar's
    // white text colour is used.
    EXPECT_EQ(two.iconColor(0), QColor(Qt::white));

    // Switched off by the user, toolbar 1 looks like the default toolbar.
    glob::userOptions()->useToolBarBkgndColor = false;
    s3ToolBarTheme off;
    off.load(1);
    // Neither toolbar 1's own keys nor the general colorToolBar of 1, 1, 1 counts now; the bar
    // takes the palette's button colour. The default toolbar's white normal text still applies.
    EXPECT_EQ(off.barGradient(), s3ColorGradient(QGuiApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(off.textColor(1), QColor()) << "colours 26 to 28 of an unset default toolbar";
    EXPECT_EQ(off.textColor(0), QColor(Qt::white));
    EXPECT_EQ(off.iconSetName(), s3String("v2014"));
    EXPECT_EQ(off.suffixKey(), s3String(" _normal _disabled _active"));
    EXPECT_EQ(off.dividerHeight(), 1);
    EXPECT_EQ(off.borderHeight(), 1);
}
