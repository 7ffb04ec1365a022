/*
 * Translates colours between Qt, Windows colour values, names and text, and picks red for negative
 * numbers. An invalid QColor is the common sign for "no colour": the lookups return it when they
 * find nothing. The transparent colour is a second special value. Both have a COLORREF and a text
 * of their own, so the conversions test for them before they touch the channels. Names are looked
 * up in one table, which is built at its first use.
 */
#include <core/s3color.h>

#include <platform/winuser.h>

#include <QLocale>

namespace {

QVector<s3ColorNameEntry> buildNameTable()
{
    struct Row
    {
        const char* german;
        const char* english;
        int r, g, b;
    };
    static const Row rows[] = {
        {"schwarz", "black", 0, 0, 0},
        {"braun", "maroon", 128, 0, 0},
        {"gruen", "green", 0, 128, 0},
        {"oliv", "olive", 128, 128, 0},
        {"marineblau", "navy", 0, 0, 128},
        {"lila", "purple", 128, 0, 128},
        {"blaugruen", "teal", 0, 128, 128},
        {"grau", "gray", 128, 128, 128},
        {"silber", "silver", 192, 192, 192},
        {"rot", "red", 255, 0, 0},
        {"gelbgruen", "lime", 0, 255, 0},
        {"gelb", "yellow", 255, 255, 0},
        {"blau", "blue", 0, 0, 255},
        {"pink", "fuchsia", 255, 0, 255},
        {"hellblau", "aqua", 0, 255, 255},
        {"weiss", "white", 255, 255, 255},
        {"hellrot", "lightred", 255, 128, 128},
        {"vozuERP2015_brandschwarz", "vozuERP2015_brandblack", 42, 53, 57},
        {"vozuERP2015_branddunkelgrau", "vozuERP2015_branddarkgray", 82, 91, 96},
        {"vozuERP2015_brandgrau", "vozuERP2015_brandgray", 160, 164, 167},
        {"vozuERP2015_brandhellgrau", "vozuERP2015_brandlightgray", 203, 204, 206},
        {"vozuERP2015_brandgruen", "vozuERP2015_brandgreen", 27, 186, 164},
        {"vozuERP2015_brandhellgruen", "vozuERP2015_brandlightgreen", 141, 221, 210},
        {"vozuERP2015_signalrot", "vozuERP2015_alertred", 205, 39, 53},
        {"vozuERP2015_signalorange", "vozuERP2015_alertorange", 230, 130, 19},
        {"vozuERP2015_signalgelb", "vozuERP2015_alertyellow", 235, 200, 10},
        {"vozuERP2015_signalgruen", "vozuERP2015_alertgreen", 132, 195, 44},
        {"vozuERP2015_signalblau", "vozuERP2015_alertblue", 26, 93, 173},
        {"vozuERP2015_rot", "vozuERP2015_red", 150, 25, 55},
        {"vozuERP2015_orange", "vozuERP2015_orange", 255, 182, 15},
        {"vozuERP2015_gruen", "vozuERP2015_green", 31, 168, 112},
        {"vozuERP2015_blaugruen", "vozuERP2015_teal", 11, 123, 124},
        {"vozuERP2015_blau", "vozuERP2015_blue", 28, 94, 110},
    };
    QVector<s3ColorNameEntry> table;
    table.reserve(int(sizeof rows / sizeof rows[0]));
    for (const Row& row : rows)
        table.append({QString::fromLatin1(row.german), QString::fromLatin1(row.english), QColor(row.r, row.g, row.b)});
    return table;
}

bool isNegativeIn(const QLocale& locale, const QString& text)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok && value < 0;
}

} // namespace

const QVector<s3ColorNameEntry>& s3ColorNameTable()
{
    static const QVector<s3ColorNameEntry> table = buildNameTable();
    return table;
}

