/*
 * Extends QPixmap with a Windows bitmap that is made on demand and kept in a shared record,
 * m_winBitmap. Images come in through load(), are changed or copied through QImage or QPainter,
 * and go out through a QPainter, an HDC or an image list. Operations that build new pixels wrap
 * them in a new s3Pixmap with an empty record, so that hbitmap() does not return a bitmap of the
 * old pixels. The free functions at the end choose image list flags from the screen depth, harden
 * alpha for masked lists and convert between QRect and RECT.
 */
#include <core/s3pixmap.h>

#include "gdi/imagetrace_p.h"

#include <core/s3language.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/errhandlingapi.h>
#include <platform/winuser.h>

#include <QBitmap>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <utility>
#include <vector>

namespace {

s3String self(const void* p)
{
    return s3String::hex(p);
}

} // namespace

// The new record is empty; hbitmap() fills it at the first request.
s3Pixmap::s3Pixmap(const QPixmap& pixmap) : QPixmap(pixmap), m_winBitmap(new s3WinBitmapData) {}

s3Pixmap::s3Pixmap(const QSize& size) : QPixmap(size), m_winBitmap(new s3WinBitmapData) {}

// Both pixmaps share one record afterwards, so an HBITMAP made through one is found by the other
// and lives until the last holder lets go of the record.
s3Pixmap& s3Pixmap::operator=(const s3Pixmap& other)
{
    if (this != &other) {
        QPixmap::operator=(other);
        m_winBitmap = other.m_winBitmap;
    }
    return *this;
}

s3Pixmap::~s3Pixmap() = default;

