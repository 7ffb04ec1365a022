// One small form in both looks, drawn from the same theme and the same
// application font: the Qt look paints with QPainter and a QLineEdit, the
// native look through GDI on the native window layer. Both are grabbed and
// compared at known places. With WINVYX_LOOK_SHOTS set to a folder, the two
// pictures are written there.
#include "gdi/s3applicationfont.h"
#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3selectfonthelper.h"
#include "gdi/s3styledrawing.h"
#include "zapp/zcontrol.h"
#include "zapp/zframewinex.h"
#include "zapp/zpaneex.h"

#include <core/s3color.h>
#include <core/s3settings.h>
#include <core/s3themeconfig.h>

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include "../../support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both looks draw with this one font file, so their glyphs can be compared pixel by pixel. Where
// the file is absent the fixture skips the test.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Where each part of the form stands, in both looks.
const QRect kWindow(0, 0, 360, 110);
// QRect::right() and bottom() are the last pixels inside, so the bar covers x 10 to 349 and y 10
// to 31.
const QRect kBar(10, 10, 340, 22);
const QPoint kBarText(16, 13);
const QPoint kLabel(10, 52);
const QRect kLabelArea(10, 48, 64, 24);
const QRect kField(80, 48, 220, 24);
const QString kBarCaption = QStringLiteral("Kunde");
const QString kLabelCaption = QStringLiteral("Name");
const QString kFieldText = QStringLiteral("Muster AG");

// Only the keys of the theme group; SetUp puts the version and the group header in front. Values
// are either a colour name or a plain red, green, blue triple.
const QByteArray kTheme = "colorDialog=vozuERP2015_brandhellgrau\n"
                          "colorGroupBar=vozuERP2015_brandgruen\n"
                          "colorGroupBarText=weiss\n"
                          "colorGroupText=vozuERP2015_brandschwarz\n"
                          "colorField=255,250,230\n";

// The form as an ordinary Qt widget: paintEvent draws the background, the bar and both captions,
// while the field is a real child QLineEdit that paints itself on top. Colours are looked up in
// the theme while painting, except the field's, which the constructor puts into the palette, so
// the theme must be loaded before the widget is built.
class QtLook : public QWidget
{
public:
    explicit QtLook(const s3Font& font) : m_font(font)
    {
        setGeometry(kWindow.translated(50, 50));
        auto* field = new QLineEdit(kFieldText, this);
        field->setGeometry(kField);
        field->setFont(font);
        field->setFocusPolicy(Qt::NoFocus); // no text cursor in the picture
        QPalette palette = field->palette();
        // Base is the palette role a QLineEdit fills its background with; changing only this role
        // leaves the text colour to the default palette.
        palette.setColor(QPalette::Base, s3ThemeColor(colorField));
        field->setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), s3ThemeColor(colorDialog));
        s3FillGradient(&p, kBar, s3ThemeColorGradient(colorGroupBar));
        p.setFont(m_font);
        // QPainter::drawText takes a point on the baseline, whereas TextOutW by default takes the
        // top left corner of the text. Adding the ascent makes kBarText and kLabel mean the top
        // left corner in both looks.
        const int ascent = QFontMetrics(m_font).ascent();
        p.setPen(s3ThemeColor(colorGroupBarText));
        p.drawText(kBarText + QPoint(0, ascent), kBarCaption);
        p.setPen(s3ThemeColor(colorGroupText));
        p.drawText(kLabel + QPoint(0, ascent), kLabelCaption);
    }

private:
    s3Font m_font;
};

