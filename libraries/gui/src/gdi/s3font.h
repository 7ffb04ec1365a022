#pragma once

// Every font the client hands to a widget or painter: a QFont that also owns
// a Win32 font handle made from it, so that Qt widgets and native controls
// drawing through GDI use the same font. The conversions between GDI and Qt
// font units and the two stock font names live here too.
#include <core/s3string.h>

#include <platform/wingdi.h>

#include <QFont>

class s3Font : public QFont
{
public:
    // The application's font.
    s3Font();
    s3Font(const s3String& family, int pointSize, int weight, bool fixedPitch, bool italic, bool underline,
           bool strikeOut);
    s3Font(const QFont& font);
    // A copy makes a handle of its own.
    s3Font(const s3Font& other);
    s3Font& operator=(const s3Font& other);
    virtual ~s3Font();

    // Null when the handle could not be made.
    HFONT hfont() const { return m_hfont; }
    // Whether the font the system actually chose is fixed pitch.
    bool isFixedPitch() const;

private:
    void init();

    HFONT m_hfont = nullptr;
};

s3String s3StockFontName(bool fixed);
bool s3IsStockFontName(const s3String& name);
// A new font owned by the caller for "GUI_DEFAULT" or "SYSTEM_FIXED"; null otherwise.
s3Font* s3FontFromStockName(const s3String& name);

int s3QtFontWeight(int gdiWeight);
// 0 (no preference) for Qt's normal weight.
int s3GdiFontWeight(int qtWeight);
int s3PointSizeFromPixelHeight(int height);
// Negative (a character height in GDI's sense) for a height of at least one pixel.
int s3PixelHeightFromPointSize(int pointSize);
LOGFONTW s3LogFontFromQFont(const QFont& font);