// Tries the usual format detection first, then a second reader that ignores the file extension,
// which rescues files with a wrong one. If both fail, the pixmap keeps its former content and the
// result is false.
bool s3Pixmap::load(const s3String& fileName)
{
    const s3String name = fileName.toSlashes();
    QImageReader reader(name, QByteArray());
    QImage image = reader.read();
    bool byContent = false;
    if (image.isNull()) {
        QImageReader second(name);
        second.setDecideFormatFromContent(true);
        image = second.read();
        byContent = true;
        if (image.isNull()) {
            s3ImageTrace("s3Pixmap::load", s3Literal("(this=%1, qFileName='%2') error: '%3'")
                                               .arg(self(this), name, second.errorString()));
            return false;
        }
    }
    // Halves very large monochrome images, rounding up: 7201 x 5101 becomes 3601 x 2551. Both
    // limits must be exceeded, so 9000 x 5000 stays as it is.
    if (image.depth() == 1 && image.width() > 7200 && image.height() > 5100)
        image = image.scaled((image.width() + 1) / 2, (image.height() + 1) / 2, Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    // Going through QBitmap keeps the depth at 1, which s3PixmapToWinHBITMAP() tests to build a
    // monochrome bitmap.
    if (image.depth() == 1)
        *this = s3Pixmap(QBitmap::fromImage(image, Qt::AutoColor));
    else // handed over, so that the pixmap takes the pixels without a copy of a large image
        *this = s3Pixmap(QPixmap::fromImage(std::move(image), Qt::AutoColor));
    // The first reader's choice is traced as "auto". After the second attempt a further reader is
    // opened just to name the format found in the content.
    if (glob::testFlag(172)) {
        s3String format = "auto";
        if (byContent) {
            QImageReader again(name);
            again.setDecideFormatFromContent(true);
            format = QString::fromLatin1(again.format());
        }
        s3ImageTrace("s3Pixmap::load", s3Literal("(this=%1, qFileName='%2') format='%3' alpha=%4")
                                           .arg(self(this), name, format, s3String::fromBool(hasAlphaChannel())));
    }
    return true;
}

// Swaps left and right. The assignment also replaces the record, so a native bitmap of the
// unmirrored pixels is no longer used here.
bool s3Pixmap::mirror()
{
    if (isNull())
        return false;
    *this = s3Pixmap(QPixmap::fromImage(toImage().mirrored(true, false)));
    return !isNull();
}

// A point outside gives an invalid QColor, which the caller can tell from black by isValid().
QColor s3Pixmap::pixelColor(int x, int y) const
{
    if (!QPixmap::rect().contains(x, y))
        return QColor();
    return QColor::fromRgba(toImage().pixel(x, y));
}

// Takes the top left pixel as the colour to leave out. The result is invalid for a null pixmap,
// for one that already has an alpha channel and for one filled with a single colour.
QColor s3Pixmap::transparentColor() const
{
    if (isNull() || hasAlphaChannel())
        return QColor();
    QImage image = toImage();
    const QColor corner = QColor::fromRgba(image.pixel(0, 0));
    if (!corner.isValid())
        return QColor();
    // An image of that one colour only has nothing to leave out.
    if (image.depth() < 32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QImage filled(image.size(), image.format());
    filled.fill(corner);
    return image == filled ? QColor() : corner;
}

// MaskInColor makes the pixels of that colour the transparent ones. Without a usable colour the
// pixmap is left untouched.
void s3Pixmap::applyTransparentColorMask()
{
    const QColor color = transparentColor();
    if (color.isValid())
        setMask(createMaskFromColor(color, Qt::MaskInColor));
}

// The result starts with an empty record and makes its own HBITMAP. Parts of rect outside the
// pixmap are filled by QImage::copy() rather than cut off.
s3Pixmap s3Pixmap::copy(const QRect& rect) const
{
    return s3Pixmap(QPixmap::fromImage(toImage().copy(rect)));
}

// Cuts one picture out of a horizontal strip, counted from 0. With a strip 64 wide and tiles 16
// wide, index 3 covers 48 to 63, while index 4 would end at 80 and gives a null pixmap. A tile may
// be lower than the strip but not higher.
s3Pixmap s3Pixmap::tile(int index, const QSize& size) const
{
    const int w = size.width();
    const int h = size.height();
    if (isNull() || w < 1 || h < 1 || index * w < 0 || (index + 1) * w > width() || h > height())
        return s3Pixmap();
    return copy(index * w, 0, w, h);
}

s3Pixmap s3Pixmap::withBackground(const QColor& color) const
{
    s3Pixmap result(size());
    result.fill(color);
    QPainter p(&result);
    p.drawPixmap(0, 0, *this);
    return result;
}

// Moves the edges as QRect::adjusted() does: negative dx1 and dy1 add room, positive ones cut. A
// 16 x 16 pixmap with (-2, -2, 2, 2) gives 20 x 20 with the old image at (2, 2). If nothing is
// left, the result is null.
s3Pixmap s3Pixmap::adjusted(int dx1, int dy1, int dx2, int dy2, const QColor& fill) const
{
    const QSize newSize(width() - dx1 + dx2, height() - dy1 + dy2);
    if (newSize.isEmpty())
        return s3Pixmap();
    s3Pixmap result(newSize);
    result.fill(fill);
    QPainter p(&result);
    p.drawPixmap(-dx1, -dy1, *this);
    return result;
}

s3Pixmap s3Pixmap::centeredIn(const QSize& size) const
{
    const int dx = size.width() - width();
    const int dy = size.height() - height();
    // The far side gets what the halving leaves over. With 5 extra columns, 2 go left and 3 go
    // right, so the width comes out exact. A smaller size gives a negative difference and crops in
    // the same way.
    return adjusted(-dx / 2, -dy / 2, dx - dx / 2, dy - dy / 2, Qt::transparent);
}

// Maps red, green and blue through a table and keeps alpha. With gamma 2, 128 becomes 64, so
// values above 1 darken and values below 1 lighten. Gamma 1, zero or a negative value leaves the
// pixels as they are.
s3Pixmap s3Pixmap::copyWithGamma(double gamma) const
{
    s3StopWatch watch;
    QImage image = toImage();
    if (!image.isNull() && gamma > 0.0 && gamma != 1.0) {
        int table[256];
        table[0] = 0;
        table[255] = 255;
        for (int i = 1; i < 255; ++i) {
            int v = int(std::pow(i / 255.0, gamma) * 255.0);
            table[i] = v > 255 ? 255 : v < 1 ? 0
                                             : v;
        }
        const QRgb white = QColor(Qt::white).rgb();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                // White maps to itself, since entry 255 is fixed, so the frequent background pixel
                // can skip the lookups.
                if (px == white)
                    continue;
                const QRgb changed = qRgba(table[qRed(px)], table[qGreen(px)], table[qBlue(px)], qAlpha(px));
                if (changed != px)
                    image.setPixel(x, y, changed);
            }
    }
    s3Pixmap result(QPixmap::fromImage(image));
    s3ImageTrace("s3Pixmap::copyWithGamma", s3Literal("(this=%1, gamma=%2) w=%3, h=%4, t=%5 ms")
                                                .arg(self(this), s3String::number(gamma, 'g', 6),
                                                     s3String::number(image.width()), s3String::number(image.height()),
                                                     s3String::number(watch.elapsed())));
    return result;
}

// The factor is limited to 0 to 1, so saturation can be lowered but not raised.
s3Pixmap s3Pixmap::copyWithSaturation(double factor) const
{
    factor = std::max(0.0, std::min(1.0, factor));
    QImage image = toImage();
    // The loop reads and writes whole lines as QRgb with plain, not premultiplied, colours, which
    // needs exactly this format.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]);
            line[x] = QColor::fromHslF(c.hslHueF(), c.saturationF() * factor, c.lightnessF(), c.alphaF()).rgba();
        }
    }
    return s3Pixmap(QPixmap::fromImage(image));
}

