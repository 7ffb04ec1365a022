/*
 * Keeps the HBITMAP that belongs to a pixmap, and builds such bitmaps from Qt pixels.
 * s3WinBitmapData owns one handle and deletes it when another is stored or the record ends;
 * s3WinBitmapDataPtr shares the record and creates it when first needed. A handle from
 * s3PixmapToWinHBITMAP() belongs to the caller until it is passed to setHBITMAP(). The count of
 * owned handles is shared by all records and appears in the traces.
 */
#include <core/s3winbitmapdata.h>

#include "gdi/imagetrace_p.h"

#include <QImage>

#include <cstring>
#include <new>

namespace {
int g_ownedBitmaps = 0;

s3String colorRefHex(COLORREF c)
{
    return s3String::hex(c, 8, true);
}
} // namespace

s3WinBitmapData::~s3WinBitmapData()
{
    setHBITMAP(nullptr, COLORREF(-1));
}

void s3WinBitmapData::setHBITMAP(HBITMAP bitmap, COLORREF transparentColor)
{
    // Storing the handle already held must not delete it; then just the colour is updated.
    if (bitmap != m_hBitmap) {
        if (m_hBitmap) {
            DeleteObject(m_hBitmap);
            --g_ownedBitmaps;
            s3ImageTrace("s3WinBitmapData::setHBITMAP",
                         s3Literal("(this=%1) [delete] (hBitmap=%2, transparentColor=%3), n = %4")
                             .arg(s3String::hex(this), s3String::hex(m_hBitmap), colorRefHex(m_transparentColor),
                                  s3String::number(g_ownedBitmaps)));
        }
        if (bitmap) {
            ++g_ownedBitmaps;
            s3ImageTrace("s3WinBitmapData::setHBITMAP",
                         s3Literal("(this=%1) [store] (hBitmap=%2, transparentColor=%3), n = %4")
                             .arg(s3String::hex(this), s3String::hex(bitmap), colorRefHex(transparentColor),
                                  s3String::number(g_ownedBitmaps)));
        }
    }
    m_hBitmap = bitmap;
    m_transparentColor = transparentColor;
}

int s3WinBitmapData::ownedBitmaps()
{
    return g_ownedBitmaps;
}

// Takes over the bitmap in any case: if no record can be allocated, it is deleted and null is
// returned, so the caller has nothing to free.
HBITMAP s3WinBitmapDataPtr::setHBITMAP(HBITMAP bitmap, COLORREF transparentColor)
{
    if (!data()) {
        auto* record = new (std::nothrow) s3WinBitmapData;
        if (!record) {
            if (bitmap)
                DeleteObject(bitmap);
            return nullptr;
        }
        QExplicitlySharedDataPointer<s3WinBitmapData>::operator=(QExplicitlySharedDataPointer<s3WinBitmapData>(record));
    }
    data()->setHBITMAP(bitmap, transparentColor);
    return bitmap;
}

HBITMAP s3WinBitmapDataPtr::hBitmap() const
{
    // A missing record reads like an empty one: no bitmap here, and COLORREF(-1) for the colour.
    return data() ? data()->hBitmap() : nullptr;
}

COLORREF s3WinBitmapDataPtr::transparentColor() const
{
    return data() ? data()->transparentColor() : COLORREF(-1);
}

// Depth 1 wins over the requested format. The caller gets a new handle and must delete it or store
// it in a record; null means failure.
HBITMAP s3PixmapToWinHBITMAP(const QPixmap& pixmap, HBitmapFormat format)
{
    if (pixmap.isNull())
        return nullptr;
    // Pixmaps here are always of the raster kind.
    QImage::Format imageFormat = QImage::Format_ARGB32;
    if (pixmap.depth() == 1)
        imageFormat = QImage::Format_Mono;
    else if (format == HBitmapFormat::NoAlpha)
        imageFormat = QImage::Format_RGB32;
    else if (format == HBitmapFormat::PremultipliedAlpha)
        imageFormat = QImage::Format_ARGB32_Premultiplied;
    const QImage image = pixmap.toImage().convertToFormat(imageFormat);
    if (image.isNull())
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    // Negative, so that row 0 is the top one, as in QImage.
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(image.depth());
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DWORD(image.sizeInBytes());
    if (pixmap.depth() == 1) {
        for (int i = 0; i < std::min(image.colorCount(), 2); ++i) {
            const QRgb c = image.color(i);
            info.bmiColors[i] = RGBQUAD{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 0};
        }
    }
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap) {
        qErrnoWarning("QPixmap::toWinHBITMAP(), failed to create dibsection");
        return nullptr;
    }
    if (!bits) {
        qErrnoWarning("QPixmap::toWinHBITMAP(), did not allocate pixel data");
        DeleteObject(bitmap);
        return nullptr;
    }
    // Both sides pad rows to 4 bytes, so whole lines can be copied: 33 pixels of 1 bit take 8
    // bytes in each.
    const int bytesPerLine = image.bytesPerLine();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(static_cast<uchar*>(bits) + size_t(y) * size_t(bytesPerLine), image.constScanLine(y),
                    size_t(bytesPerLine));
    return bitmap;
}