bool s3ColorByName(QColor& color, const s3String& name)
{
    // Reset first, so that after a failed search the caller holds an invalid colour and not its
    // old one.
    color = QColor();
    if (name.isEmpty())
        return false;
    for (const s3ColorNameEntry& entry : s3ColorNameTable()) {
        // Either language will do: "rot" and "red" both give 255, 0, 0.
        if (entry.english == name || entry.german == name) {
            color = entry.color;
            return true;
        }
    }
    return false;
}

QColor s3ColorFromName(const s3String& name)
{
    QColor color;
    s3ColorByName(color, name);
    return color;
}

QColor s3ColorFromVariant(const QVariant& value)
{
    // QVariant would also convert a text such as "#ff0000"; the type test lets just real colours
    // through.
    return value.type() == QVariant::Color ? value.value<QColor>() : QColor();
}

s3String s3ColorToString(const QColor& color)
{
    if (!color.isValid())
        return s3String("invalid");
    if (s3IsTransparentColor(color))
        return s3String("nochange");
    // An opaque colour becomes "#rrggbb"; otherwise alpha comes first, so red with alpha 128 gives
    // "#80ff0000".
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

const QColor& s3TransparentColor()
{
    static const QColor transparent(0, 0, 0, 0);
    return transparent;
}

QColor s3ColorFromColorRef(COLORREF color)
{
    if (color == s3TransparentColorRef)
        return s3TransparentColor();
    if (color == s3NoColorRef)
        return QColor();
    // Red lies in the lowest byte: 0x00A4BA1B gives 27, 186, 164. The two special values are
    // caught above, because after masking they would look like ordinary colours.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

COLORREF s3ColorToColorRef(const QColor& color)
{
    if (!color.isValid())
        return s3NoColorRef;
    // The colour that changes nothing must not reach a device context as black.
    if (s3IsTransparentColor(color))
        return s3TransparentColorRef;
    // COLORREF has no place for alpha, so a half-transparent colour comes back opaque.
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

QColor s3SysColor(int index)
{
    return s3ColorFromColorRef(GetSysColor(index));
}

// Invalid colours sort before valid ones, and two invalid ones count as equal, which keeps the
// order strict, as sorting demands. Valid ones compare as 0xAARRGGBB, so alpha weighs most.
bool s3ColorLess(const QColor& a, const QColor& b)
{
    if (!b.isValid())
        return false;
    if (!a.isValid())
        return true;
    return a.rgba() < b.rgba();
}

QColor s3ShiftColor(const QColor& color, int amount)
{
    if (!color.isValid())
        return QColor();
    // A positive amount darkens and a negative one brightens, within 0 to 255: 128 shifted by 40
    // gives 88, and 230 shifted by -40 gives 255. Alpha is not carried over; the result is opaque.
    return QColor(qBound(0, color.red() - amount, 255), qBound(0, color.green() - amount, 255),
                  qBound(0, color.blue() - amount, 255));
}

QColor s3NegativeNumberColor(const s3String& text)
{
    if (!text.contains(QLatin1Char('-')))
        return QColor();
    if (text.contains(QLatin1Char('\''))) {
        const QLocale swiss(QLocale::SwissGerman, QLocale::AnyCountry);
        QString swissText = text;
        // The locale may use another apostrophe as its separator, so the typed one is exchanged
        // first. "-1'234.50" is then read as -1234.5 and gives red, while a failed conversion
        // yields 0 and no colour.
        swissText.replace(QLatin1Char('\''), swiss.groupSeparator());
        bool ok = false;
        return swiss.toDouble(swissText, &ok) < 0 ? QColor(Qt::red) : QColor();
    }
    // One language that reads the text as a negative number is enough: "-1.234,50" is understood
    // as German. "1-2" is a number in none of them and stays without a colour.
    for (QLocale::Language language : {QLocale::German, QLocale::French, QLocale::C}) {
        if (isNegativeIn(QLocale(language), text))
            return QColor(Qt::red);
    }
    return QColor();
}

s3String s3SizeToString(const QSize& size)
{
    return s3Literal("(%1, %2)").arg(size.width()).arg(size.height());
}