void s3Pixmap::drawFitted(QPainter* painter, const QRect& target, bool keepAspect) const
{
    if (!painter || isNull())
        return;
    const QRect r = s3FitRect(rect(), target, keepAspect, true);
    if (r.isValid())
        painter->drawPixmap(r, *this);
}

// Asks without creating anything, unlike hbitmap().
bool s3Pixmap::hasHBITMAP() const
{
    return !isNull() && m_winBitmap.hBitmap();
}

// Creates the bitmap at the first call and returns the stored one later. The record owns the
// handle and deletes it, so callers must not. It is null for a null pixmap or when the conversion
// fails; a failed conversion is tried again at the next call.
HBITMAP s3Pixmap::hbitmap() const
{
    if (isNull())
        return nullptr;
    if (HBITMAP held = m_winBitmap.hBitmap())
        return held;
    // Premultiplied because AlphaBlend() in draw() expects such a source. COLORREF(-1) stands for
    // no transparent colour.
    return m_winBitmap.setHBITMAP(s3PixmapToWinHBITMAP(*this, HBitmapFormat::PremultipliedAlpha), COLORREF(-1));
}

// Copies the native bitmap through a memory DC. A stored transparent colour is tried first, then
// the alpha channel, then a plain copy at equal size, and stretching last. The parameter rop
// counts in the last two cases and stretchMode in the last alone.
bool s3Pixmap::draw(HDC hdc, const QRect& target, DWORD rop, int stretchMode) const
{
    if (!hdc)
        return false;
    HBITMAP bitmap = hbitmap();
    if (!bitmap)
        return false;
    HDC memory = CreateCompatibleDC(hdc);
    if (!memory)
        return false;
    HGDIOBJ old = SelectObject(memory, bitmap);
    // With the same mapping mode, source and target sizes are measured in the same units.
    SetMapMode(memory, GetMapMode(hdc));
    QRect to = target;
    // A target without width and height gives just the position; the pixmap then keeps its own
    // size.
    if (to.width() == 0 && to.height() == 0)
        to.setSize(size());
    const COLORREF transparent = m_winBitmap.transparentColor();
    BOOL ok;
    if (transparent != COLORREF(-1)) {
        ok = TransparentBlt(hdc, to.x(), to.y(), to.width(), to.height(), memory, 0, 0, width(), height(), transparent);
    } else if (hasAlphaChannel()) {
        ok = AlphaBlend(hdc, to.x(), to.y(), to.width(), to.height(), memory, 0, 0, width(), height(),
                        BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    } else if (to.size() == size()) {
        ok = BitBlt(hdc, to.x(), to.y(), to.width(), to.height(), memory, 0, 0, rop);
    } else {
        SetStretchBltMode(hdc, stretchMode);
        ok = StretchBlt(hdc, to.x(), to.y(), to.width(), to.height(), memory, 0, 0, width(), height(), rop);
    }
    // The bitmap must leave the DC before the DC is deleted: a bitmap that is still selected can
    // be neither selected into another DC nor deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok != FALSE;
}

void s3Pixmap::drawFitted(HDC hdc, const QRect& target, bool keepAspect) const
{
    if (!hdc || isNull())
        return;
    const QRect r = s3FitRect(rect(), target, keepAspect, true);
    if (r.isValid())
        draw(hdc, r, SRCCOPY, COLORONCOLOR);
}

// Returns the index of the new image, or -1. The lowest bit of flags asks for the masked way; if
// that yields no bitmap, the image is added without a mask. A failed ImageList_AddMasked() returns
// its negative index and does not try the second way.
int s3Pixmap::addToImageList(HIMAGELIST imageList, int flags, const QColor& background) const
{
    if (!imageList)
        return -1;
    s3Pixmap work = *this;
    // work is a copy, and mirror() gives it new pixels and a new record, so this pixmap keeps its
    // direction.
    if (s3IsRightToLeft())
        work.mirror();
    if (flags & 1) {
        s3Pixmap masked;
        // With a background, the image is flattened onto it and pixels of exactly that colour are
        // then masked out. Without one, soft alpha is turned into fully opaque or fully
        // transparent black.
        if (background.isValid()) {
            masked = work.withBackground(background);
            masked.setMask(masked.createMaskFromColor(background, Qt::MaskInColor));
        } else {
            masked = s3ConvertAlphaChannelToTransparentColorBlack(work);
        }
        HBITMAP bitmap = nullptr;
        COLORREF maskColor = 0;
        if (!masked.isNull()) {
            // maskColor stays 0, black, which is what the converter writes for transparent pixels.
            bitmap = s3PixmapToWinHBITMAP(masked, HBitmapFormat::Alpha);
        } else if (work.transparentColor().isValid()) {
            // Reached when the pixmap has no alpha channel but its corner names a transparent
            // colour. An image with neither leaves bitmap null and goes on to ImageList_Add().
            bitmap = s3PixmapToWinHBITMAP(work, HBitmapFormat::NoAlpha);
            maskColor = CLR_DEFAULT;
            s3ClearAlphaWhenOpaque(bitmap);
        }
        if (bitmap) {
            const int index = ImageList_AddMasked(imageList, bitmap, maskColor);
            if (index < 0)
                s3ImageTrace("s3Pixmap::addToImageList",
                             s3Literal("(this=%1) ImageList_AddMasked fehlgeschlagen err=%2")
                                 .arg(self(this), s3String::number(uint(GetLastError()))));
            // The image list keeps its own copy, so the bitmap is released here whether or not the
            // call succeeded. The trace comes first, because DeleteObject() could change the last
            // error.
            DeleteObject(bitmap);
            return index;
        }
    }
    HBITMAP bitmap = s3PixmapToWinHBITMAP(work, HBitmapFormat::Alpha);
    if (!bitmap)
        return -1;
    const int index = ImageList_Add(imageList, bitmap, nullptr);
    if (index < 0)
        s3ImageTrace("s3Pixmap::addToImageList", s3Literal("(this=%1): ImageList_Add fehlgeschlagen err=%2")
                                                     .arg(self(this), s3String::number(uint(GetLastError()))));
    DeleteObject(bitmap);
    return index;
}

uint qHash(const s3IconPixmapKey& key, uint seed)
{
    // Qt's hash-combine step.
    auto combine = [](uint h, uint v) { return h ^ (v + 0x9e3779b9 + (h << 6) + (h >> 2)); };
    uint h = qHash(key.name, seed);
    h = combine(h, qHash(qMakePair(key.size.width(), key.size.height()), seed));
    // An invalid colour has the same rgba() as opaque black. Leaving it out lets a key without
    // colour and a key with black hash differently.
    if (key.color.isValid())
        h = combine(h, key.color.rgba());
    return h;
}

// Bits per pixel times planes of the screen, for example 32 * 1 = 32. The value is kept once it is
// not 0; if no screen DC is available, the result is 0 and the next call asks again.
int s3NumColorBits()
{
    static int bits = 0;
    if (bits == 0) {
        if (HDC screen = GetDC(nullptr)) {
            bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
            ReleaseDC(nullptr, screen);
            if (glob::testFlag(178))
                s3TestausProxy::instance()->write(s3Literal("s_numColorBits = %1").arg(s3String::number(bits)));
        }
    }
    return bits;
}

// The screen depth is judged at the first call and remembered. The two test flags are read at
// every call and override it, 232 before 233.
bool s3AlphaImageListsUsable()
{
    static bool usable = true;
    static bool decided = false;
    if (!decided) {
        decided = true;
        if (s3NumColorBits() < 32)
            usable = false;
    }
    if (glob::testFlag(232))
        return false;
    if (glob::testFlag(233))
        return true;
    return usable;
}

// A list with alpha needs no mask. Otherwise a mask is requested unless flag 221 is set, and the
// lowest bit tested by addToImageList() follows from this choice.
UINT s3ImageListFlags()
{
    if (s3AlphaImageListsUsable())
        return ILC_COLOR32;
    return glob::testFlag(221) ? ILC_COLORDDB : (ILC_COLORDDB | ILC_MASK);
}

// Makes each pixel either fully opaque or 0. A null result means that the pixmap has no alpha
// channel, and addToImageList() relies on this to choose its next attempt.
s3Pixmap s3ConvertAlphaChannelToTransparentColorBlack(const s3Pixmap& pixmap)
{
    if (!pixmap.hasAlphaChannel())
        return s3Pixmap();
    s3StopWatch watch;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    bool changed = false;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            QRgb out;
            // Faint pixels vanish, and so do dark ones that are partly transparent, such as soft
            // shadows. At alpha 0x80, a grey of 0x10 in all channels becomes 0, while a strong red
            // becomes opaque red.
            if (a < 0x40 || (a < 0xE0 && qRed(px) < 0x20 && qGreen(px) < 0x20 && qBlue(px) < 0x20))
                out = 0;
            else
                out = qRgba(qRed(px), qGreen(px), qBlue(px), 255);
            if (out != px) {
                line[x] = out;
                changed = true;
            }
        }
    }
    s3ImageTrace("s3ConvertAlphaChannelToTransparentColorBlack",
                 s3Literal("() t = %1 ms").arg(s3String::number(watch.elapsed())));
    if (!changed)
        return pixmap;
    // NoOpaqueDetection skips the search for transparent pixels, so the alpha channel stays even
    // if all pixels came out opaque.
    return s3Pixmap(QPixmap::fromImage(image, Qt::ThresholdDither | Qt::NoOpaqueDetection));
}

