/*
 * Runs s3ThemeConfig against small settings files and compares the colours, numbers, strings and
 * gradients it hands out. A case writes both files with files(), which also picks the server
 * entry, then makes a theme object, calls init() and queries it. That order matters, because
 * palette defaults are fixed when the object is made and init() works from the files and server
 * entry set up before it. Folders, server entry, flags and one user option are process-wide state,
 * so the fixture saves them before a test and puts them back after it.
 */
#include <core/s3color.h>
#include <core/s3osversion.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include "../support/testsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QColor paletteColor(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(QPalette::Active, role);
}

// The main settings file and "vozugui.cfg" in a folder of their own; every
// object made with a scope reads them. The user options and test flags a
// case touches are put back afterwards.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedTempDir = glob_file_tempDir;
        s3Settings::setGuiDir(dir.path());
        s3Settings::setMainIniOverride("vozugui.ini");
        savedServer = s3User::instance()->settingsDir();
        savedFlags = *glob::testFlags();
        options = glob::userOptions();
        savedToolBar = options->useToolBarBkgndColor;
    }
    void TearDown() override
    {
        options->useToolBarBkgndColor = savedToolBar;
        *glob::testFlags() = savedFlags;
        s3User::instance()->setSettingsDir(savedServer);
        s3Settings::setMainIniOverride(s3String());
        s3Settings::setGuiDir(s3String());
        glob_file_tempDir = savedTempDir;
    }

    // The body follows the [version] section, so it has to begin with a section line of its own;
    // keys placed before one would belong to [version].
    void write(const char* name, const QByteArray& body) const
    {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[version]\nformat=2\n" + body);
    }
    // Files are read through working copies made once per temporary folder,
    // so every new pair of files gets a new folder.
    void files(const QByteArray& main, const QByteArray& cfg, const s3String& server = s3String())
    {
        // The new folder is created before reset() deletes the old one, so the two cannot share a
        // name.
        temp.reset(new QTemporaryDir);
        ASSERT_TRUE(temp->isValid());
        glob_file_tempDir = temp->path();
        write("vozugui.ini", main);
        write("vozugui.cfg", cfg);
        s3User::instance()->setSettingsDir(server);
    }

    QTemporaryDir dir;
    std::unique_ptr<QTemporaryDir> temp;
    s3String savedTempDir;
    s3String savedServer;
    s3TestFlagSet savedFlags;
    s3UserOptions* options = nullptr;
    bool savedToolBar = true;
};

// One expected value; kind decides which of color, number and text is compared, and the helpers
// below fill the other two with neutral values.
struct Expect
{
    enum Kind { Color,
                Number,
                String } kind;
    int id;
    QColor color;
    int number;
    const char* text;
};
Expect color(int id, const QColor& c) { return {Expect::Color, id, c, 0, nullptr}; }
Expect number(int id, int n) { return {Expect::Number, id, QColor(), n, nullptr}; }
Expect text(int id, const char* t) { return {Expect::String, id, QColor(), 0, t}; }

void check(const s3ThemeConfig& theme, const std::vector<Expect>& expects)
{
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.id);
        switch (e.kind) {
        case Expect::Color: EXPECT_EQ(s3ColorToString(theme.color(e.id)), s3ColorToString(e.color)); break;
        case Expect::Number: EXPECT_EQ(theme.number(e.id), e.number); break;
        case Expect::String: EXPECT_EQ(theme.string(e.id), s3String(e.text)); break;
        }
    }
}

} // namespace

