/*
 * Pairs a Qt font with a Win32 font handle made from it, and converts sizes, weights and whole
 * fonts between Qt and GDI. Each constructor first settles the QFont part and then runs init(),
 * which turns the result into a LOGFONTW and creates the handle. Assignment deletes the old handle
 * and runs init() again, and the destructor deletes the last one. A QFont setter called after that
 * does not reach the handle. The stock font names resolve to new s3Font objects here, built on the
 * message box font.
 */
#include "gdi/s3font.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Test flag 143 turns on the font traces; the metrics and the font manager look at the same flag.
bool traced()
{
    return glob::testFlags()->contains(143);
}

s3String fontValues(const s3String& family, int pointSize, int weight, bool fixedPitch)
{
    return s3FormatKeyValue("family", family) + s3FormatKeyValue("pointSize", pointSize) + s3FormatKeyValue("weight", weight) + s3FormatKeyValue("fixedPitch", fixedPitch);
}

// Without a primary screen the conversions count with 96 dpi, at which 9 points are 12 pixels.
double screenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QFont messageBoxFont()
{
    return QApplication::font("QMessageBox");
}

} // namespace

s3Font::s3Font() : QFont(QApplication::font())
{
    init();
}

// The weight is on Qt's scale, where 50 is normal and 75 bold; s3QtFontWeight() converts a GDI
// weight first. The setters must come before init(), because the handle is built from the state
// they leave.
s3Font::s3Font(const s3String& family, int pointSize, int weight, bool fixedPitch, bool italic, bool underline,
               bool strikeOut)
    : QFont(family, pointSize, weight, italic)
{
    setFixedPitch(fixedPitch);
    setUnderline(underline);
    setStrikeOut(strikeOut);
    if (traced())
        s3TestausProxy::instance()->write(s3Literal("s3Font::s3Font(%1)")
                                              .arg(fontValues(family, pointSize, weight, fixedPitch)));
    init();
}

s3Font::s3Font(const QFont& font) : QFont(font)
{
    if (traced())
        s3TestausProxy::instance()->write(s3Literal("s3Font::s3Font(const INHERITED&)%1")
                                              .arg(fontValues(family(), pointSize(), weight(), fixedPitch())));
    init();
}

// Goes through the QFont constructor, so m_hfont starts null and init() fills it. A copied handle
// would be deleted by both objects.
s3Font::s3Font(const s3Font& other) : s3Font(static_cast<const QFont&>(other))
{
}

// Deletes the old handle, so an HFONT taken from hfont() before an assignment must not be used
// after it. Assigning a font to itself keeps the handle.
s3Font& s3Font::operator=(const s3Font& other)
{
    if (this != &other) {
        QFont::operator=(other);
        if (m_hfont)
            DeleteObject(m_hfont);
        m_hfont = nullptr;
        init();
    }
    return *this;
}

s3Font::~s3Font()
{
    if (m_hfont)
        DeleteObject(m_hfont);
}

// The style hint has to be set before the conversion, since s3LogFontFromQFont() derives the GDI
// family from it. Setting it with PreferDefault also replaces the style strategy that a copied
// QFont brought along.
void s3Font::init()
{
    if (traced()) {
        const QFontInfo info(*this);
        s3TestausProxy::instance()->write(
            "   QFontInfo:" + fontValues(info.family(), info.pointSize(), info.weight(), info.fixedPitch()));
    }
    setStyleHint(fixedPitch() ? QFont::TypeWriter : QFont::SansSerif, QFont::PreferDefault);
    const LOGFONTW lf = s3LogFontFromQFont(*this);
    m_hfont = CreateFontIndirectW(&lf);
    if (!m_hfont)
        qErrnoWarning("s3Font::init(), failed to create font");
}

// QFont's own fixedPitch() tells only what was requested, and the match may still be a
// proportional face.
bool s3Font::isFixedPitch() const
{
    return QFontInfo(*this).fixedPitch();
}

s3String s3StockFontName(bool fixed)
{
    return fixed ? s3String("SYSTEM_FIXED") : s3String("GUI_DEFAULT");
}

bool s3IsStockFontName(const s3String& name)
{
    return name == QLatin1String("GUI_DEFAULT") || name == QLatin1String("SYSTEM_FIXED");
}

s3Font* s3FontFromStockName(const s3String& name)
{
    if (name == QLatin1String("GUI_DEFAULT"))
        return new s3Font(messageBoxFont());
    if (name != QLatin1String("SYSTEM_FIXED"))
        return nullptr;
    // Consolas is drawn for ClearType, so it is taken only when the system reports that smoothing
    // type. If the query fails, Lucida Console is used as well.
    UINT smoothing = 0;
    const bool clearType = SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothing, 0) && smoothing == FE_FONTSMOOTHINGCLEARTYPE;
    QFont font(clearType ? QStringLiteral("Consolas") : QStringLiteral("Lucida Console"), messageBoxFont().pointSize());
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    // Where neither face is installed the fixed-pitch request lets a monospace
    // face stand in (the handle keeps the typewriter hint through it).
    font.setFixedPitch(true);
    // Font matching without the usual aliases can settle on a proportional
    // face; a substitution, as the system's font substitutes do, sends the
    // missing face to a fixed one and keeps the face name callers asked for.
    // It must be in place before the first match, which Qt caches.
    const QFontDatabase db;
    // An existing substitution is left alone, so a second call for the same face adds nothing to
    // the list.
    if (!db.hasFamily(font.family()) && QFont::substitutes(font.family()).isEmpty()) {
        // A family counts by the face it resolves to: an alias such as the
        // display's "monospace" is listed as fixed and may still resolve to a
        // face that is not.
        const auto resolvesFixed = [&db](const QString& f) {
            return db.isFixedPitch(f) && !db.isPrivateFamily(f) && QFontInfo(QFont(f)).fixedPitch();
        };
        // The system's fixed font is tried first, then the first listed family that resolves to a
        // fixed face. If neither is found, no substitution is made.
        QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        if (!resolvesFixed(family)) {
            const QStringList families = db.families();
            const auto it = std::find_if(families.begin(), families.end(), resolvesFixed);
            family = it != families.end() ? *it : QString();
        }
        if (!family.isEmpty())
            QFont::insertSubstitution(font.family(), family);
    }
    return new s3Font(font);
}

