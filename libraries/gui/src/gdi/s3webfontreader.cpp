/*
 * Paints icons from font glyphs and keeps the results. The JSON description becomes a table from
 * icon name to size variants, each with its list of glyphs. A request looks in the cache first,
 * then makes sure that font and description are loaded, picks the variant that fits, scales its
 * glyphs and paints them one over the other. Font, table and cache live in the reader, and a
 * successful change of font or description empties the cache because its pixmaps depend on both.
 */
#include "gdi/s3webfontreader.h"

#include "gdi/s3applicationfont.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

const char* const s3WebFontReader::defaultFontPath = ":webfont/webfont/vozu-UI-icon-font.ttf";
const char* const s3WebFontReader::defaultDescriptionPath = ":webfont/webfont/vozu-UI-icon-font.json";

namespace {

const QSize kDefaultSize(16, 16);
// Sizes beyond these come only from a broken description; they would make
// pixmaps of hundreds of megabytes.
const int kMaxIconSide = 1024;
const int kMaxFontSize = 256;

// A missing or non-numeric entry counts as 0, so short arrays need no check by the callers.
int intAt(const QJsonArray& array, int index)
{
    return array.at(index).toInt();
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
long roundAway(double v)
{
    return std::lround(v);
}

} // namespace

// Each value is rounded on its own: with factor 1.5 a font size of 16 becomes 24 and the position
// (1, 3) becomes (2, 5).
void s3WebFontGlyph::scale(double factor)
{
    if (factor == 1.0)
        return;
    fontSize = int(roundAway(fontSize * factor));
    pos = QPoint(int(roundAway(pos.x() * factor)), int(roundAway(pos.y() * factor)));
    if (rect.isValid())
        rect = QRect(int(roundAway(rect.x() * factor)), int(roundAway(rect.y() * factor)),
                     int(roundAway(rect.width() * factor)), int(roundAway(rect.height() * factor)));
}

// The font comes by value, so the pixel size set here stays local. The position is not applied;
// the caller draws the result there.
QPixmap s3WebFontGlyph::pixmap(QFont font, const QColor& requested) const
{
    // SmoothScale paints at five times the size and shrinks the result afterwards: a font size of
    // 16 is painted at 80 pixels.
    const int pixelSize = mode == SmoothScale ? fontSize * 5 : fontSize;
    if (pixelSize <= 0)
        return QPixmap();
    font.setPixelSize(pixelSize);
    const QFontMetrics fm(font);
    const QChar ch(code);
    // QFontMetrics::inFont answers through every fallback font: a code point
    // the icon font lacks would be painted from another font. The icon font
    // alone decides.
    const QRawFont own = QRawFont::fromFont(font);
    // A different family name means that another font was substituted for the icon font, which
    // counts as lacking the glyph.
    if (!own.isValid() || own.familyName() != font.family() || !own.supportsCharacter(ch))
        return QPixmap();
    const QString text(ch);
    const QSize size = fm.size(Qt::TextSingleLine, text);
    if (size.isEmpty())
        return QPixmap();
    QPixmap glyph(size);
    glyph.fill(Qt::transparent);
    const QColor paint = color.isValid() ? color : requested;
    {
        // The enclosing block ends the painter before the pixmap is scaled or copied.
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (mode == FillPath) {
            QPainterPath path;
            // addText() takes the baseline as its y: with 16 pixels and a descent of 2 it lies at
            // 14.
            path.addText(0, pixelSize - fm.descent(), font, text);
            p.fillPath(path, QBrush(paint));
        } else {
            p.setPen(paint);
            p.setFont(font);
            const QRect box = fm.boundingRect(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
            p.drawText(box, Qt::AlignCenter, text);
        }
    }
    // Back to the nominal size, rounded: a glyph 83 pixels wide becomes 17.
    if (mode == SmoothScale)
        glyph = glyph.scaled(int(roundAway(glyph.width() / 5.0)), int(roundAway(glyph.height() / 5.0)),
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The clip is measured in final pixels, so it is cut only after the shrinking.
    return rect.isValid() ? glyph.copy(rect) : glyph;
}

// Opens and parses the whole file at every call; nothing is kept between calls.
QJsonValue s3WebFontIconsDescriptionReader::readJsonValue(const s3String& key) const
{
    if (glob::testFlags()->contains(502))
        glob::traceLine(s3String("s3WebFontIconsDescriptionReader::readJsonValue") + "()" + s3FormatKeyValue("fileName", m_fileName) + s3FormatKeyValue("key", key));
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        glob::traceLine(s3String("s3WebFontIconsDescriptionReader::readJsonValue") + s3Literal("(%1) Fehler beim Oeffnen der Beschreibungsdatei: %2")
                                                                                         .arg(s3FormatKeyValue("fileName", m_fileName), file.errorString()));
        return QJsonValue();
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        glob::traceLine(s3String("s3WebFontIconsDescriptionReader::readJsonValue") + s3Literal("(%1) Fehler beim Lesen der Beschreibungsdatei: %2")
                                                                                         .arg(s3FormatKeyValue("fileName", m_fileName), error.errorString()));
        return QJsonValue();
    }
    // A missing key or a root that is no object gives an undefined value, which readDocument()
    // turns into an empty table.
    return document.object().value(key);
}

s3WebFontIconTable s3WebFontIconsDescriptionReader::read() const
{
    return readDocument(readJsonValue("webfonticons"));
}

// Of two usable icons with the same name the later one wins, because insert() replaces the entry.
// An icon without a usable variant is left out and does not displace an earlier one.
s3WebFontIconTable s3WebFontIconsDescriptionReader::readDocument(const QJsonValue& icons)
{
    s3WebFontIconTable table;
    for (const QJsonValue& icon : icons.toArray()) {
        const QJsonObject object = icon.toObject();
        const s3String name = object.value("name").toString();
        if (name.isEmpty())
            continue;
        const s3WebFontIconDescription description = readDescription(object.value("description"));
        if (!description.isEmpty())
            table.insert(name, description);
    }
    return table;
}

s3WebFontIconDescription s3WebFontIconsDescriptionReader::readDescription(const QJsonValue& description)
{
    s3WebFontIconDescription variants;
    for (const QJsonValue& value : description.toArray()) {
        const QJsonObject variant = value.toObject();
        const QJsonValue glyphs = variant.value("glyphs");
        // Only a missing or wrongly typed list drops the variant; an empty array is kept as a
        // variant without glyphs.
        if (!glyphs.isArray())
            continue;
        const QJsonArray sizeArray = variant.value("size").toArray();
        // Missing numbers read as 0, so a size given as [24] also ends up as 16 x 16.
        QSize size(intAt(sizeArray, 0), intAt(sizeArray, 1));
        if (size.width() <= 0 || size.height() <= 0)
            size = kDefaultSize;
        if (size.width() > kMaxIconSide || size.height() > kMaxIconSide)
            continue;
        // Glyphs without a font size take the shorter side: 16 for a variant of 24 x 16.
        const s3WebFontGlyphs list = readGlyphs(glyphs, std::min(size.width(), size.height()));
        bool replaced = false;
        // A repeated size replaces the glyphs but keeps the earlier place in the list, which
        // decides ties in s3WebFontBestSize().
        for (auto& known : variants)
            if (known.first == size) {
                known.second = list;
                replaced = true;
            }
        if (!replaced)
            variants.append(qMakePair(size, list));
    }
    return variants;
}

s3WebFontGlyphs s3WebFontIconsDescriptionReader::readGlyphs(const QJsonValue& glyphs, int defaultFontSize)
{
    s3WebFontGlyphs list;
    for (const QJsonValue& value : glyphs.toArray()) {
        const QJsonObject object = value.toObject();
        s3WebFontGlyph glyph;
        bool ok = false;
        // C notation: 0x... hexadecimal, a leading 0 octal, else decimal.
        const uint code = object.value("code").toString().trimmed().toUInt(&ok, 0);
        // QChar holds 16 bits, so larger codes are dropped like unreadable ones; 0 marks both.
        glyph.code = ok && code <= 0xFFFF ? ushort(code) : 0;
        if (glyph.code == 0)
            continue;
        const QJsonArray pos = object.value("pos").toArray();
        glyph.pos = QPoint(intAt(pos, 0), intAt(pos, 1));
        if (object.contains("rect")) {
            const QJsonArray r = object.value("rect").toArray();
            glyph.rect = QRect(intAt(r, 0), intAt(r, 1), intAt(r, 2), intAt(r, 3));
        }
        // A colour name that QColor cannot read leaves the colour invalid, and the glyph then
        // takes the requested one.
        if (object.contains("color"))
            glyph.color = QColor(object.value("color").toString());
        const int fontSize = object.value("fontSize").toInt();
        // The upper limit applies to the described size: 400 becomes 256, while 0 or less takes
        // the variant's default.
        glyph.fontSize = fontSize > 0 ? std::min(fontSize, kMaxFontSize) : defaultFontSize;
        const QString mode = object.value("mode").toString().toLower();
        // The mode is compared in lower case; an unknown or missing one is Plain.
        glyph.mode = mode == "fillpath"      ? s3WebFontGlyph::FillPath
                     : mode == "smoothscale" ? s3WebFontGlyph::SmoothScale
                                             : s3WebFontGlyph::Plain;
        list.append(glyph);
    }
    return list;
}

QSize s3WebFontBestSize(const s3WebFontIconDescription& description, const QSize& requested)
{
    QSize best;
    for (const auto& variant : description) {
        const QSize s = variant.first;
        // A variant fits when enlarging or shrinking it fills the request exactly: for 32 x 32, 16
        // x 16 does, but 24 x 16 only reaches 32 x 21.
        if (s.scaled(requested, Qt::KeepAspectRatio) != requested)
            continue;
        // The strict comparison keeps the first of equals: for a width of 32, 16 and 48 are
        // equally near and the earlier one stays.
        if (best.isEmpty() || std::abs(s.width() - requested.width()) < std::abs(best.width() - requested.width()))
            best = s;
    }
    return best;
}

s3WebFontReader* s3WebFontReader::instance()
{
    static s3WebFontReader* reader = new s3WebFontReader;
    return reader;
}

// The attempt is noted before loading, so ensureLoaded() does not retry a font that failed. On
// failure the previous font, its name and the cache stay in use.
bool s3WebFontReader::setFont(const s3String& fontFileName)
{
    const s3String name = fontFileName.isEmpty() ? s3String(defaultFontPath) : fontFileName;
    m_fontTried = true;
    const QFont font = s3ApplicationFont::add(name);
    if (font.family().isEmpty()) {
        glob::traceLine(s3Literal("s3WebFontReader::setFont()%1: Schrift nicht geladen").arg(s3FormatKeyValue("fontFileName", name)));
        return false;
    }
    m_font = font;
    m_fontFileName = name;
    // The icons painted so far show the glyphs of the previous font.
    m_cache.clear();
    return true;
}

// A description that yields no icons changes nothing. A usable one replaces the whole table,
// including entries that codePixmap() added.
void s3WebFontReader::setDescription(const s3String& descriptionFileName)
{
    const s3String name = descriptionFileName.isEmpty() ? s3String(defaultDescriptionPath) : descriptionFileName;
    const s3WebFontIconTable table = s3WebFontIconsDescriptionReader(name).read();
    if (table.isEmpty())
        return;
    m_icons = table;
    m_cache.clear();
    if (glob::testFlags()->contains(502))
        glob::traceLine(s3String("s3WebFontReader::setDescription") + "()" + s3FormatKeyValue("g_iconDescriptionHash.size()", m_icons.size()));
    m_descriptionFileName = name;
}

void s3WebFontReader::ensureLoaded()
{
    if (!m_fontTried)
        setFont(s3String());
    // A missing description is looked for again at every request.
    if (m_icons.isEmpty())
        setDescription(s3String());
}

// The first request for a code enters it in the table as an icon with one variant of that size;
// later sizes of the same proportions are scaled from it. The font size is the longer side, 24 for
// 24 x 16.
s3Pixmap s3WebFontReader::codePixmap(ushort code, const QColor& color, QSize size)
{
    if (size.isNull() || !size.isValid())
        size = kDefaultSize;
    const s3String name = s3String::hex(code, 8, true);
    if (!m_icons.contains(name)) {
        s3WebFontGlyph glyph;
        glyph.code = code;
        glyph.fontSize = std::max(size.width(), size.height());
        m_icons.insert(name, s3WebFontIconDescription{qMakePair(size, s3WebFontGlyphs{glyph})});
    }
    return s3WebFontIconPixmap(this, name, color, size);
}

s3Pixmap s3WebFontIconPixmap(s3WebFontReader* reader, const s3String& name, QColor color, QSize size)
{
    if (!reader)
        return s3Pixmap();
    // With the colour settled here, an invalid one in a cache key can stand for icons that look
    // the same in every colour.
    if (!color.isValid())
        color = Qt::black;
    // Only 0 x 0 and negative sizes become the default; a size such as 0 x 16 passes here and is
    // refused by the next check.
    if (size.isNull() || !size.isValid())
        size = kDefaultSize;
    if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxIconSide || size.height() > kMaxIconSide)
        return s3Pixmap();
    // Two lookups: the requested colour first, then the key without colour. A hit returns before
    // anything is loaded.
    auto cached = reader->m_cache.constFind(s3WebFontIconKey(name, size, color));
    if (cached == reader->m_cache.cend())
        cached = reader->m_cache.constFind(s3WebFontIconKey(name, size, QColor()));
    if (cached != reader->m_cache.cend())
        return *cached;

    // Loading may replace the table and clear the cache, so the icon is looked up only afterwards.
    reader->ensureLoaded();
    const auto icon = reader->m_icons.constFind(name);
    if (reader->m_font.family().isEmpty() || icon == reader->m_icons.cend())
        return s3Pixmap();
    const QSize best = s3WebFontBestSize(*icon, size);
    s3WebFontGlyphs glyphs;
    for (const auto& variant : *icon)
        if (variant.first == best)
            glyphs = variant.second;
    if (best.isEmpty() || glyphs.isEmpty())
        return s3Pixmap();

    s3Pixmap result{size};
    result.fill(Qt::transparent);
    // The width alone gives the factor because the chosen variant has the proportions of the
    // request: from 16 to 24 it is 1.5.
    const double factor = double(size.width()) / best.width();
    // Only an icon drawn from glyphs that all bring their own colours looks
    // the same in every colour; an empty one (the font lacks every glyph) does not.
    bool drawn = false;
    bool ownColours = true;
    {
        QPainter painter(&result);
        // Works on a copy, since scale() would otherwise change the glyphs for later requests.
        // Later glyphs cover earlier ones.
        for (s3WebFontGlyph glyph : glyphs) {
            glyph.scale(factor);
            const QPixmap part = glyph.pixmap(reader->m_font, color);
            // A glyph that cannot be painted is left out and the rest of the icon is still drawn.
            if (part.isNull())
                continue;
            painter.drawPixmap(glyph.pos, part);
            drawn = true;
            ownColours = ownColours && glyph.color.isValid();
        }
    }
    // A result with nothing drawn is cached too, as a transparent pixmap under the requested
    // colour, so it is not tried again until the cache is emptied.
    reader->m_cache.insert(s3WebFontIconKey(name, size, drawn && ownColours ? QColor() : color), result);
    return result;
}
