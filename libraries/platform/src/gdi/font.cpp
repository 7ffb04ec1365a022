// Logical fonts, text metrics and the installed-font list over QFont and
// QFontDatabase. A font handle draws with the QFont its LOGFONTW stands for,
// so native windows measure and draw text with the same glyphs as Qt widgets.
#include "gdi/gdi.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// GDI weights (100 to 900) against Qt's weights, in rising order.
struct WeightStep
{
    LONG gdi;
    int qt;
};
// The rising order matters to qtWeightOf, which takes the first step that fits, and to
// gdiWeightOf, where a tie goes to the earlier step.
constexpr WeightStep kWeights[] = {{100, QFont::Thin}, {200, QFont::ExtraLight}, {300, QFont::Light}, {400, QFont::Normal}, {500, QFont::Medium}, {600, QFont::DemiBold}, {700, QFont::Bold}, {800, QFont::ExtraBold}, {900, QFont::Black}};

// Rounds to the nearest hundred of the table: 449 is still Normal, 450 already Medium. From 950 on
// the loop finds no step and the heaviest weight is used.
int qtWeightOf(LONG gdi)
{
    if (gdi < 1)
        return QFont::Normal; // no preference
    for (const WeightStep& step : kWeights) {
        if (gdi < step.gdi + 50)
            return step.qt;
    }
    return QFont::Black;
}

// Searches for the step whose Qt weight lies closest, since a QFont may carry a weight between the
// named ones.
LONG gdiWeightOf(int qt)
{
    LONG best = FW_NORMAL;
    int distance = 1000;
    for (const WeightStep& step : kWeights) {
        if (std::abs(step.qt - qt) < distance) {
            distance = std::abs(step.qt - qt);
            best = step.gdi;
        }
    }
    return best;
}

// The high four bits hold the family and the low bits the pitch, so the pitch is masked off before
// the comparison.
QFont::StyleHint hintOfFamily(BYTE pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN: return QFont::Serif;
    case FF_SWISS: return QFont::SansSerif;
    case FF_MODERN: return QFont::TypeWriter;
    case FF_SCRIPT: return QFont::Cursive;
    case FF_DECORATIVE: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

// The way back from hintOfFamily. System counts as FF_MODERN too, so a font with that hint returns
// from a round trip as TypeWriter.
BYTE familyOfHint(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::Serif: return FF_ROMAN;
    case QFont::SansSerif: return FF_SWISS;
    case QFont::TypeWriter:
    case QFont::System: return FF_MODERN;
    case QFont::Cursive: return FF_SCRIPT;
    case QFont::Decorative: return FF_DECORATIVE;
    default: return FF_DONTCARE;
    }
}

// Joins one flag for the output precision with one for the quality. Values not listed add nothing
// and leave Qt's default matching.
QFont::StyleStrategy strategyOf(const LOGFONTW& lf)
{
    int strategy = QFont::PreferDefault;
    switch (lf.lfOutPrecision) {
    case OUT_RASTER_PRECIS: strategy |= QFont::PreferBitmap; break;
    case OUT_DEVICE_PRECIS: strategy |= QFont::PreferDevice; break;
    case OUT_OUTLINE_PRECIS: strategy |= QFont::PreferOutline; break;
    case OUT_TT_ONLY_PRECIS: strategy |= QFont::ForceOutline; break;
    default: break;
    }
    switch (lf.lfQuality) {
    case DRAFT_QUALITY: strategy |= QFont::PreferMatch; break;
    case PROOF_QUALITY: strategy |= QFont::PreferQuality; break;
    case NONANTIALIASED_QUALITY: strategy |= QFont::NoAntialias; break;
    case ANTIALIASED_QUALITY:
    case CLEARTYPE_QUALITY: strategy |= QFont::PreferAntialias; break;
    default: break;
    }
    return QFont::StyleStrategy(strategy);
}

int screenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dots per inch are assumed, the usual value for unscaled text.
    return screen ? int(screen->logicalDotsPerInchY()) : 96;
}