// The pane paints the same form through GDI with the font's handle selected.
class NativePane : public zPaneEx
{
public:
    explicit NativePane(const s3RefFont* ref) : m_ref(ref) {}
    LRESULT paint(HDC dc) override
    {
        // A RECT ends one past its last pixel, so width and height serve directly as right and
        // bottom here.
        const RECT all{0, 0, kWindow.width(), kWindow.height()};
        FillRect(dc, &all, s3GetBrush(s3ThemeColor(colorDialog)));
        // The +1 turns QRect's inclusive edges into exclusive ones: right() is 349 and becomes
        // 350, bottom() is 31 and becomes 32. Without it the bar would be one column and one row
        // short of the Qt picture.
        const RECT bar{kBar.left(), kBar.top(), kBar.right() + 1, kBar.bottom() + 1};
        // A brush has one colour, so the first colour of the gradient stands for the whole bar.
        // That equals the Qt look as long as the theme gives the bar a single colour, which the
        // two bar probes of the test check.
        FillRect(dc, &bar, s3GetBrush(s3ThemeColorGradient(colorGroupBar).colorAt(0)));
        // This has to be a named local: it lives until paint returns and so spans both text calls,
        // while a temporary would be destroyed at the end of its own statement.
        const s3SelectFontHelper select(dc, m_ref);
        // In the default opaque mode TextOutW fills the box behind the glyphs with the background
        // colour, and inkBox would then measure that box instead of the letters.
        SetBkMode(dc, TRANSPARENT);
        text(dc, kBarText, kBarCaption, colorGroupBarText);
        text(dc, kLabel, kLabelCaption, colorGroupText);
        return 1;
    }

private:
    static void text(HDC dc, const QPoint& at, const QString& caption, int colorId)
    {
        SetTextColor(dc, s3ColorToColorRef(s3ThemeColor(colorId)));
        const std::wstring units = caption.toStdWString();
        TextOutW(dc, at.x(), at.y(), units.c_str(), int(units.size()));
    }
    // Not owned. The test declares its s3RefFont before the NativeLook, so the font is destroyed
    // after the pane that points to it.
    const s3RefFont* m_ref;
};

// The same form as three nested native windows. Members are destroyed in reverse order of
// declaration, so the field goes before the pane and the pane before the frame; keep parents
// declared ahead of their children.
struct NativeLook
{
    zFrameWinEx frame;
    NativePane pane;
    zEditBase field;

    // Works from the outside in: each child gets its parent and geometry before create(), and its
    // parent has been created by then. Showing runs the other way, with the frame last, so pane
    // and field are already marked visible when the frame appears.
    explicit NativeLook(const s3RefFont* ref) : pane(ref)
    {
        frame.setGeometry(kWindow.translated(50, 50));
        frame.setWindowTitle("Kunde");
        frame.create();
        pane.setNativeParent(&frame);
        // The pane starts at 0, 0 of the frame and has the form's full size, so kField and the
        // text positions apply inside it without conversion.
        pane.setGeometry(kWindow);
        pane.create();
        pane.setBackgroundColor(s3ThemeColor(colorDialog));
        field.setNativeParent(&pane);
        field.setGeometry(kField);
        field.create();
        field.setFont(*ref->font());
        field.setBackgroundColor(s3ThemeColor(colorField));
        field.setForegroundColor(Qt::black);
        field.setText(kFieldText);
        pane.setVisible(true);
        field.setVisible(true);
        frame.setVisible(true);
    }
};

