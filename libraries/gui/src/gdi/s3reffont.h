#pragma once

// A font reference: the font, its metrics, a text colour and the alias name
// it was made from. Widgets, painters and the layout hold references, never
// fonts; a reference handed out stays valid for the life of the process.
#include "gdi/s3font.h"
#include "gdi/s3fontmetrics.h"

#include <QColor>

class s3IWidget;
class s3RefFontDescriptor;

class s3RefFont
{
public:
    // Takes the font; the metrics are built from it at once and must be valid.
    s3RefFont(s3Font* font, const s3String& fontAliasName, const QColor& color);
    virtual ~s3RefFont();
    Q_DISABLE_COPY(s3RefFont)

    const s3Font* font() const { return m_font; }
    QColor color() const { return m_color; }
    // Returns the previous colour.
    QColor setColor(const QColor& color);
    s3String aliasName() const { return m_fontAliasName; }
    bool isFixedPitch() const { return m_font && m_font->isFixedPitch(); }
    const s3FontMetrics& metrics() const { return *m_fontMetrics; }

    int pixelsToAverageChars(int pixels) const { return m_fontMetrics->pixelsToAverageChars(pixels); }
    int linesToPixels(int lines) const { return m_fontMetrics->linesToPixels(lines); }
    int pixelsToLines(int pixels) const { return m_fontMetrics->pixelsToLines(pixels); }
    int averageCharWidth() const { return m_fontMetrics->averageCharWidth(); }
    int widthOfM() const { return m_fontMetrics->widthOfM(); }
    int charsToPixels(int chars) const { return m_fontMetrics->charsToPixels(chars); }
    QSize sizeOfChars(int chars) const { return m_fontMetrics->sizeOfChars(chars); }
    QSize charSizeToPixels(const QSize& chars) const { return m_fontMetrics->charSizeToPixels(chars); }
    QSize pixelSizeToCharSize(const QSize& pixels) const { return m_fontMetrics->pixelSizeToCharSize(pixels); }
    QSize textSize(const s3String& text, const s3IWidget* widget) const { return m_fontMetrics->textSize(text, widget); }
    QSize textSizeQt(const s3String& text, Qt::LayoutDirection direction) const
    {
        return m_fontMetrics->textSizeQt(text, direction);
    }
    QSize size(const s3String& text) const { return m_fontMetrics->size(text); }

private:
    s3Font* m_font;
    s3FontMetrics* m_fontMetrics;
    QColor m_color;
    s3String m_fontAliasName;
};

// The user's font options and the client setting that keeps multi-line
// fields in a fixed font; written by the options and the login.
extern bool useFontSingleEdit;
extern bool useFontMultiEdit;
extern bool useFontTableEdit;
extern bool forceDlgFontEditMultiFixed;

bool s3IsValidRefFont(const s3RefFont* ref);
// The reference's font, or the application's when the reference is not valid.
QFont s3QFontOfRefFont(const s3RefFont* ref);
// 16 x 16, or for the "-test" option a square that grows with the line spacing.
QSize s3IconSizeForFont(const s3RefFont* ref);
// A new reference from a stock or predefined font name (the predefined
// font's colour wins when it has one); null for any other name.
s3RefFont* s3CreateRefFont(const s3String& name, const QColor& color);
// The height of a table row: the line spacing, at least the icon height with
// its padding, plus 3; a short line is centred by growing the offset.
int s3RowHeightAndOffset(const s3RefFont* ref, int* yOffset);
int s3RowHeight(const s3RefFont* ref);
// How many average characters of the dialog font a window title needs.
int s3TitleWidthInChars(const s3String& title);
// The descriptor whose font edit fields use.
s3RefFontDescriptor* s3EditFieldFont(bool multiLine);
QFont s3QFontOfDescriptor(const s3RefFontDescriptor* descriptor, bool bold);