// The charsets a family covers, from the writing systems it supports.
std::vector<BYTE> charsetsOf(const QFontDatabase& db, const QString& family)
{
    std::vector<BYTE> charsets;
    for (QFontDatabase::WritingSystem ws : db.writingSystems(family)) {
        switch (ws) {
        case QFontDatabase::Latin:
            // One writing system of Qt stands for three charsets here, so a Latin family is
            // enumerated at least three times when any charset is asked for.
            charsets.insert(charsets.end(), {ANSI_CHARSET, EASTEUROPE_CHARSET, TURKISH_CHARSET});
            break;
        case QFontDatabase::Cyrillic: charsets.push_back(RUSSIAN_CHARSET); break;
        case QFontDatabase::Greek: charsets.push_back(GREEK_CHARSET); break;
        case QFontDatabase::Vietnamese: charsets.push_back(VIETNAMESE_CHARSET); break;
        case QFontDatabase::Arabic: charsets.push_back(ARABIC_CHARSET); break;
        case QFontDatabase::Thai: charsets.push_back(THAI_CHARSET); break;
        case QFontDatabase::Japanese: charsets.push_back(SHIFTJIS_CHARSET); break;
        case QFontDatabase::SimplifiedChinese: charsets.push_back(GB2312_CHARSET); break;
        case QFontDatabase::TraditionalChinese: charsets.push_back(CHINESEBIG5_CHARSET); break;
        case QFontDatabase::Symbol: charsets.push_back(SYMBOL_CHARSET); break;
        default: break;
        }
    }
    // The list is never empty, so a family with none of these writing systems still appears in the
    // enumeration.
    if (charsets.empty())
        charsets.push_back(ANSI_CHARSET);
    return charsets;
}

void setFaceName(LOGFONTW& lf, const QString& family)
{
    // 31 characters and the terminating null fill the 32 places of lfFaceName exactly. A longer
    // name is cut.
    const std::wstring face = family.left(31).toStdWString();
    std::memcpy(lf.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(WCHAR));
}

QString faceName(const LOGFONTW& lf)
{
    // The bounded length copes with a name that fills all 32 places and has no terminating null.
    return QString::fromWCharArray(lf.lfFaceName, int(wcsnlen(lf.lfFaceName, 32)));
}

bool isContext(HDC hdc)
{
    // GetObjectType knows objects and contexts alike, so the handle of a font or brush passed as a
    // context is refused as well as an unknown one.
    const DWORD type = GetObjectType(hdc);
    return type == OBJ_DC || type == OBJ_MEMDC;
}

// The logical font selected into a context.
LOGFONTW selectedLogFont(HDC hdc)
{
    // Zeroed first, so the callers read plain defaults if the font handle no longer names an
    // object and nothing is copied.
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(hdc, OBJ_FONT), int(sizeof lf), &lf);
    return lf;
}

} // namespace

