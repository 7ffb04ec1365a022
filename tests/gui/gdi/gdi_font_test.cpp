/*
 * Checks the fonts of native painting against Qt's: unit conversions, font handles, measuring and
 * eliding, then the references and descriptors that hand fonts out by alias. Expected values come
 * from Qt or from the screen's resolution where they depend on the machine, and from plain numbers
 * elsewhere. The tests need a running QGuiApplication with a primary screen and the DejaVu
 * families. Several change state shared by the whole process, such as test flags, the language,
 * the edit font options and the list of predefined fonts, and put it back for the tests that
 * follow.
 */
#include "gdi/s3applicationfont.h"
#include "gdi/s3font.h"
#include "gdi/s3fontmetrics.h"
#include "gdi/s3predefinedfont.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "gdi/s3selectfonthelper.h"

#include <core/s3language.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "../../support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only the test that registers a font file needs this path, and it is skipped if the file is
// missing. The others ask for the family by name.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The 50 is QFont::Normal on the weight scale from 0 to 99.
s3Font sans(int pointSize)
{
    return s3Font("DejaVu Sans", pointSize, 50, false, false, false, false);
}

std::wstring wide(const char* text)
{
    return QString::fromUtf8(text).toStdWString();
}

double dpiY()
{
    return QGuiApplication::primaryScreen()->logicalDotsPerInchY();
}

// A descriptor with a slot of its own, gone with the test.
struct Descriptor
{
    // The slot is declared before the descriptor, which keeps its address: it is initialised first
    // and still exists while the descriptor is destroyed. A copy would point at the slot of the
    // original.
    s3RefFont* slot = nullptr;
    s3RefFontDescriptor descriptor;
    Descriptor(const char* alias, const char* key, bool boldVariant = false)
        : descriptor(alias, key, &slot, false, false, boldVariant)
    {
    }
};

} // namespace

TEST(GdiFont, ConversionsBetweenGdiAndQtUnits)
{
    struct Weight
    {
        int in, out;
    };
    // A GDI weight of 0 means "don't care" and becomes Qt's normal 50, while 1 to 149 give the
    // lightest weight. From 850 on the result stays at 87.
    for (const Weight& w : {Weight{0, 50}, Weight{1, 0}, Weight{149, 0}, Weight{150, 12}, Weight{400, 50},
                            Weight{550, 63}, Weight{700, 75}, Weight{849, 81}, Weight{850, 87}, Weight{2000, 87}})
        EXPECT_EQ(s3QtFontWeight(w.in), w.out) << w.in;
    // The way back is no exact inverse: Qt's 50 gives 0, not 400, while its neighbours 49 and 51
    // give 400. So 400 becomes 50 and then 0.
    for (const Weight& w : {Weight{50, 0}, Weight{49, 400}, Weight{51, 400}, Weight{0, 100}, Weight{63, 600},
                            Weight{75, 700}, Weight{84, 900}, Weight{99, 900}})
        EXPECT_EQ(s3GdiFontWeight(w.in), w.out) << w.in;
    EXPECT_EQ(s3PixelHeightFromPointSize(0), 0);
    // A size of -1 counts as one point. Results are negative because GDI reads a negative height
    // as the character height without internal leading. At 96 dpi, 9 points are 12 pixels and give
    // -12.
    EXPECT_EQ(s3PixelHeightFromPointSize(-1), qRound(-dpiY() / 72.0));
    EXPECT_EQ(s3PixelHeightFromPointSize(9), -qRound(9 * dpiY() / 72.0));
    EXPECT_EQ(s3PointSizeFromPixelHeight(-qRound(9 * dpiY() / 72.0)), 9);

    QFont bold("DejaVu Sans", 10, QFont::Bold, true);
    bold.setStyleHint(QFont::Serif, QFont::PreferAntialias);
    bold.setUnderline(true);
    const LOGFONTW lf = s3LogFontFromQFont(bold);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, FF_ROMAN);
    EXPECT_EQ(QString::fromWCharArray(lf.lfFaceName), QStringLiteral("DejaVu Sans"));

    QFont pixels("DejaVu Sans");
    pixels.setPixelSize(17);
    // QFont::pointSize() is -1 for a font set in pixels, so a conversion by way of points would
    // lose the 17.
    EXPECT_EQ(s3LogFontFromQFont(pixels).lfHeight, -17) << "a font in pixels keeps its size";
}