// The theme comes from the server entry's theme key or from default in [themes] of either file.
// Without one, the server entry's own group is the theme, and without a server entry the top
// level. Lower-case "none" means no theme, while "None" loads [theme.None] and gives 9,9,9. If
// both files hold [theme.t], the main file's 1,1,1 is used.
TEST_F(ThemeTest, ChosenSectionGivesItsValuesWithReferencesAndFallbacks)
{
    const QColor button = paletteColor(QPalette::Button);
    const QColor base = paletteColor(QPalette::Base);
    // Toolbar colours without a key fall back towards the default toolbar: red for
    // colorToolBarDefaultButtonTextNormal also reaches colorToolBar1ButtonIconNormal and
    // colorToolBar2ButtonTextNormal. The active state does not borrow from the normal one and
    // stays invalid.
    struct Case
    {
        const char* name;
        const char* main;
        const char* cfg;
        const char* server;
        std::vector<Expect> expects;
    };
    // A missing read-only colour is the writable one less 16: 200,200,200 gives 184,184,184. A
    // reference chain may have four steps: colorDialog goes through a, b and c to d and gets
    // 1,2,3, while colorDialogSmall would need a fifth step to e2 and gets the button colour. In a
    // colour, x counts as 0, so 255,x,0 is red, but 255,0 has too few numbers and gives the
    // default. 300 or -1 makes the colour invalid, and with it the read-only colour derived from
    // it.
    const Case cases[] = {
        {"empty files give every default", "", "", "", {color(colorDialog, button), color(colorLabelText, QColor()), color(colorField, base), color(colorFieldReadOnly, s3ShiftColor(base, 16)), color(colorTableGridCornerH, Qt::black), color(colorFieldMandatory, QColor(230, 130, 19)), color(colorSearchPatternNotFound, QColor(255, 128, 128)), color(colorToolBar1ButtonIconNormal, QColor()), number(xPaddingToolBar1LargeIcons, 10), number(yPaddingTableIcons, 4), text(suffixButtonIconModeMarked, "_normal"), text(nameVozuIconsIconSet, "v2014"), text(suffixToolBarDefaultIconModeActive, "_active")}},
        {"no theme anywhere: the server entry's group is the theme", "[srv]\ncolorDialog=1,2,3\n", "", "srv", {color(colorDialog, QColor(1, 2, 3))}},
        {"no theme and no server entry: the top level", "[General]\ncolorDialog=4,5,6\n", "", "", {color(colorDialog, QColor(4, 5, 6))}},
        {"\"none\" is no theme", "[srv]\ntheme=none\ncolorDialog=1,2,3\n[theme.none]\ncolorDialog=9,9,9\n", "", "srv", {color(colorDialog, QColor(1, 2, 3))}},
        {"\"None\" is a theme name", "[srv]\ntheme=None\ncolorDialog=1,2,3\n[theme.None]\ncolorDialog=9,9,9\n", "", "srv", {color(colorDialog, QColor(9, 9, 9))}},
        {"default of group themes in the main file", "[themes]\ndefault=t\n[theme.t]\ncolorDialog=7,7,7\n", "", "", {color(colorDialog, QColor(7, 7, 7))}},
        {"default of group themes in vozugui.cfg, theme group only there", "", "[themes]\ndefault=t\n[theme.t]\ncolorDialog=8,8,8\n", "", {color(colorDialog, QColor(8, 8, 8))}},
        {"the main file's theme group wins", "[srv]\ntheme=t\n[theme.t]\ncolorDialog=1,1,1\n", "[theme.t]\ncolorDialog=2,2,2\n", "srv", {color(colorDialog, QColor(1, 1, 1))}},
        {"toolbar icons fall back through the texts to the default toolbar", "[theme.t]\ncolorToolBarDefaultButtonTextNormal=red\n", "[themes]\ndefault=t\n", "", {color(colorToolBar1ButtonIconNormal, Qt::red), color(colorToolBarTableIconIconNormal, Qt::red), color(colorToolBar2ButtonTextNormal, Qt::red), color(colorToolBar1ButtonIconActive, QColor())}},
        {"read-only field falls back to the field less 16", "[themes]\ndefault=t\n[theme.t]\ncolorField=200,200,200\n", "", "", {color(colorFieldReadOnly, QColor(184, 184, 184))}},
        {"read-only table rows default to the rows less 16",
         "[themes]\ndefault=t\n[theme.t]\ncolorTableOddRow=lightred\ncolorTableEvenRow=10,10,10\n"
         "colorTableEvenRowReadOnly=blau\n",
         "",
         "",
         {color(colorTableOddRowReadOnly, QColor(239, 112, 112)), color(colorTableEvenRowReadOnly, Qt::blue)}},
        {"a value naming another key takes its value",
         "[themes]\ndefault=t\n[theme.t]\ncolorToolBar=1,2,3\ncolorToolBar1=colorToolBar\n",
         "",
         "",
         {color(colorToolBar1, QColor(1, 2, 3))}},
        {"four references are followed, a fifth gives the default",
         "[themes]\ndefault=t\n[theme.t]\ncolorDialog=a\na=b\nb=c\nc=d\nd=1,2,3\n"
         "colorDialogSmall=a2\na2=b2\nb2=c2\nc2=d2\nd2=e2\ne2=1,2,3\n",
         "",
         "",
         {color(colorDialog, QColor(1, 2, 3)), color(colorDialogSmall, button)}},
        {"a key naming itself or a missing key gives the default",
         "[themes]\ndefault=t\n[theme.t]\ncolorDialog=colorDialog\ncolorDialogSmall=nothing\ncolorField=x\n",
         "",
         "",
         {color(colorDialog, button), color(colorDialogSmall, button), color(colorField, base)}},
        {"two numbers or none give the default; a word is kept as the preset",
         "[themes]\ndefault=t\n[theme.t]\ncolorDialog=255,0\ncolorDialogSmall=255,x,0\ncolorField=\"\"\n",
         "",
         "",
         {color(colorDialog, button), color(colorDialogSmall, Qt::red), color(colorField, base)}},
        {"numbers out of range leave the colour unthemed",
         "[themes]\ndefault=t\n[theme.t]\ncolorDialog=300,0,0\ncolorField=-1,0,0\n",
         "",
         "",
         {color(colorDialog, QColor()), color(colorField, QColor()), color(colorFieldReadOnly, QColor())}},
        {"numbers in C notation; a word is 0; a missing key the default",
         "[themes]\ndefault=t\n[theme.t]\nheightToolBar1Border=010\nheightToolBar2Border=0x10\n"
         "yPaddingTableIcons=word\n",
         "",
         "",
         {number(heightToolBar1Border, 8), number(heightToolBar2Border, 16), number(yPaddingTableIcons, 0),
          number(yPaddingGroupBarText, 4), number(99, 0)}},
        {"strings, with the general icon set for empty ones",
         "[themes]\ndefault=t\n[theme.t]\nnameIconSet=v2015\nnameButtonIconSet=\"\"\nsuffixButtonIconModeNormal=_n\n",
         "",
         "",
         {text(nameButtonIconSet, "v2015"), text(nameCommandOverviewIconSet, "v2015"),
          text(suffixButtonIconModeMarked, "_n"), text(nameToolBarDefaultIconSet, "v2014"), text(99, "")}},
        {"unknown ids are unthemed", "", "", "", {color(80, QColor()), color(-1, QColor())}},
    };
    // Numbers follow C notation, so 010 is 8 and 0x10 is 16; a word reads as 0, whereas a missing
    // key gives its default. An empty nameButtonIconSet takes v2015 from nameIconSet, and an unset
    // marked suffix takes the normal one, _n.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files(c.main, c.cfg, c.server);
        // A fresh object for each case, because init() keeps the earlier values if the named theme
        // group is missing.
        s3ThemeConfig theme;
        theme.init();
        check(theme, c.expects);
    }
}

