#pragma once

// The Windows bitmap that a pixmap carries for native drawing: one handle
// and a transparent colour, shared by every copy of the pixmap.
#include <platform/wingdi.h>

#include <QExplicitlySharedDataPointer>
#include <QPixmap>
#include <QSharedData>

class s3WinBitmapData : public QSharedData
{
public:
    s3WinBitmapData() = default;
    s3WinBitmapData(const s3WinBitmapData&) = delete;
    s3WinBitmapData& operator=(const s3WinBitmapData&) = delete;
    virtual ~s3WinBitmapData();

    // Takes the bitmap; the one held before is deleted (unless it is the same).
    void setHBITMAP(HBITMAP bitmap, COLORREF transparentColor);
    HBITMAP hBitmap() const { return m_hBitmap; }
    COLORREF transparentColor() const { return m_transparentColor; }

    // How many bitmaps all records own together (for traces and tests).
    static int ownedBitmaps();

private:
    HBITMAP m_hBitmap = nullptr;
    COLORREF m_transparentColor = COLORREF(-1);
};

class s3WinBitmapDataPtr : public QExplicitlySharedDataPointer<s3WinBitmapData>
{
public:
    using QExplicitlySharedDataPointer<s3WinBitmapData>::QExplicitlySharedDataPointer;

    // Creates the record when there is none; returns the handle now held.
    HBITMAP setHBITMAP(HBITMAP bitmap, COLORREF transparentColor);
    HBITMAP hBitmap() const;
    COLORREF transparentColor() const;
};

enum class HBitmapFormat { NoAlpha = 0,
                           PremultipliedAlpha = 1,
                           Alpha = 2 };

// A top-down DIB section of the pixmap, owned by the caller; null on failure.
HBITMAP s3PixmapToWinHBITMAP(const QPixmap& pixmap, HBitmapFormat format);