TEST(GdiFont, HandleDrawsWithTheSameGlyphsAsTheQtFont)
{
    for (int pointSize : {8, 9, 12}) {
        SCOPED_TRACE(pointSize);
        const s3Font font = sans(pointSize);
        ASSERT_NE(font.hfont(), nullptr);
        LOGFONTW lf{};
        // GetObjectW returns the number of bytes it wrote, so a full LOGFONTW proves that the
        // handle is a live font.
        ASSERT_EQ(GetObjectW(font.hfont(), sizeof lf, &lf), int(sizeof lf));
        EXPECT_EQ(lf.lfHeight, s3PixelHeightFromPointSize(pointSize));
        EXPECT_EQ(QString::fromWCharArray(lf.lfFaceName), QStringLiteral("DejaVu Sans"));

        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font.hfont());
        const std::wstring text = wide("Kundennummer 4711, Mäßig");
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        const QFontMetrics qt(font);
        // Whole-pixel sizes draw alike in both looks.
        if (qFuzzyCompare(pointSize * dpiY() / 72.0, double(qRound(pointSize * dpiY() / 72.0)))) {
            // At 96 dpi, 9 and 12 points are exactly 12 and 16 pixels, but 8 points are 10.67. GDI
            // then uses the rounded 11, and widths may differ from Qt's.
            EXPECT_EQ(extent.cx, qt.horizontalAdvance(QString::fromStdWString(text)));
            EXPECT_EQ(tm.tmHeight, qt.ascent() + qt.descent());
        }
        EXPECT_EQ(extent.cy, tm.tmHeight);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
        // The name of this bit is misleading: in tmPitchAndFamily it is set for a font of variable
        // pitch.
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "variable pitch";
        WCHAR face[32] = {};
        // The result is the length of "DejaVu Sans", 11 characters without the closing zero.
        EXPECT_EQ(GetTextFaceW(dc, 32, face), 11);
        // The font is destroyed at the end of this pass, so it must be out of the context by then.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    // A copy has a handle of its own; the handle dies with its font.
    HFONT first = nullptr;
    {
        const s3Font a = sans(9);
        const s3Font b = a;
        first = a.hfont();
        EXPECT_NE(b.hfont(), first);
    }
    // GetObjectType gives 0 for a handle that no longer names an object. The value was kept from
    // inside the block, where both fonts have since been destroyed.
    EXPECT_EQ(GetObjectType(first), 0u);
}

TEST(GdiFont, StockFonts)
{
    EXPECT_EQ(s3StockFontName(true), s3String("SYSTEM_FIXED"));
    EXPECT_EQ(s3StockFontName(false), s3String("GUI_DEFAULT"));
    EXPECT_TRUE(s3IsStockFontName("GUI_DEFAULT"));
    EXPECT_FALSE(s3IsStockFontName("gui_default"));
    EXPECT_EQ(s3FontFromStockName("ANSI_FIXED"), nullptr);
    const std::unique_ptr<s3Font> gui(s3FontFromStockName("GUI_DEFAULT"));
    ASSERT_TRUE(gui);
    EXPECT_EQ(gui->family(), QApplication::font("QMessageBox").family());
    const std::unique_ptr<s3Font> fixed(s3FontFromStockName("SYSTEM_FIXED"));
    ASSERT_TRUE(fixed);
    // The fixed face depends on the system's smoothing type, so the test asks for it instead of
    // expecting one name.
    UINT smoothing = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothing, 0));
    EXPECT_EQ(fixed->family(), smoothing == FE_FONTSMOOTHINGCLEARTYPE ? "Consolas" : "Lucida Console");
    EXPECT_TRUE(fixed->isFixedPitch()) << "a monospace face stands in";
    EXPECT_EQ(fixed->styleHint(), QFont::TypeWriter);
}