TEST_F(ThemeTest, GradientsReadPositionsAndDirection)
{
    // Numbers come as red, green, blue and position. colorToolBar leaves out its last position,
    // which becomes 100. colorToolBar1 has one number after the last position, and that 1 makes it
    // horizontal. colorToolBar2 gives the positions 30, 10 and 150: 10 is raised to the 30 before
    // it and 150 is cut to 100, so the result is 30, 30, 100.
    files("[themes]\ndefault=t\n[theme.t]\ncolorToolBar=255,255,255,0,200,200,200\n"
          "colorToolBar1=255,255,255,0,200,200,200,100,1\ncolorToolBar2=1,1,1,30,2,2,2,10,3,3,3,150\n",
          "");
    s3ThemeConfig theme;
    theme.init();
    const s3ColorGradient vertical = theme.colorGradient(colorToolBar);
    ASSERT_EQ(vertical.count(), 2);
    EXPECT_EQ(vertical.colorAt(1), QColor(200, 200, 200));
    EXPECT_EQ(vertical.positionAt(0), 0);
    EXPECT_EQ(vertical.positionAt(1), 100);
    EXPECT_FALSE(vertical.isHorizontal());
    EXPECT_TRUE(theme.colorGradient(colorToolBar1).isHorizontal());
    const s3ColorGradient clamped = theme.colorGradient(colorToolBar2);
    EXPECT_EQ(clamped.positions(), (QVector<int>{30, 30, 100}));
    EXPECT_FALSE(clamped.isFull());
    EXPECT_TRUE(theme.hasColor(colorToolBar));
    // colorToolBarTable has no key, and neither hasColor() nor colorGradient() borrows
    // colorToolBar's value for it.
    EXPECT_FALSE(theme.hasColor(colorToolBarTable));
    EXPECT_TRUE(theme.colorGradient(colorToolBarTable).isEmpty());
    EXPECT_TRUE(theme.colorGradient(80).isEmpty());
}