// The box of the pixels that differ from the background inside an area.
QRect inkBox(const QImage& image, const QRect& area, const QColor& background)
{
    // A default QRect is null, and uniting it with another rectangle gives that other one, so the
    // first differing pixel starts the box. Ink at (12, 15) and (18, 25) gives x 12 to 18, a width
    // of 7. With no ink the box stays empty, which the test checks for.
    QRect box;
    // The bounds are inclusive, matching QRect. The area must lie inside the image, because
    // pixelColor returns an invalid colour outside it and that would count as ink.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Looks for an exact match. Smoothed glyph edges are blends with the background, so for text this
// needs at least one fully covered pixel.
bool hasColor(const QImage& image, const QRect& area, const QColor& color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

// Loads the small theme into the process-wide configuration before the test and clears it
// afterwards, so that other tests don't inherit its colours. GoogleTest calls TearDown after a
// skip or a fatal failure in SetUp as well; clearing must therefore also work when nothing was
// loaded.
class LookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFile::exists(kDejaVu))
            GTEST_SKIP() << kDejaVu << " is missing";
        const QString name = dir.filePath("theme.ini");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[version]\nformat=2\n[theme.look]\n" + kTheme);
        // Closing flushes the buffered text to disk before the settings open the file by its name.
        f.close();
        glob::themeConfig()->load(s3Settings(name, 0, "theme.look"));
    }
    void TearDown() override { glob::themeConfig()->clear(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LookTest, BothLooksDrawTheSameThemeColoursAndFonts)
{
    const QFont application = s3ApplicationFont::add(kDejaVu);
    ASSERT_FALSE(application.family().isEmpty());
    // 9 points are 12 whole pixels at the tests' 96 dots per inch.
    s3RefFont ref(new s3Font(application.family(), 9, 50, false, false, false, false), s3String(), Qt::black);

    QtLook qt(*ref.font());
    qt.show();
    NativeLook native(&ref);
    // The pane is the frame's client area: the frame's own border stays out of the picture.
    QWidget* nativeTop = QWidgetFromWindow(native.pane.winHWnd());
    ASSERT_TRUE(nativeTop);
    QImage qtImage = qt.grab().toImage();
    nativeTop->grab();
    QImage nativeImage = nativeTop->grab().toImage(); // the first paint takes the colours the parent answered
    // The probes below use form coordinates as pixel coordinates, so both pictures must be exactly
    // 360 x 110. A screen scaled by a device pixel ratio would give a larger image and stop here.
    ASSERT_EQ(qtImage.size(), kWindow.size());
    ASSERT_EQ(nativeImage.size(), kWindow.size());
    // Saved ahead of the colour and text checks, so the pictures are there when one of those
    // fails. QImage::save doesn't create folders, so the folder has to exist.
    if (!qEnvironmentVariableIsEmpty("WINVYX_LOOK_SHOTS")) {
        const QDir shots(qEnvironmentVariable("WINVYX_LOOK_SHOTS"));
        qtImage.save(shots.filePath("look.qt.png"));
        nativeImage.save(shots.filePath("look.native.png"));
    }

    const QColor dialog = s3ThemeColor(colorDialog);
    const QColor bar = s3ThemeColor(colorGroupBar);
    const QColor field = s3ThemeColor(colorField);
    // Pins one named colour to its numbers. The other expectations come from the same theme lookup
    // as the drawing, so a theme that failed to load could otherwise agree with itself.
    ASSERT_EQ(dialog, QColor(203, 204, 206));
    struct Probe
    {
        const char* what;
        QPoint at;
        QColor expected;
    };
    // Places clear of text and frames, where both looks must show the flat theme colour. The
    // field's probe is (287, 59): right() is 299, less 12, well past the end of the short text.
    const Probe probes[] = {
        {"window background", QPoint(355, 105), dialog},
        {"background between the parts", QPoint(5, 40), dialog},
        {"group bar", QPoint(300, 20), bar},
        {"group bar's left end", QPoint(10, 10), bar},
        {"field background", QPoint(kField.right() - 12, kField.center().y()), field},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(s3ColorToString(qtImage.pixelColor(p.at)), s3ColorToString(p.expected));
        EXPECT_EQ(s3ColorToString(nativeImage.pixelColor(p.at)), s3ColorToString(p.expected));
    }

    // The texts take the same pixels in the theme's colours: same font, same metrics.
    const QRect barText(kBar.left() + 2, kBar.top(), 80, kBar.height());
    const QRect qtBar = inkBox(qtImage, barText, bar);
    EXPECT_FALSE(qtBar.isEmpty());
    EXPECT_EQ(qtBar, inkBox(nativeImage, barText, bar));
    const QRect qtLabel = inkBox(qtImage, kLabelArea, dialog);
    EXPECT_FALSE(qtLabel.isEmpty());
    EXPECT_EQ(qtLabel, inkBox(nativeImage, kLabelArea, dialog));
    // The measured width is the advance, which includes the blank space at the sides of the outer
    // glyphs. A measured width of 36, say, admits ink of 33 to 36 pixels.
    const int measured = ref.textSizeQt(kLabelCaption, Qt::LeftToRight).width();
    EXPECT_LE(qtLabel.width(), measured);
    EXPECT_GE(qtLabel.width(), measured - 3) << "the label's ink is its measured text less the glyphs' bearings";
    // Equal boxes would also result from text in a wrong but matching colour, so the exact text
    // colours are looked for in both pictures.
    for (const QImage* image : {&qtImage, &nativeImage}) {
        EXPECT_TRUE(hasColor(*image, barText, Qt::white));
        EXPECT_TRUE(hasColor(*image, kLabelArea, s3ThemeColor(colorGroupText)));
    }
    // The field shows its text in the application font in both looks.
    const QRect fieldText(kField.left() + 1, kField.top() + 2, 100, kField.height() - 4);
    EXPECT_FALSE(inkBox(qtImage, fieldText, field).isEmpty());
    EXPECT_FALSE(inkBox(nativeImage, fieldText, field).isEmpty());
    EXPECT_EQ(inkBox(qtImage, fieldText, field).width(), inkBox(nativeImage, fieldText, field).width());
}
