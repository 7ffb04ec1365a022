#pragma once

// Every image the client shows: a QPixmap that can also hand itself to
// native-look controls through a Windows bitmap made on demand and shared by
// all its copies, with the image operations the widgets need. Beside it the
// rectangle helpers of image drawing and the key of cached icon pixmaps.
#include <core/s3string.h>
#include <core/s3winbitmapdata.h>

#include <platform/commctrl.h>

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRect>

class QPainter;

class s3Pixmap : public QPixmap
{
public:
    s3Pixmap() = default;
    // Fresh bitmap data: no handle, no transparent colour.
    s3Pixmap(const QPixmap& pixmap);
    explicit s3Pixmap(const QSize& size);
    // Copies share the bitmap data.
    s3Pixmap(const s3Pixmap& other) = default;
    s3Pixmap& operator=(const s3Pixmap& other);
    virtual ~s3Pixmap();

    QRect rect() const { return QPixmap::rect(); }
    bool hasAlphaChannel() const { return QPixmap::hasAlphaChannel(); }

    // Reads the file (backslashes as slashes), by its extension first and then
    // by content; false leaves the pixmap as it was.
    bool load(const s3String& fileName);
    bool mirror();
    QColor pixelColor(int x, int y) const;
    // Without alpha channel the top-left pixel's colour, unless the image has
    // only that colour; invalid otherwise.
    QColor transparentColor() const;
    void applyTransparentColorMask();

    s3Pixmap copy(const QRect& rect) const;
    s3Pixmap copy(int x, int y, int w, int h) const { return copy(QRect(x, y, w, h)); }
    // The index-th tile of a horizontal strip of tiles of the size; empty when
    // it does not lie wholly inside.
    s3Pixmap tile(int index, const QSize& size) const;
    s3Pixmap withBackground(const QColor& color) const;
    // Negative deltas add a border of the fill colour, positive ones cut.
    s3Pixmap adjusted(int dx1, int dy1, int dx2, int dy2, const QColor& fill) const;
    s3Pixmap centeredIn(const QSize& size) const;
    s3Pixmap copyWithGamma(double gamma) const;
    s3Pixmap copyWithSaturation(double factor) const;
    void drawFitted(QPainter* painter, const QRect& target, bool keepAspect) const;

    // The shared Windows bitmap, made with premultiplied alpha on first request.
    bool hasHBITMAP() const;
    HBITMAP hbitmap() const;
    bool draw(HDC hdc, const QRect& target, DWORD rop, int stretchMode) const;
    void drawFitted(HDC hdc, const QRect& target, bool keepAspect) const;
    // Adds the image to a native image list (bit 0 of flags: masked); the
    // index, or -1.
    int addToImageList(HIMAGELIST imageList, int flags, const QColor& background) const;

    // The bitmap data, for the colour a native control should leave out.
    s3WinBitmapDataPtr& winBitmap() const { return m_winBitmap; }

private:
    mutable s3WinBitmapDataPtr m_winBitmap;
};

// The key of rendered icon pixmaps: name, pixel size and colour (may be invalid).
struct s3IconPixmapKey
{
    s3IconPixmapKey() = default;
    s3IconPixmapKey(const s3String& n, const QSize& s, const QColor& c) : name(n), size(s), color(c) {}
    bool operator==(const s3IconPixmapKey& o) const { return name == o.name && size == o.size && color == o.color; }
    bool operator!=(const s3IconPixmapKey& o) const { return !(*this == o); }

    s3String name;
    QSize size;
    QColor color;
};
uint qHash(const s3IconPixmapKey& key, uint seed = 0);

int s3NumColorBits();
bool s3AlphaImageListsUsable();
UINT s3ImageListFlags();
s3Pixmap s3ConvertAlphaChannelToTransparentColorBlack(const s3Pixmap& pixmap);
bool s3ClearAlphaWhenOpaque(HBITMAP bitmap);
s3String s3SupportedImageFormats(const s3String& separator);

QRect s3FitRect(const QRect& source, const QRect& target, bool keepAspect, bool centre);
QRect s3ShrinkRect(const QRect& rect, int left, int top, int right, int bottom);
s3String s3RectToString(const QRect& rect);
QRect s3RectFromWinRect(const RECT& rect);
void s3AssignWinRect(QRect& target, const RECT& rect);
RECT s3RectToWinRect(const QRect& rect);