TEST(GdiFont, CharacterUnitsAndTextSizes)
{
    // "M" 10 pixels wide, an average of 7.25 pixels, lines 16 apart.
    const s3CharacterUnits units{16, 725, 10};
    const struct
    {
        // The first three characters count as "M", the rest as average ones, and the fraction is
        // cut off. Ten characters are 30 + 7 * 7.25 = 80.75, so 80; four are 37.25, so 37.
        int chars, pixels;
    } widths[] = {{0, 0}, {-2, 0}, {1, 10}, {3, 30}, {4, 37}, {10, 80}};
    for (const auto& w : widths)
        EXPECT_EQ(units.charsToPixels(w.chars), w.pixels) << w.chars << " characters";
    // Beyond the 30 pixels of three "M", the remaining 50 are divided by 7.25, which gives 6 whole
    // characters and 9 in total. The 10 characters that made 80 pixels don't come back because
    // both directions round down.
    EXPECT_EQ(units.pixelSizeToCharSize(QSize(80, 32)), QSize(9, 2)) << "the two rules are no exact inverses";
    EXPECT_EQ(units.pixelSizeToCharSize(QSize(30, 15)), QSize(3, 0)) << "three widths of M by the plain division";
    EXPECT_EQ(units.pixelSizeToCharSize(QSize(0, 0)), QSize(0, 0));

    const s3Font font = sans(9);
    const s3FontMetrics m(font);
    ASSERT_TRUE(m.valid());
    EXPECT_EQ(m.units().widthOfM, m.horizontalAdvance(QLatin1Char('M')));
    EXPECT_EQ(m.charsToPixels(10), m.units().charsToPixels(10)) << "a font's metrics count by its own three numbers";
    EXPECT_EQ(m.sizeOfChars(2), QSize(2 * m.widthOfM(), m.lineSpacing()));

    const QSize line = m.size("Kunde");
    EXPECT_GT(line.width(), 0);
    // A line break at the end adds no further line, but an empty line between two texts counts
    // with the full line spacing, as the next check shows.
    EXPECT_EQ(m.size("Kunde\r\n"), line);
    EXPECT_EQ(m.size("Kunde\n\nKunde"), QSize(line.width(), 2 * line.height() + m.lineSpacing()));
    EXPECT_EQ(m.size(""), QSize(0, m.lineSpacing()));
    EXPECT_EQ(m.textSizeQt("Kunde", Qt::LeftToRight), m.QFontMetrics::size(0, "Kunde"));
    EXPECT_EQ(m.textSize("Kunde", nullptr), line);
    // The cast picks the constructor for a plain QFont, which brings no GDI handle to measure
    // with.
    const s3FontMetrics noContext(static_cast<const QFont&>(font));
    EXPECT_EQ(noContext.size("Kunde"), QSize(0, 0)) << "no device context measures nothing";
}

TEST(GdiFont, ElidedTextKeepsMnemonicsAndShortTexts)
{
    const s3FontMetrics m(sans(9));
    EXPECT_EQ(m.elidedText("   ", 1), s3String("   "));
    const s3String caption = "&Kundennummer und Lieferadresse";
    EXPECT_EQ(m.elidedText(caption, 10000), caption);
    // The "&" is not drawn, so the width is taken without it. The ellipsis needs room too, which
    // is why only the start "&Kunden" is expected and not the whole word.
    const s3String cut = m.elidedText(caption, m.horizontalAdvance("Kundennummer"));
    EXPECT_TRUE(cut.startsWith("&Kunden")) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    // A text that would shrink to two characters or fewer is returned whole, even though it is
    // wider than the space.
    EXPECT_EQ(m.elidedText("Kundennummer", m.horizontalAdvance("Ku")), s3String("Kundennummer"))
        << "at most two characters would be left";
}

TEST(GdiFont, ReferencesRowHeightsAndIconSizes)
{
    std::unique_ptr<s3RefFont> gui(s3CreateRefFont("GUI_DEFAULT", Qt::blue));
    ASSERT_TRUE(gui);
    EXPECT_EQ(gui->aliasName(), s3String("GUI_DEFAULT"));
    EXPECT_EQ(gui->color(), QColor(Qt::blue));
    EXPECT_EQ(gui->setColor(Qt::red), QColor(Qt::blue));
    EXPECT_EQ(s3CreateRefFont("NO_SUCH_FONT", Qt::black), nullptr);
    EXPECT_FALSE(s3IsValidRefFont(nullptr));
    EXPECT_EQ(s3QFontOfRefFont(nullptr), QGuiApplication::font());

    for (int pixelSize : {8, 11, 16, 22}) {
        SCOPED_TRACE(pixelSize);
        QFont f("DejaVu Sans");
        f.setPixelSize(pixelSize);
        s3RefFont ref(new s3Font(f), s3String(), Qt::black);
        const int h = ref.linesToPixels(1);
        // The offset is added to, not set, so it starts at a value other than 0. A line of 13
        // pixels gives a row of 20 + 3 = 23 and an offset of 5 + 3 = 8; one of 26 gives 29 and
        // leaves 5.
        int offset = 5;
        EXPECT_EQ(s3RowHeightAndOffset(&ref, &offset), qMax(h, 20) + 3);
        EXPECT_EQ(offset, 5 + (h < 20 ? (20 - h) / 2 : 0));
        EXPECT_EQ(s3IconSizeForFont(&ref), QSize(16, 16));
        glob::testFlags()->insert(400);
        // With the flag, icons follow the line height rounded down to a multiple of 4, so 26 gives
        // 24. Lines of 19 pixels or fewer keep the 16.
        EXPECT_EQ(s3IconSizeForFont(&ref), h > 19 ? QSize(h / 4 * 4, h / 4 * 4) : QSize(16, 16));
        // Must go before the next pass, whose first icon check expects the flag to be off.
        glob::testFlags()->remove(400);
    }
    EXPECT_EQ(s3RowHeight(nullptr), 23) << "no reference at all";
    EXPECT_EQ(s3TitleWidthInChars(""), 0);
    EXPECT_EQ(s3TitleWidthInChars("abc"), 4);

    HDC dc = GetDC(nullptr);
    const HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    {
        // The helper selects the font when it is built and puts the earlier one back when it goes,
        // hence the block of its own.
        const s3SelectFontHelper select(dc, gui.get());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), gui->font()->hfont());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
    ReleaseDC(nullptr, dc);
}

