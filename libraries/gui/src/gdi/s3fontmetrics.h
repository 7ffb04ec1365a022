#pragma once

// The metrics of a font reference: measures once, at construction, the three
// numbers all layout in characters rests on (line spacing, average character
// width, width of "M"), and measures text either through Qt or through GDI on
// a screen device context with the font's handle selected.
#include <core/s3string.h>

#include <platform/windef.h>

#include <QFontMetrics>
#include <QSize>

class s3Font;
class s3IWidget;

class s3FontMetrics : public QFontMetrics
{
public:
    explicit s3FontMetrics(const QFont& font);
    // Also takes a screen device context and selects the font's handle into it;
    // must not outlive the font.
    explicit s3FontMetrics(const s3Font& font);
    virtual ~s3FontMetrics();
    Q_DISABLE_COPY(s3FontMetrics)

    bool valid() const { return m_lineSpacing > 0; }
    int lineSpacing() const { return m_lineSpacing; }
    int linesToPixels(int lines) const { return m_lineSpacing * lines; }
    int pixelsToLines(int pixels) const { return pixels / m_lineSpacing; }
    int averageCharWidth() const { return m_averageCharWidth100 / 100; }
    int widthOfM() const { return m_widthOfM; }
    int pixelsToAverageChars(int pixels) const { return (pixels * 100) / m_averageCharWidth100; }
    // The first three characters count with the width of "M", every further
    // one with the average width; the fraction is cut once, on the sum.
    int charsToPixels(int chars) const;
    QSize sizeOfChars(int chars) const { return QSize(charsToPixels(chars), linesToPixels(1)); }
    QSize charSizeToPixels(const QSize& chars) const;
    QSize pixelSizeToCharSize(const QSize& pixels) const;

    QSize textSizeQt(const s3String& text, Qt::LayoutDirection direction) const;
    // Through Qt for a Qt-look widget, through GDI otherwise.
    QSize textSize(const s3String& text, const s3IWidget* widget) const;
    // Line by line through GDI; an empty line counts with the line spacing.
    QSize size(const s3String& text) const;
    // Cut at the right with an ellipsis to the width; mnemonic markers stay.
    s3String elidedText(const s3String& text, int width) const;

private:
    void measure();

    int m_lineSpacing = 0;
    int m_averageCharWidth100 = 0;
    int m_widthOfM = 0;
    HDC m_hdc = nullptr;
    HGDIOBJ m_previousFont = nullptr;
};
