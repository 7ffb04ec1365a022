// Bitmap pixels and the blits of msimg32: TransparentBlt and AlphaBlend.
#include "gdi/gdi.h"

#include <platform/errhandlingapi.h>

#include <QPainter>

#include <cstring>

namespace {

// QRect takes a corner and a size, so the blits pass their width and height on unchanged.
QRect rectOf(int x, int y, int width, int height)
{
    return QRect(x, y, width, height);
}

// Rows of a 32-bit BI_RGB request: the height's sign decides the order.
bool thirtyTwoBitRequest(const BITMAPINFO* info)
{
    // A null header is refused here, so callers may pass info straight on. A height of either sign
    // passes. The width is compared with the image by the callers, because they copy whole rows.
    return info && info->bmiHeader.biBitCount == 32 && info->bmiHeader.biCompression == BI_RGB && info->bmiHeader.biWidth > 0 && info->bmiHeader.biHeight != 0;
}

} // namespace

// Works on a copied part of the source: matching pixels become fully transparent and the rest is
// drawn over the target, stretched if the sizes differ.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent)
{
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return FALSE;
    // The part is a copy, so clearing its pixels below leaves the bitmap selected in src as it
    // was.
    QImage part = gdi::selectedBitmapPart(src, rectOf(srcX, srcY, srcWidth, srcHeight));
    if (part.isNull())
        return FALSE;
    // Pixels of the transparent colour are left out; every other pixel is
    // copied as it is, alpha included.
    part = part.convertToFormat(QImage::Format_ARGB32);
    // A COLORREF holds red in its low byte and a QRgb holds blue there, so the channels are taken
    // apart and put together again: 0x0000FF, pure red, becomes 0xFFFF0000. The loop compares the
    // low 24 bits and so ignores alpha.
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[col] = 0;
    }
    gdi::paintOn(dst, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(rectOf(x, y, width, height), part);
    });
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || blend.BlendOp != AC_SRC_OVER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    QImage part = gdi::selectedBitmapPart(src, rectOf(srcX, srcY, srcWidth, srcHeight));
    if (part.isNull())
        return FALSE;
    // The source is premultiplied, as Windows expects it; without per-pixel
    // alpha it counts as opaque and only the constant alpha applies.
    if (part.format() == QImage::Format_ARGB32_Premultiplied && !(blend.AlphaFormat & AC_SRC_ALPHA))
        part = part.convertToFormat(QImage::Format_RGB32);
    gdi::paintOn(dst, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The constant alpha scales the whole picture on top of any per-pixel alpha: 255 gives
        // 1.0, 128 about 0.5, and 0 draws nothing visible.
        p.setOpacity(blend.SourceConstantAlpha / 255.0);
        p.drawImage(rectOf(x, y, width, height), part);
    });
    return TRUE;
}

// Answers two kinds of call: without a buffer it fills in the header, with one it copies rows and
// returns how many.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT)
{
    const QImage* image = gdi::bitmapImage(bitmap);
    if (!image || !info)
        return 0;
    if (!bits) {
        // Only the header is asked for.
        BITMAPINFOHEADER& h = info->bmiHeader;
        h.biWidth = image->width();
        h.biHeight = image->height();
        h.biPlanes = 1;
        h.biBitCount = WORD(image->depth() == 1 ? 1 : 32);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(image->sizeInBytes());
        return image->height();
    }
    if (!thirtyTwoBitRequest(info) || info->bmiHeader.biWidth != image->width())
        return 0;
    const QImage pixels = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool topDown = info->bmiHeader.biHeight < 0;
    const int height = image->height();
    int copied = 0;
    for (UINT i = 0; i < lines && int(start + i) < height; ++i, ++copied) {
        // Row i of a bottom-up request counts from the bottom of the image.
        const int row = topDown ? int(start + i) : height - 1 - int(start + i);
        // The buffer is filled from its beginning by i, whatever start is. Four bytes a pixel keep
        // rows DWORD aligned without padding.
        std::memcpy(static_cast<uchar*>(bits) + size_t(i) * size_t(image->width()) * 4, pixels.constScanLine(row),
                    size_t(image->width()) * 4);
    }
    return copied;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    QImage* image = gdi::bitmapImage(bitmap);
    // A selected bitmap is refused because its context keeps a painter open on the image.
    if (!image || !bits || !thirtyTwoBitRequest(info) || info->bmiHeader.biWidth != image->width() || image->depth() != 32 || gdi::bitmapSelected(bitmap))
        return 0;
    const bool topDown = info->bmiHeader.biHeight < 0;
    const int height = image->height();
    int copied = 0;
    for (UINT i = 0; i < lines && int(start + i) < height; ++i, ++copied) {
        const int row = topDown ? int(start + i) : height - 1 - int(start + i);
        std::memcpy(image->scanLine(row), static_cast<const uchar*>(bits) + size_t(i) * size_t(image->width()) * 4,
                    size_t(image->width()) * 4);
    }
    return copied;
}