// Sorts a GDI weight into bands around the hundreds: 700 lies between 650 and 749 and gives 75.
// Anything below 1, such as GDI's "don't care" value 0, becomes Qt's normal 50.
int s3QtFontWeight(int gdiWeight)
{
    if (gdiWeight < 1)
        return 50;
    if (gdiWeight < 150)
        return 0;
    if (gdiWeight < 250)
        return 12;
    if (gdiWeight < 350)
        return 25;
    if (gdiWeight < 450)
        return 50;
    if (gdiWeight < 550)
        return 57;
    if (gdiWeight < 650)
        return 63;
    if (gdiWeight < 750)
        return 75;
    if (gdiWeight < 850)
        return 81;
    return 87;
}

// The way back, with limits about halfway between Qt's named weights: 75 is below 78 and gives
// 700. Exactly 50 is caught first and gives 0, so 400 comes back as 0 after a round trip, while 51
// gives 400.
int s3GdiFontWeight(int qtWeight)
{
    if (qtWeight == 50)
        return 0;
    if (qtWeight < 6)
        return 100;
    if (qtWeight < 18)
        return 200;
    if (qtWeight < 37)
        return 300;
    if (qtWeight < 53)
        return 400;
    if (qtWeight < 60)
        return 500;
    if (qtWeight < 69)
        return 600;
    if (qtWeight < 78)
        return 700;
    if (qtWeight < 84)
        return 800;
    return 900;
}

// The sign is dropped, so cell heights and negative character heights are treated alike: -12 at 96
// dpi gives 12 * 72 / 96 = 9 points.
int s3PointSizeFromPixelHeight(int height)
{
    return qRound(qAbs(height) * 72.0 / screenDpiY());
}

// At 96 dpi 9 points give -12. A result of 0 stays 0, which lets GDI choose its default height.
int s3PixelHeightFromPointSize(int pointSize)
{
    const int h = qRound(pointSize * screenDpiY() / 72.0);
    return h >= 1 ? -h : h;
}

// Starts from a zeroed structure, so a strategy or hint without a match below leaves GDI's default
// in its field.
LOGFONTW s3LogFontFromQFont(const QFont& font)
{
    LOGFONTW lf{};
    // A font given in pixels has no point size; its pixel size is its character height.
    lf.lfHeight = font.pointSize() < 0 && font.pixelSize() > 0 ? -LONG(font.pixelSize())
                                                               : s3PixelHeightFromPointSize(font.pointSize());
    lf.lfWeight = s3GdiFontWeight(font.weight());
    // An oblique font counts as italic too, since LOGFONTW has one flag for both.
    lf.lfItalic = font.style() != QFont::StyleNormal ? 1 : 0;
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    lf.lfCharSet = DEFAULT_CHARSET;
    const QFont::StyleStrategy strategy = font.styleStrategy();
    // Strategies are bit flags that can be combined; in each of the two chains the first match
    // decides. Precision and quality are chosen independently of each other.
    if (strategy & QFont::PreferBitmap)
        lf.lfOutPrecision = OUT_RASTER_PRECIS;
    else if (strategy & QFont::PreferDevice)
        lf.lfOutPrecision = OUT_DEVICE_PRECIS;
    else if (strategy & QFont::PreferOutline)
        lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
    else if (strategy & QFont::ForceOutline)
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    if (strategy & QFont::PreferMatch)
        lf.lfQuality = DRAFT_QUALITY;
    else if (strategy & QFont::PreferQuality)
        lf.lfQuality = PROOF_QUALITY;
    else if (strategy & QFont::PreferAntialias)
        lf.lfQuality = CLEARTYPE_QUALITY; // every system we run on knows ClearType
    else if (strategy & QFont::NoAntialias)
        lf.lfQuality = NONANTIALIASED_QUALITY;
    BYTE family = 0;
    switch (font.styleHint()) {
    case QFont::SansSerif: family = FF_SWISS; break;
    case QFont::Serif: family = FF_ROMAN; break;
    case QFont::TypeWriter:
    case QFont::System: family = FF_MODERN; break;
    case QFont::Decorative: family = FF_DECORATIVE; break;
    default: break;
    }
    // Pitch and family share one byte. The pitch comes from the face Qt actually matched, the
    // family from the style hint alone.
    lf.lfPitchAndFamily = BYTE((QFontInfo(font).fixedPitch() ? FIXED_PITCH : 0) | family);
    // lfFaceName has room for 32 characters with the terminator, so a longer name is cut to 31.
    // The extra one in the copied length brings the terminator along.
    const std::wstring face = font.family().left(31).toStdWString();
    std::memcpy(lf.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(WCHAR));
    return lf;
}
