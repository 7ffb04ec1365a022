#pragma once

// Icons painted from the glyphs of the icon web font. A JSON description
// names each icon and gives, per size variant, the glyphs that make it up;
// the reader paints an icon by name, size and colour and caches the result.
#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QFont>
#include <QHash>
#include <QJsonValue>
#include <QPair>
#include <QVector>

// One glyph of an icon variant.
class s3WebFontGlyph
{
public:
    enum Mode { Plain = 0,
                FillPath = 1,
                SmoothScale = 2 };

    // Scales font size, position and clip; a factor of exactly 1 changes nothing.
    void scale(double factor);
    // The glyph in the font (its own colour, else the given one); null when
    // the font itself lacks the character (no other font stands in).
    QPixmap pixmap(QFont font, const QColor& color) const;

    ushort code = 0;
    QColor color;
    int fontSize = 0;
    QPoint pos;
    QRect rect;
    int mode = Plain;
};

using s3WebFontGlyphs = QVector<s3WebFontGlyph>;
// The size variants of one icon in the order of the file; a size occurs once.
using s3WebFontIconDescription = QVector<QPair<QSize, s3WebFontGlyphs>>;
using s3WebFontIconTable = QHash<s3String, s3WebFontIconDescription>;
using s3WebFontIconKey = s3IconPixmapKey;

// Reads the JSON description (the array "webfonticons"). Anything it cannot
// use is skipped; a file that cannot be opened or parsed is traced and gives
// an empty table.
class s3WebFontIconsDescriptionReader
{
public:
    explicit s3WebFontIconsDescriptionReader(const s3String& fileName) : m_fileName(fileName) {}

    s3WebFontIconTable read() const;
    // The same from the bytes of a description.
    static s3WebFontIconTable readDocument(const QJsonValue& icons);
    static s3WebFontIconDescription readDescription(const QJsonValue& description);
    static s3WebFontGlyphs readGlyphs(const QJsonValue& glyphs, int defaultFontSize);
    QJsonValue readJsonValue(const s3String& key) const;

private:
    s3String m_fileName;
};

// The best variant for a requested size: same aspect ratio, nearest width
// (the first met among equals); an empty size when none fits.
QSize s3WebFontBestSize(const s3WebFontIconDescription& description, const QSize& requested);

class s3WebFontReader
{
public:
    s3WebFontReader() = default;
    s3WebFontReader(const s3WebFontReader&) = delete;
    s3WebFontReader& operator=(const s3WebFontReader&) = delete;

    // The process-wide reader, made on first use and never freed.
    static s3WebFontReader* instance();

    // Empty names stand for the built-in font and description.
    bool setFont(const s3String& fontFileName);
    void setDescription(const s3String& descriptionFileName);
    s3String descriptionFileName() const { return m_descriptionFileName; }
    s3String fontFileName() const { return m_fontFileName; }
    QFont font() const { return m_font; }

    // One glyph code as an icon of its own (named by its code in hexadecimal).
    s3Pixmap codePixmap(ushort code, const QColor& color, QSize size);

    // Loads the built-in font and description when none are there yet.
    void ensureLoaded();
    const s3WebFontIconTable& icons() const { return m_icons; }
    int cacheSize() const { return m_cache.size(); }

    static const char* const defaultFontPath;
    static const char* const defaultDescriptionPath;

private:
    friend s3Pixmap s3WebFontIconPixmap(s3WebFontReader*, const s3String&, QColor, QSize);

    bool m_fontTried = false;
    QFont m_font{QString()};
    s3String m_descriptionFileName;
    s3String m_fontFileName;
    s3WebFontIconTable m_icons;
    QHash<s3WebFontIconKey, s3Pixmap> m_cache;
};

// The icon's pixmap in the size (null: 16 x 16) and colour (invalid: black);
// null when it cannot be drawn. Cached by name, size and colour, and once for
// every colour when all its glyphs bring their own; a change of font or
// description empties the cache.
s3Pixmap s3WebFontIconPixmap(s3WebFontReader* reader, const s3String& name, QColor color, QSize size);
