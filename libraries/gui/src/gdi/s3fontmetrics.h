#pragma once

// The metrics of a font reference: measures once (for a plain QFont on first
// need) the three numbers all layout in characters rests on (line spacing,
// average character width, width of "M"), and measures text either through
// Qt or through GDI on a screen device context with the font's handle selected.
#include <core/s3string.h>

#include <platform/windef.h>

#include <QFont>
#include <QFontMetrics>
#include <QSize>

class s3Font;
class s3IWidget;

// The three numbers all layout in characters rests on, and the rules that
// turn characters into pixels and back. All divisions truncate.
struct s3CharacterUnits
{
    int lineSpacing = 0;
    int averageCharWidth100 = 0; // the average of "a-z0-9" in hundredths of a pixel
    int widthOfM = 0;

    // The first three characters count with the width of "M", every further
    // one with the average width; the fraction is cut once, on the sum.
    int charsToPixels(int chars) const;
    int pixelsToAverageChars(int pixels) const { return (pixels * 100) / averageCharWidth100; }
    QSize pixelSizeToCharSize(const QSize& pixels) const;
};

class s3FontMetrics : public QFontMetrics
{
public:
    explicit s3FontMetrics(const QFont& font);
    // Also takes a screen device context and selects the font's handle into it;
    // must not outlive the font.
    explicit s3FontMetrics(const s3Font& font);
    virtual ~s3FontMetrics();
    Q_DISABLE_COPY(s3FontMetrics)

    bool valid() const { return measured().lineSpacing > 0; }
    int lineSpacing() const { return measured().lineSpacing; }
    int linesToPixels(int lines) const { return measured().lineSpacing * lines; }
    int pixelsToLines(int pixels) const { return pixels / measured().lineSpacing; }
    int averageCharWidth() const { return measured().averageCharWidth100 / 100; }
    int widthOfM() const { return measured().widthOfM; }
    const s3CharacterUnits& units() const { return measured(); }
    int pixelsToAverageChars(int pixels) const { return measured().pixelsToAverageChars(pixels); }
    int charsToPixels(int chars) const { return measured().charsToPixels(chars); }
    QSize sizeOfChars(int chars) const { return QSize(charsToPixels(chars), linesToPixels(1)); }
    QSize charSizeToPixels(const QSize& chars) const;
    QSize pixelSizeToCharSize(const QSize& pixels) const { return measured().pixelSizeToCharSize(pixels); }

    QSize textSizeQt(const s3String& text, Qt::LayoutDirection direction) const;
    // Through Qt for a Qt-look widget, through GDI otherwise.
    QSize textSize(const s3String& text, const s3IWidget* widget) const;
    // Line by line through GDI; an empty line counts with the line spacing.
    QSize size(const s3String& text) const;
    // Cut at the right with an ellipsis to the width; mnemonic markers stay.
    // A text that is too long even for the ellipsis stays whole.
    s3String elidedText(const s3String& text, int width) const;
    static s3String elidedText(const QFont& font, const s3String& text, int width);

private:
    struct Measures : s3CharacterUnits
    {
        bool done = false;
    };
    const Measures& measured() const;

    QFont m_font;
    mutable Measures m_measures;
    HDC m_hdc = nullptr;
    HGDIOBJ m_previousFont = nullptr;
};

// Measures of texts in a font, shaped once and kept: a screen shows the same
// captions each time it opens, and a caption is measured again on every
// resize. Keyed by font, resolution and text; emptied when it grows large.
// For the GUI thread only, as the widgets that ask.
class s3TextMeasures
{
public:
    // The advance of text as Qt lays it out, before any rounding
    // (QFontMetricsF::horizontalAdvance).
    static qreal advance(const QFont& font, const QString& text);
    // The size QFontMetrics::size(flags, text) gives.
    static QSize size(const QFont& font, int flags, const QString& text);
    // How many measures are kept, and forgetting them all.
    static int count();
    static void clear();
    // The most measures kept before the store starts over.
    static constexpr int kLimit = 8192;
};
