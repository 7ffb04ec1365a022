// The font manager over real settings files: aliases from the main ini file
// and "vozugui.cfg", the configurable fonts from the local file in either
// format, damaged values, and fonts written back and read at the next start.
#include "gdi/s3fontmanager.h"
#include "gdi/s3predefinedfont.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Lines traced during the running test, one per line of text. It sits at file scope because the
// callback that fills it captures nothing; SetUp empties it, so a test sees only its own lines.
QString g_traced;

// Settings paths, trace callback and loaded fonts are state of the whole process, so SetUp points
// them at a fresh directory and TearDown undoes them for the next test.
class FontManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3String error;
        // A failed ASSERT here leaves SetUp and skips the test body, but TearDown still runs, so
        // it must cope with a half-finished set-up.
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        bool fatal = false;
        ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(m_dir.filePath("local")), &fatal, &error));
        s3Settings::setGuiDir(s3String(m_dir.path()));
        s3Settings::setMainIniOverride(s3String(m_dir.filePath("vozugui.ini")));
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { g_traced += line + "\n"; });
    }
    // The callback goes first, so nothing traced while the fonts are released is collected. The
    // directory still exists here, as m_dir is destroyed only with the fixture, after TearDown.
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        s3ExitFonts();
        s3Settings::setMainIniOverride(s3String());
        s3Settings::setGuiDir(s3String());
    }
    // A name starting with '/' is used as it stands, any other is placed below m_dir. An existing
    // file is replaced. The version section is put in front, so text has to begin with a section
    // header of its own. A failed ASSERT leaves only this helper, not the calling test.
    void write(const char* name, const QByteArray& text)
    {
        QFile f(name[0] == '/' ? QString::fromLatin1(name) : m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[version]\nformat=2\n" + text);
    }
    // The path is asked from s3Settings, so this works only after SetUp has set the local
    // directory.
    void writeLocal(const QByteArray& text)
    {
        QFile f(s3Settings::localSettingsDir() + QLatin1Char('/') + s3Settings::localFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[version]\nformat=2\n" + text);
    }
    // Looks the alias up anew on each call, so a test sees the font in force now, not one from
    // before the last s3InitFonts. Returns null for an unknown alias.
    static const s3RefFont* font(const char* alias)
    {
        const s3RefFontDescriptor* d = s3RefFontDescriptor::find(s3String(alias));
        return d ? d->refFont() : nullptr;
    }

    QTemporaryDir m_dir;
    TestFlagsScope m_flags;
};

TEST_F(FontManager, AliasesComeFromTheMostSpecificSectionOfTheMainFileBeforeTheConfiguration)
{
    write("vozugui.ini", "[fontAlias]\nSANS=fontSans\nMISSING=fontMissing\nMONO_FIXED=fontMono\nEMPTY=\n"
                         "[fontSans]\nfaceName=DejaVu Sans\nmenuItemTitle=Normal\npointSize=11\ncolor=0 0 128\n"
                         "[fontMissing]\nfaceName=Nicht Installiert Sans\n"
                         "[fontMono]\nfaceName=DejaVu Sans Mono\npointSize=10\n");
    // CFG stands in the general section and SERIF in the specific one. Only SERIF is expected, so
    // one section is used as a whole and the two are not merged.
    write("vozugui.cfg", "[fontAlias]\nCFG=fontCfg\n[fontAliasWin]\nSERIF=fontSerif\n"
                         "[fontCfg]\nfaceName=DejaVu Serif\n[fontSerif]\nfaceName=DejaVu Serif\nbold=true\n");
    s3InitPredefinedFontList();
    // "fontAliasWin" of the configuration is more specific than the main file's "fontAlias".
    ASSERT_EQ(s3PredefinedFonts().size(), 1);
    EXPECT_EQ(s3PredefinedFonts()[0].name(), s3String("SERIF"));

    // The main file as another installation has it (a file is read once per program run).
    s3Settings::setMainIniOverride(s3String(m_dir.filePath("other.ini")));
    // The same entries as before, now under "fontAliasWin", so both files offer an equally
    // specific section and the order of the files decides.
    write("other.ini", "[fontAliasWin]\nSANS=fontSans\nMISSING=fontMissing\nMONO_FIXED=fontMono\nEMPTY=\n"
                       "[fontSans]\nfaceName=DejaVu Sans\nmenuItemTitle=Normal\npointSize=11\ncolor=0 0 128\n"
                       "[fontMissing]\nfaceName=Nicht Installiert Sans\n"
                       "[fontMono]\nfaceName=DejaVu Sans Mono\npointSize=10\n");
    s3InitPredefinedFontList();
    QStringList names;
    for (const s3PredefinedFont& f : s3PredefinedFonts())
        names << f.name();
    // SERIF is gone, so the second run replaced the list instead of adding to it. EMPTY, which
    // names no section, is left out too. The order differs from the file, which names SANS first.
    EXPECT_EQ(names, (QStringList{"MONO_FIXED", "SANS"})) << "the main file wins; a face not installed is left out";
    EXPECT_EQ(s3DefaultFixedFontAlias(), s3String("MONO_FIXED"));
    EXPECT_EQ(s3DefaultProportionalFontAlias(), s3String("SANS"));
    // Braces are needed: with parentheses this line would declare a function.
    s3PredefinedFont sans{s3String()};
    ASSERT_TRUE(s3FindPredefinedFont(s3String("SANS"), &sans));
    EXPECT_EQ(sans.menuItemTitle(), s3String("Normal"));
    // The null target asks only whether the alias exists.
    EXPECT_FALSE(s3FindPredefinedFont(s3String("MISSING"), nullptr));
    EXPECT_FALSE(s3FindPredefinedFont(s3String(), nullptr));
}

TEST_F(FontManager, TheConfiguredFontsAreReadInEitherFormatAndDamagedValuesGiveDefaults)
{
    write("vozugui.ini", "[fontAlias]\nSANS=fontSans\nMONO_FIXED=fontMono\n"
                         "[fontSans]\nfaceName=DejaVu Sans\npointSize=12\ncolor=0 0 128\n"
                         "[fontMono]\nfaceName=DejaVu Sans Mono\npointSize=10\n");
    // One section per case of the table below: an alias in place of a face, a real face with
    // damaged values, a proportional face where a fixed one is required, and a section in the old
    // format.
    writeLocal("[font.screen.general]\nfamily=SANS\n"
               "[font.screen.edit]\nfamily=DejaVu Serif\npointSize=gross\nweight=75\nitalic=vielleicht\nStrikeOut=true\n"
               "[font.screen.editmulti]\nfamily=DejaVu Sans\npointSize=10\n"
               "[font_lg1]\nfacename=DejaVu Sans Mono\nheight=-16\nweight=700\nstyle=1\npitch=FIXED_PITCH\n");
    s3InitFonts(false);
    struct Case
    {
        const char* alias;
        const char* family;
        int pointSize; // 0: not checked
        bool bold, italic, strikeOut;
        // An invalid colour means not checked.
        QColor colour;
    } cases[] = {
        {"font_dlg", "DejaVu Sans", 12, false, false, false, QColor(0, 0, 128)},      // the alias's face, size, colour
        {"font_dlgedit", "DejaVu Serif", 9, true, false, true, QColor(Qt::black)},    // damaged size and flag: defaults
        {"font_dlgeditmulti", "DejaVu Sans Mono", 10, false, false, false, QColor()}, // proportional: the fixed default
        {"font_lg1", "DejaVu Sans Mono", 0, true, true, false, QColor(Qt::black)},    // the old format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        const s3RefFont* ref = font(c.alias);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->font()->family(), QString::fromLatin1(c.family));
        if (c.pointSize > 0) {
            EXPECT_EQ(ref->font()->pointSize(), c.pointSize);
        }
        EXPECT_EQ(ref->font()->bold(), c.bold);
        EXPECT_EQ(ref->font()->italic(), c.italic);
        EXPECT_EQ(ref->font()->strikeOut(), c.strikeOut);
        if (c.colour.isValid()) {
            EXPECT_EQ(ref->color(), c.colour);
        }
    }
    // The first two messages come from the "font.screen.edit" section and quote key and raw value;
    // the third comes from the proportional face given for "font.screen.editmulti".
    EXPECT_TRUE(g_traced.contains(QLatin1String("pointSize='gross'"))) << qPrintable(g_traced);
    EXPECT_TRUE(g_traced.contains(QLatin1String("italic='vielleicht'"))) << qPrintable(g_traced);
    EXPECT_TRUE(g_traced.contains(QLatin1String("not fixed pitch"))) << qPrintable(g_traced);
    EXPECT_NE(font("font_dlgtoolbar"), nullptr);
    // The local file has no section for the tool bar; 0 0 128 reaches it from the alias SANS by
    // way of "font.screen.general".
    EXPECT_EQ(font("font_dlgtoolbar")->color(), QColor(0, 0, 128)) << "the tool bar takes the dialog font's colour";

    // A second run without force reads nothing new; a forced one does.
    writeLocal("[font.screen.general]\nfamily=DejaVu Serif\npointSize=14\n");
    s3InitFonts(false);
    EXPECT_EQ(font("font_dlg")->font()->family(), QStringLiteral("DejaVu Sans"));
    s3InitFonts(true);
    EXPECT_EQ(font("font_dlg")->font()->family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font("font_dlg")->font()->pointSize(), 14);
}

TEST_F(FontManager, AFontChosenOrNamedIsWrittenBackAndReadAtTheNextStart)
{
    // Leaves only the version section, so no font is configured at the start.
    writeLocal("");
    s3InitFonts(false);
    s3RefFontDescriptor* dialog = s3RefFontDescriptor::find(s3Literal("font_dlg"));
    ASSERT_NE(dialog, nullptr);
    // Weight 75 reads back as bold, and the two true flags as italic and underline.
    s3Font chosen(s3String("DejaVu Serif"), 13, 75, false, true, true, false);
    const s3RefFont chosenRef(new s3Font(chosen), s3String(), QColor(10, 20, 30));
    // Saving the full font first matters: it puts a colour under the key, which setFontName then
    // has to remove. Without this step the check for a missing colour would prove nothing.
    s3SaveRefFont(dialog->settingsKey(), &chosenRef);
    dialog->setFontName(s3String("DejaVu Sans Mono"));
    EXPECT_EQ(font("font_dlg")->font()->family(), QStringLiteral("DejaVu Sans Mono")) << "in force at once";
    // Reads the key through a settings object of its own, so the check covers what was stored and
    // not just the font in memory.
    s3Settings written(5, s3Literal("font.screen.general"));
    EXPECT_EQ(written.read(s3Literal("family"), s3String()), s3String("DejaVu Sans Mono"));
    EXPECT_FALSE(written.contains(s3Literal("color"))) << "a family alone has no colour";

    s3SaveRefFont(s3Literal("font.screen.edit"), &chosenRef);
    // Stands for the end of the program. After it an unforced s3InitFonts reads the settings
    // again, which it does not do while fonts are loaded.
    s3ExitFonts();
    s3InitFonts(false);
    const s3RefFont* edit = font("font_dlgedit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->font()->family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(edit->font()->pointSize(), 13);
    EXPECT_TRUE(edit->font()->bold());
    EXPECT_TRUE(edit->font()->italic());
    EXPECT_TRUE(edit->font()->underline());
    EXPECT_EQ(edit->color(), QColor(10, 20, 30));
    // The family set by name alone has to survive the restart as well, next to the fully described
    // edit font.
    EXPECT_EQ(font("font_dlg")->font()->family(), QStringLiteral("DejaVu Sans Mono"));
}

} // namespace