TEST(GdiFont, DescriptorsKeepReplacedReferencesAndMakeBoldVariants)
{
    Descriptor dialog("font_dlg", "font.screen.general", true);
    EXPECT_EQ(dialog.descriptor.aliasPrefix(), s3String("font_dlg_"));
    EXPECT_EQ(s3RefFontDescriptor::find("font_dlg"), &dialog.descriptor);
    dialog.descriptor.setGuiDefaultFont();
    s3RefFont* first = dialog.descriptor.refFont();
    ASSERT_TRUE(first);
    // As this descriptor was made with boldVariant, the current reference is a bold copy, apart
    // from the plain one that refFont() returns.
    s3RefFont* firstBold = dialog.descriptor.currentRefFont();
    ASSERT_NE(firstBold, first);
    EXPECT_TRUE(firstBold->font()->bold());

    QFont boldFont = *first->font();
    boldFont.setBold(true);
    auto* bold = new s3RefFont(new s3Font(boldFont), s3String(), Qt::black);
    dialog.descriptor.setRefFont(bold);
    EXPECT_EQ(dialog.descriptor.currentRefFont(), bold) << "a bold font needs no variant";
    // Replacing a font does not free the old reference at once, so pointers handed out before stay
    // usable while the descriptor lives.
    EXPECT_TRUE(first->font()->hfont()) << "the replaced reference lives on";
    EXPECT_TRUE(firstBold->font()->hfont()) << "and so does its bold variant, until the descriptor goes";
    EXPECT_EQ(s3QFontOfDescriptor(&dialog.descriptor, false), QFont(*bold->font()));
    EXPECT_EQ(s3QFontOfDescriptor(nullptr, true).bold(), true);
    // The replaced reference is the descriptor's to free, when it goes.

    EXPECT_EQ(dialog.descriptor.defaultFontName(), s3String("GUI_DEFAULT"));
    Descriptor empty("", "");
    EXPECT_EQ(empty.descriptor.aliasPrefix(), s3String());

    // Sections and aliases follow the language's script and charset.
    const s3String language = s3CurrentLanguage();
    // The language holds for the whole process, so the earlier one is saved above and set again at
    // the end. An empty settings key stays empty and gets no script suffix.
    ASSERT_TRUE(s3SetLanguage("R", s3String()));
    EXPECT_EQ(dialog.descriptor.settingsKey(), s3String("font.screen.general.Cyrillic"));
    EXPECT_EQ(dialog.descriptor.charsetAlias(), s3String("font_dlg.RUSSIAN_CHARSET"));
    EXPECT_EQ(empty.descriptor.settingsKey(), s3String());
    ASSERT_TRUE(s3SetLanguage("E", s3String()));
    EXPECT_EQ(dialog.descriptor.settingsKey(), s3String("font.screen.general"));
    EXPECT_EQ(dialog.descriptor.charsetAlias(), s3String("font_dlg"));
    s3SetLanguage(language, s3String());
}