TEST_F(ThemeTest, UserOptionsSwitchValuesOffUnlessTheThemeForcesItself)
{
    // The text ends inside [theme.t], so the forceTheme=true appended to it in the loop belongs to
    // that group.
    const QByteArray theme = "[theme.t]\ncolorToolBar=1,2,3\nxPaddingToolBar1LargeIcons=3\nnameToolBar1IconSet=big\n"
                             "colorDialog=4,5,6\nlogoName=:/Corporate/corporate/vozulogo.png\n";
    // With this option off, the toolbar colour, padding and icon set drop to their defaults, the
    // padding from 3 to 10, unless the theme forces itself. colorDialog does not depend on it, and
    // the logo stays empty either way.
    options->useToolBarBkgndColor = false;
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        files("[themes]\ndefault=t\n" + theme + (forced ? "forceTheme=true\n" : ""), "");
        s3ThemeConfig config;
        config.init();
        EXPECT_EQ(config.color(colorToolBar), forced ? QColor(1, 2, 3) : paletteColor(QPalette::Button));
        EXPECT_EQ(config.number(xPaddingToolBar1LargeIcons), forced ? 3 : 10);
        EXPECT_EQ(config.string(nameToolBar1IconSet), forced ? s3String("big") : s3String());
        EXPECT_EQ(config.color(colorDialog), QColor(4, 5, 6)) << "another option, still on";
        EXPECT_TRUE(config.corporateLogoName().isEmpty()) << "forcing plays no part for the logo";
    }
    options->useToolBarBkgndColor = true;
    s3ThemeConfig config;
    config.init();
    EXPECT_EQ(config.corporateLogoName(), s3String(":/Corporate/corporate/vozulogo.png"));
}

TEST_F(ThemeTest, ServerEntryNamesLogoAndForcesUnlessAForcingThemeNamesOne)
{
    struct Case
    {
        const char* theme;
        const char* name;
        const char* url;
    };
    // A logo in the server entry wins over the theme's unless the theme both forces itself and
    // names one: the second case gives theme.png, while the third forces without naming a logo and
    // still gets server.png.
    const Case cases[] = {
        {"logoName=theme.png\nlogoURL=https://theme/\n", "server.png", "https://server/"},
        {"logoName=theme.png\nlogoURL=https://theme/\nforceTheme=1\n", "theme.png", "https://theme/"},
        {"forceTheme=true\n", "server.png", "https://server/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        files(QByteArray("[srv]\ntheme=t\nlogoName=server.png\nlogoURL=https://server/\n[theme.t]\n") + c.theme, "",
              "srv");
        s3ThemeConfig config;
        config.init();
        EXPECT_EQ(config.corporateLogoName(), s3String(c.name));
        EXPECT_EQ(config.logoURL(), s3String(c.url));
    }
    // The server entry can force a theme that does not force itself.
    files("[srv]\ntheme=t\nforceTheme=true\n[theme.t]\ncolorToolBar=1,2,3\n", "", "srv");
    // With the option off an unforced theme would give the palette's button colour, so 1,2,3 shows
    // that forceTheme in [srv] was obeyed.
    options->useToolBarBkgndColor = false;
    s3ThemeConfig config;
    config.init();
    EXPECT_EQ(config.color(colorToolBar), QColor(1, 2, 3));
}

TEST_F(ThemeTest, MissingThemeGroupKeepsThePreviousValues)
{
    // Both entries sit in one file, so the server can be switched without new files; entry b names
    // a theme that has no group.
    files("[a]\ntheme=t\n[b]\ntheme=gone\n[theme.t]\ncolorDialog=1,2,3\n", "", "a");
    s3ThemeConfig config;
    config.init();
    EXPECT_EQ(config.sectionName(), s3String("theme.t"));
    s3User::instance()->setSettingsDir("b");
    // Must be the same object: its first init() loaded the values that this one has to leave
    // alone.
    config.init();
    EXPECT_EQ(config.color(colorDialog), QColor(1, 2, 3));
    EXPECT_EQ(config.sectionName(), s3String("theme.t"));
}