namespace gdi {

QFont fontFromLogFont(const LOGFONTW& lf)
{
    // Starts from the application's font, so an empty face name or a height of 0 keeps that font's
    // family or size.
    QFont font = QGuiApplication::font();
    const QString face = faceName(lf);
    if (!face.isEmpty())
        font.setFamily(face);
    if (lf.lfHeight < 0) {
        font.setPixelSize(int(-lf.lfHeight)); // the character height, as a pixel size is
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell height, which holds the internal leading.
        QFont probe = font;
        // A trial font at the asked height shows how much taller its cell gets, and the size is
        // scaled down by that ratio. For a height of 20 whose cell measures 24, the result is 20 *
        // 20 / 24, rounded to 17 pixels.
        probe.setPixelSize(int(lf.lfHeight));
        const int cell = QFontMetrics(probe).height();
        font.setPixelSize(cell > 0 ? std::max(1, int(qRound(double(lf.lfHeight) * lf.lfHeight / cell))) : int(lf.lfHeight));
    }
    // A weight of 0 means no preference and gives Normal, not the weight of the application's
    // font.
    font.setWeight(qtWeightOf(lf.lfWeight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setFixedPitch((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH);
    font.setStyleHint(hintOfFamily(lf.lfPitchAndFamily), strategyOf(lf));
    return font;
}

LOGFONTW logFontFromFont(const QFont& font)
{
    LOGFONTW lf{};
    // pixelSize() is -1 for a font set in points. Points are 72 to the inch, so 9 points at 96
    // dots per inch make 12 pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * screenDpiY() / 72.0);
    // The minus marks a character height, so that fontFromLogFont gets the same pixel size back
    // without measuring a cell.
    lf.lfHeight = -LONG(pixels);
    lf.lfWeight = gdiWeightOf(font.weight());
    lf.lfItalic = font.style() != QFont::StyleNormal;
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    lf.lfCharSet = DEFAULT_CHARSET;
    // QFontInfo describes the font really found, which may be fixed pitch even if the request did
    // not say so.
    lf.lfPitchAndFamily = BYTE((QFontInfo(font).fixedPitch() ? FIXED_PITCH : VARIABLE_PITCH) | familyOfHint(font.styleHint()));
    setFaceName(lf, font.family());
    return lf;
}

} // namespace gdi

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size)
{
    // A null text is allowed with a length of 0 and measures as an empty string.
    if (!isContext(hdc) || !size || length < 0 || (!text && length > 0))
        return FALSE;
    const QString s = QString::fromWCharArray(text, length);
    // The height is ascent plus descent, the same sum GetTextMetricsW reports as tmHeight, so both
    // calls agree on a line.
    const QFontMetrics fm(gdi::fontOf(reinterpret_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT))));
    *size = SIZE{fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm)
{
    if (!isContext(hdc) || !tm)
        return FALSE;
    const LOGFONTW lf = selectedLogFont(hdc);
    const QFont font = gdi::fontOf(reinterpret_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT)));
    const QFontMetrics fm(font);
    const QFontInfo info(font);
    *tm = TEXTMETRICW{};
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.ascent() + fm.descent();
    // The leading inside the cell is what exceeds the character height: a cell of 19 pixels for a
    // 16 pixel font leaves 3. It is kept from going negative.
    tm->tmInternalLeading = std::max(0, int(tm->tmHeight) - info.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // The weight asked for comes before the one Qt resolved; with no weight asked for, the
    // resolved one is reported.
    tm->tmWeight = lf.lfWeight > 0 ? lf.lfWeight : gdiWeightOf(info.weight());
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = info.italic();
    tm->tmUnderlined = font.underline();
    tm->tmStruckOut = font.strikeOut();
    // TMPF_FIXED_PITCH has the reverse meaning of its name in Windows: the bit is set for fonts of
    // variable pitch.
    tm->tmPitchAndFamily = BYTE((info.fixedPitch() ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE | (lf.lfPitchAndFamily & 0xF0));
    // DEFAULT_CHARSET is a request and no real charset, so a concrete one is reported in its
    // place.
    tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = screenDpiY();
    return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR name)
{
    if (!isContext(hdc))
        return 0;
    const QString family = gdi::fontOf(reinterpret_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT))).family();
    // Without a buffer the answer is the room needed, terminating null included. The copying call
    // below returns the length without it.
    if (!name)
        return family.size() + 1;
    if (count <= 0)
        return 0;
    // One place of count is kept for the terminating null, so a count of 1 gives an empty string.
    const std::wstring w = family.left(count - 1).toStdWString();
    std::memcpy(name, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
    return int(w.size());
}

// Calls proc for each matching pair of family and charset. The last value of proc is returned, or
// 1 if nothing matched; a 0 from proc stops at once.
int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM data, DWORD)
{
    if (!isContext(hdc) || !font || !proc)
        return 0;
    const QFontDatabase db;
    const QString face = faceName(*font);
    int result = 1;
    for (const QString& family : db.families()) {
        // An empty face name asks for all families. A given one has to match as a whole, in upper
        // or lower case.
        if (!face.isEmpty() && family.compare(face, Qt::CaseInsensitive) != 0)
            continue;
        const bool fixed = db.isFixedPitch(family);
        const DWORD type = db.isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        for (BYTE charset : charsetsOf(db, family)) {
            if (font->lfCharSet != DEFAULT_CHARSET && font->lfCharSet != charset)
                continue;
            LOGFONTW found{};
            setFaceName(found, family);
            found.lfCharSet = charset;
            found.lfWeight = FW_NORMAL;
            found.lfPitchAndFamily = fixed ? BYTE(FIXED_PITCH | FF_MODERN) : BYTE(VARIABLE_PITCH | FF_SWISS);
            TEXTMETRICW tm{};
            tm.tmCharSet = charset;
            tm.tmWeight = FW_NORMAL;
            tm.tmPitchAndFamily = fixed ? TMPF_TRUETYPE : BYTE(TMPF_FIXED_PITCH | TMPF_TRUETYPE);
            // Both structures live for this one call, so proc has to copy what it wants to keep.
            // Of the metrics just charset, weight and pitch are filled in.
            result = proc(&found, &tm, type, data);
            if (result == 0)
                return 0;
        }
    }
    return result;
}