TEST(GdiFont, EditFieldFontFollowsTheOptions)
{
    // The edit field's font is looked up by alias, so all four descriptors must exist while the
    // cases run. The cases compare addresses, not fonts.
    Descriptor dlg("font_dlg", ""), edit("font_dlgedit", ""), multi("font_dlgeditmulti", ""), editor("font_lg1", "");
    struct Case
    {
        bool multiLine, single, multiOption, force;
        const s3RefFontDescriptor* expected;
    };
    // A single-line field looks only at its own option. A multi-line field ignores that one: its
    // option alone gives the edit font, force alone the editor font, both together the multi-line
    // font, and neither the dialog font.
    const Case cases[] = {
        {false, false, false, false, &dlg.descriptor},
        {false, true, false, false, &edit.descriptor},
        {true, true, false, false, &dlg.descriptor},
        {true, false, true, false, &edit.descriptor},
        {true, false, true, true, &multi.descriptor},
        {true, false, false, true, &editor.descriptor},
        {false, false, true, true, &dlg.descriptor},
    };
    for (const Case& c : cases) {
        useFontSingleEdit = c.single;
        useFontMultiEdit = c.multiOption;
        forceDlgFontEditMultiFixed = c.force;
        EXPECT_EQ(s3EditFieldFont(c.multiLine), c.expected)
            << c.multiLine << c.single << c.multiOption << c.force;
    }
    // These options are global and would otherwise change the fonts that later tests get.
    useFontSingleEdit = useFontMultiEdit = forceDlgFontEditMultiFixed = false;
}

TEST(GdiFont, PredefinedFontsAndInstalledFamilies)
{
    EXPECT_TRUE(s3IsFontAvailable("DejaVu Sans"));
    EXPECT_FALSE(s3IsFontAvailable("No Such Family 4711"));
    s3PredefinedFont fixed("ansi_fixed");
    // Known before setup() has named a family, so the pitch follows from the alias.
    EXPECT_TRUE(fixed.isFixedPitch());
    EXPECT_TRUE(fixed.setup("Fest", "DejaVu Sans Mono", 11, Qt::darkBlue, true, false));
    s3PredefinedFont missing("SCREEN");
    EXPECT_FALSE(missing.isFixedPitch());
    EXPECT_FALSE(missing.setup("Bildschirm", "No Such Family 4711", 9, QColor(), false, false));
    s3Font* font = nullptr;
    QColor color;
    // After the failed setup() there is no font to make, and the caller's pointer stays null.
    EXPECT_FALSE(missing.createFont(&font, &color));
    EXPECT_EQ(font, nullptr);

    s3PredefinedFonts().append(fixed);
    std::unique_ptr<s3RefFont> ref(s3CreateRefFont("ansi_fixed", Qt::black));
    // The list is shared by the process, so it is emptied as soon as the reference is made. The
    // checks below show that the reference does not need the entry any more.
    s3PredefinedFonts().clear();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->font()->family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(ref->font()->pointSize(), 11);
    EXPECT_TRUE(ref->font()->bold());
    EXPECT_EQ(ref->color(), QColor(Qt::darkBlue)) << "the alias's colour wins";
    EXPECT_TRUE(ref->isFixedPitch());
    EXPECT_FALSE(s3FindPredefinedFont("", nullptr));
}

TEST(GdiFont, ApplicationFontIsRegisteredOncePerContent)
{
    if (!QFile::exists(kDejaVu))
        GTEST_SKIP() << kDejaVu << " is missing";
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.ttf");
    // The copy has the same bytes under another path, so finding it already loaded proves that the
    // content is compared and not the file name.
    ASSERT_TRUE(QFile::copy(kDejaVu, copy));
    static QStringList traced;
    traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { traced << line; });
    // Set around just these three calls, each of which is expected to trace one line.
    glob::testFlags()->insert(143);
    const QFont a = s3ApplicationFont::add(kDejaVu);
    const QFont b = s3ApplicationFont::add(copy);
    const QFont missing = s3ApplicationFont::add(dir.filePath("missing.ttf"));
    glob::testFlags()->remove(143);
    s3TestausProxy::instance()->setCallback(nullptr);
    EXPECT_EQ(a.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(a.styleStrategy(), QFont::PreferQuality);
    EXPECT_EQ(b, a);
    EXPECT_TRUE(missing.family().isEmpty());
    // An ASSERT, because the checks below index into the list and must not run if lines are
    // missing.
    ASSERT_EQ(traced.size(), 3);
    EXPECT_TRUE(traced[1].contains("bereits geladen: font.family()=\"DejaVu Sans\"")) << traced[1].toStdString();
    EXPECT_TRUE(traced[2].contains("Datei konnte nicht geoeffnet werden: ")) << traced[2].toStdString();

    QFile text(dir.filePath("text.ttf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a font");
    // Closing writes the buffered bytes to disk before the file is read as a font.
    text.close();
    EXPECT_TRUE(s3ApplicationFont::add(text.fileName()).family().isEmpty());
}