// Sets the top byte to 0 if it is 0xFF in all pixels: 0xFF102030 becomes 0x00102030. One pixel
// with another alpha value leaves the bitmap as it is and gives false. Bitmaps that are not 32
// bits deep, or whose pixels can't be read, give true unchanged.
bool s3ClearAlphaWhenOpaque(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmBitsPixel != 32)
        return true;
    HDC screen = GetDC(nullptr);
    BITMAPINFO info{};
    // The negative height asks for rows from top to bottom.
    info.bmiHeader = BITMAPINFOHEADER{40, bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<quint32> pixels(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    bool opaque = true;
    if (GetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), pixels.data(), &info, DIB_RGB_COLORS) == bm.bmHeight) {
        for (quint32 px : pixels)
            if ((px >> 24) != 0xFF) {
                opaque = false;
                break;
            }
        if (opaque) {
            for (quint32& px : pixels)
                px &= 0x00FFFFFF;
            SetDIBits(screen, bitmap, 0, UINT(bm.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
        }
    }
    ReleaseDC(nullptr, screen);
    return opaque;
}

s3String s3SupportedImageFormats(const s3String& separator)
{
    QStringList names;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        names << QString::fromLatin1(format);
    return names.join(separator);
}

// With keepAspect the source size grows or shrinks to fit the target; without it the source size
// is kept, not stretched. A source of 32 x 16 in a target of 100 x 100 at (0, 0) becomes 100 x 50
// and, centred, starts at (0, 25). An invalid source or target gives an invalid rectangle, which
// the drawFitted() methods test.
QRect s3FitRect(const QRect& source, const QRect& target, bool keepAspect, bool centre)
{
    if (!source.isValid() || !target.isValid())
        return QRect();
    QSize size = source.size();
    if (keepAspect)
        size.scale(target.size(), Qt::KeepAspectRatio);
    QRect r(target.topLeft(), size);
    if (centre) {
        r.moveCenter(target.center());
        // A source larger than the target would start at a negative position after centring; it is
        // moved back to 0.
        r.moveTo(std::max(0, r.x()), std::max(0, r.y()));
    }
    return r;
}

// Positive amounts move all four edges inwards, negative ones outwards.
QRect s3ShrinkRect(const QRect& rect, int left, int top, int right, int bottom)
{
    return rect.adjusted(left, top, -right, -bottom);
}

// Prints the inclusive edges of QRect: 16 x 16 at (0, 0) reads "(0, 0, 15, 15)".
s3String s3RectToString(const QRect& rect)
{
    return s3Literal("(%1, %2, %3, %4)")
        .arg(s3String::number(rect.left()), s3String::number(rect.top()), s3String::number(rect.right()),
             s3String::number(rect.bottom()));
}

// The right and bottom of a RECT lie just outside it, so the plain difference is the size: 10 to
// 26 gives 16.
QRect s3RectFromWinRect(const RECT& rect)
{
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void s3AssignWinRect(QRect& target, const RECT& rect)
{
    target = s3RectFromWinRect(rect);
}

RECT s3RectToWinRect(const QRect& rect)
{
    RECT r{};
    // Adds the width instead of using right(), which is one less than the edge that a RECT needs.
    SetRect(&r, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
    return r;
}