TEST_F(ThemeTest, SystemKeysAnd256ColourKeysWin)
{
    const s3String system = s3OSVersion::compactName();
    QByteArray body = "[themes]\ndefault=t\n[theme.t]\ncolorDialog=1,1,1\ncolorDialog256=2,2,2\nyPaddingTableIcons=5\n";
    // A key with the system's name after a dot wins over the plain key, so 4,4,4 beats 3,3,3 and 6
    // beats 5.
    if (!system.isEmpty())
        body += "colorField=3,3,3\ncolorField." + system.toUtf8() + "=4,4,4\nyPaddingTableIcons." + system.toUtf8() + "=6\n";
    files(body, "");
    s3ThemeConfig normal;
    normal.init();
    EXPECT_EQ(normal.color(colorDialog), QColor(1, 1, 1));
    s3ThemeConfig low;
    // Set before init(), which reads the keys; colorDialog256 then gives 2,2,2 instead of 1,1,1.
    low.setUse256Colors();
    low.init();
    EXPECT_EQ(low.color(colorDialog), QColor(2, 2, 2));
    EXPECT_EQ(low.color(colorDialogSmall), paletteColor(QPalette::Button)) << "the plain key is not consulted";
    // GTEST_SKIP() leaves the test at once, so the checks that need no system name come first.
    if (system.isEmpty())
        GTEST_SKIP() << "the system has no short name";
    EXPECT_EQ(normal.color(colorField), QColor(4, 4, 4));
    EXPECT_EQ(normal.number(yPaddingTableIcons), 6);
}

TEST_F(ThemeTest, ThemeFlagsSwitchTestFlagsOn)
{
    // Removed first, so that finding them later proves init() set them; TearDown() restores the
    // set.
    glob::testFlags()->remove(433);
    glob::testFlags()->remove(434);
    // The flags key takes a comma between numbers, unlike addFromText(), which reads "55,96" as
    // the single flag 0.
    files("[themes]\ndefault=t\n[theme.t]\nflags=433,434\ncolorDialog=1,2,3\n", "");
    s3ThemeConfig config;
    config.init();
    EXPECT_TRUE(glob::testFlags()->contains(433));
    EXPECT_TRUE(glob::testFlags()->contains(434));
}

TEST_F(ThemeTest, LogoAddressPerLanguageFromTheConfigurationFile)
{
    // No theme or server entry names an address, so the one in [logo] of vozugui.cfg is used.
    files("", "[logo]\nlogoURL=https://all/\n");
    s3ThemeConfig config;
    config.init();
    EXPECT_EQ(config.logoURL(), s3String("https://all/"));
}

TEST_F(ThemeTest, PaletteDefaultsAreTakenWhenTheThemeIsMade)
{
    const QPalette saved = QGuiApplication::palette();
    files("", "");
    // Made before the palette changes and never initialised, so the defaults must be in place
    // after construction. Were they looked up at the time of the call, seen would be 1,2,3.
    s3ThemeConfig config;
    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    QGuiApplication::setPalette(changed);
    const QColor seen = config.color(colorDialog);
    const bool isDefault = config.isDefaultColor(colorDialog);
    // The palette belongs to the whole application, so it is put back before the checks.
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(seen, saved.color(QPalette::Button));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(config.defaultColor(80), QColor());
}

TEST_F(ThemeTest, LoadingIsTracedKeyByKeyUnderItsFlag)
{
    // Static, so the lambda can reach it without a capture; its contents outlast one run of the
    // test, hence the clear().
    static QStringList traced;
    traced.clear();
    files("[themes]\ndefault=t\n[theme.t]\ncolorDialog=1,2,3\nheightToolBar1Border=7\nnameIconSet=v2015\n", "");
    s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { traced << line; });
    s3ThemeConfig config;
    {
        TestFlagsScope flags({152});
        config.init();
    }
    s3TestausProxy::instance()->setCallback(nullptr);
    // One opening line, then 80 colours, 19 numbers and 24 strings, 124 in all. Ids start at 0 for
    // each kind, so a colour's line is at id + 1, a number's at id + 81 and a string's at id +
    // 100.
    ASSERT_EQ(traced.size(), 1 + 80 + 19 + 24);
    EXPECT_TRUE(traced[0].startsWith("s3ThemeConfig::load(file='")) << traced[0].toStdString();
    EXPECT_TRUE(traced[0].endsWith("section='theme.t')"));
    EXPECT_EQ(traced[1], QStringLiteral("s3ThemeConfig::load()  id=00  color=#010203  key=colorDialog"));
    // This colour derives from the palette here, so its text is taken from the theme and replaces
    // the word "invalid".
    EXPECT_EQ(traced[6], QStringLiteral("s3ThemeConfig::load()  id=05  color=invalid  key=colorFieldReadOnly").replace("invalid", s3ColorToString(config.color(colorFieldReadOnly))));
    EXPECT_EQ(traced[81], QStringLiteral("s3ThemeConfig::load()  id=00  number=7  key=heightToolBar1Border"));
    EXPECT_EQ(traced[100], QStringLiteral("s3ThemeConfig::load()  id=00  string='v2015'  key=nameIconSet"));
}
