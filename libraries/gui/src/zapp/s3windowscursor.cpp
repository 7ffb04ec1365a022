/*
 * Turns Qt cursors into Win32 cursor handles and answers how thick scroll bars are. A shape is
 * looked up in a process-wide cache first, then among the system cursors, and last among the
 * program's own images; a cursor that carries its own image skips the shapes and is cached by that
 * image's key. Handles built from images belong to the cache, while system ones are shared and
 * only remembered there.
 */
#include "zapp/s3windowscursor.h"

#include "model/s3eventmodel.h"
#include "widget/s3iwidget.h"
#include "s3application.h"

#include <platform/wingdi.h>

#include <QBitmap>
#include <QHash>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

// The images live in the library's own resources, which a static library
// registers itself.
static void initCursorResources()
{
    // The initialiser of a local static runs once, so repeated calls cost nothing. Q_INIT_RESOURCE
    // may not be used inside a namespace, which is why this function stands before the unnamed
    // one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(cursors);
        return true;
    }();
    (void)registered;
}

namespace {

// Our own cursor images, named by shape and size.
const char* const kCursorImageFolder = ":/cursors/";

// One image of a shape at one size. The hot spot counts in pixels of that very image, so it
// differs from size to size.
struct CursorImage
{
    Qt::CursorShape shape;
    int size;
    const char* file;
    int hotX;
    int hotY;
};

const std::vector<CursorImage>& cursorImages()
{
    static const std::vector<CursorImage> table = {
        {Qt::SplitVCursor, 32, "splitvcursor_32.png", 11, 11},
        {Qt::SplitVCursor, 48, "splitvcursor_48.png", 16, 17},
        {Qt::SplitVCursor, 64, "splitvcursor_64.png", 22, 22},
        {Qt::SplitHCursor, 32, "splithcursor_32.png", 11, 11},
        {Qt::SplitHCursor, 48, "splithcursor_48.png", 16, 17},
        {Qt::SplitHCursor, 64, "splithcursor_64.png", 22, 22},
        {Qt::OpenHandCursor, 32, "openhandcursor_32.png", 10, 12},
        {Qt::OpenHandCursor, 48, "openhandcursor_48.png", 15, 16},
        {Qt::OpenHandCursor, 64, "openhandcursor_64.png", 20, 24},
        {Qt::ClosedHandCursor, 32, "closedhandcursor_32.png", 10, 12},
        {Qt::ClosedHandCursor, 48, "closedhandcursor_48.png", 15, 16},
        {Qt::ClosedHandCursor, 64, "closedhandcursor_64.png", 20, 24},
        {Qt::DragCopyCursor, 32, "dragcopycursor_32.png", 0, 0},
        {Qt::DragCopyCursor, 48, "dragcopycursor_48.png", 0, 0},
        {Qt::DragCopyCursor, 64, "dragcopycursor_64.png", 0, 0},
        {Qt::DragMoveCursor, 32, "dragmovecursor_32.png", 0, 0},
        {Qt::DragMoveCursor, 48, "dragmovecursor_48.png", 0, 0},
        {Qt::DragMoveCursor, 64, "dragmovecursor_64.png", 0, 0},
        {Qt::DragLinkCursor, 32, "draglinkcursor_32.png", 0, 0},
        {Qt::DragLinkCursor, 48, "draglinkcursor_48.png", 0, 0},
        {Qt::DragLinkCursor, 64, "draglinkcursor_64.png", 0, 0},
    };
    return table;
}

// Shapes with a stock system cursor. The split, hand and drag shapes are absent, so their lookup
// yields 0 and they fall through to the images above.
const QHash<int, int>& systemCursorIds()
{
    static const QHash<int, int> table = {
        {Qt::ArrowCursor, 32512},
        {Qt::UpArrowCursor, 32516},
        {Qt::CrossCursor, 32515},
        {Qt::WaitCursor, 32514},
        {Qt::IBeamCursor, 32513},
        {Qt::SizeVerCursor, 32645},
        {Qt::SizeHorCursor, 32644},
        {Qt::SizeBDiagCursor, 32643},
        {Qt::SizeFDiagCursor, 32642},
        {Qt::SizeAllCursor, 32646},
        {Qt::PointingHandCursor, 32649},
        {Qt::ForbiddenCursor, 32648},
        {Qt::WhatsThisCursor, 32651},
        {Qt::BusyCursor, 32650},
    };
    return table;
}

// A 32-bit top-down bitmap with straight alpha.
HBITMAP colourBitmap(const QImage& source)
{
    // ARGB32 is not premultiplied, and on little-endian Windows its bytes lie as blue, green, red,
    // alpha, just as a 32-bit BI_RGB bitmap wants them.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width();
    // A negative height puts the top row first, the order of QImage, so rows are copied without
    // flipping.
    info.bmiHeader.biHeight = -image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return bitmap;
    // At 4 bytes a pixel a row needs no padding: with a width of 32, row 2 starts at byte 256.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(static_cast<uchar*>(bits) + size_t(y) * size_t(image.width()) * 4, image.constScanLine(y),
                    size_t(image.width()) * 4);
    return bitmap;
}

// The AND mask of a cursor: a set bit lets the screen through.
HBITMAP maskBitmap(const QBitmap& mask)
{
    const QImage image = mask.toImage().convertToFormat(QImage::Format_Mono);
    // CreateBitmap expects rows padded to 16 bits: a width of 32 gives 4 bytes, a width of 33
    // gives 6.
    const int stride = ((image.width() + 15) / 16) * 2;
    std::vector<uchar> bits(size_t(stride) * size_t(image.height()), 0);
    // The bits start at zero, which is opaque, and only light mask pixels are set. The leftmost
    // pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 127) // color0: transparent
                bits[size_t(y * stride + x / 8)] |= uchar(0x80 >> (x % 8));
    return CreateBitmap(image.width(), image.height(), 1, 1, bits.data());
}

} // namespace

// The handles made so far, by shape; the owned ones go with the program.
class s3WindowsCursorCache
{
public:
    // Built on first use and destroyed at program exit, which is when the owned handles are
    // released.
    static s3WindowsCursorCache& instance()
    {
        static s3WindowsCursorCache cache;
        return cache;
    }
    // Null means no handle has been made yet, since cursorFor stores no failures.
    HCURSOR find(int shape) const
    {
        auto it = m_cursors.find(shape);
        return it == m_cursors.end() ? nullptr : it->second->m_handle;
    }
    void add(int shape, HCURSOR handle, bool owned)
    {
        auto cursor = std::make_unique<s3WindowsCursor>();
        cursor->m_handle = handle;
        cursor->m_owned = owned;
        // Replacing an entry destroys the former record, and with it the handle if it was owned.
        m_cursors[shape] = std::move(cursor);
    }
    // Cursors of the program's own images, by the image's cache key.
    HCURSOR findImage(qint64 key) const
    {
        auto it = m_images.find(key);
        return it == m_images.end() ? nullptr : it->second->m_handle;
    }
    void addImage(qint64 key, HCURSOR handle)
    {
        auto cursor = std::make_unique<s3WindowsCursor>();
        cursor->m_handle = handle;
        // These handles come from createCursor, so nobody else would destroy them.
        cursor->m_owned = true;
        m_images[key] = std::move(cursor);
    }

private:
    // The window layer's own cursor records must outlive the owned handles:
    // they are made first, so they go last.
    s3WindowsCursorCache() { LoadCursorW(nullptr, IDC_ARROW); }
    std::unordered_map<int, std::unique_ptr<s3WindowsCursor>> m_cursors;
    std::unordered_map<qint64, std::unique_ptr<s3WindowsCursor>> m_images;
};

namespace {

// A cursor of an image: its own pixmap, or a bitmap (set bits black, clear
// ones white) with its mask, as Qt draws it.
QPixmap imageOf(const QCursor& cursor)
{
    if (!cursor.pixmap().isNull())
        return cursor.pixmap();
    const QBitmap bitmap = cursor.bitmap(Qt::ReturnByValue);
    if (bitmap.isNull())
        return QPixmap();
    const QBitmap mask = cursor.mask(Qt::ReturnByValue);
    const QImage bits = bitmap.toImage().convertToFormat(QImage::Format_Mono);
    // A missing mask stays a null image and counts as opaque everywhere.
    const QImage shown = mask.isNull() ? QImage() : mask.toImage().convertToFormat(QImage::Format_Mono);
    QImage image(bits.size(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool set = bits.pixelIndex(x, y) == 1;
            const bool opaque = shown.isNull() || shown.pixelIndex(x, y) == 1;
            // The mask decides first: where it is clear the pixel is fully transparent, whatever
            // the bitmap bit says.
            image.setPixel(x, y, !opaque ? 0u : set ? 0xff000000u
                                                    : 0xffffffffu);
        }
    return QPixmap::fromImage(image);
}

} // namespace

s3WindowsCursor::~s3WindowsCursor()
{
    // Shared system cursors must not be destroyed; m_owned is false for them.
    if (m_handle && m_owned)
        DestroyCursor(m_handle);
}

HCURSOR s3WindowsCursor::cursorFor(const QCursor& cursor)
{
    const Qt::CursorShape shape = cursor.shape();
    s3WindowsCursorCache& cache = s3WindowsCursorCache::instance();
    // A cursor of the program's own image has no shape to share: it is made
    // from the image once, not left null (a null cursor hides the pointer).
    if (shape == Qt::BitmapCursor) {
        // The cache key identifies the pixmap's content, so copies of one cursor find the same
        // handle. Without a pixmap the bitmap's key serves.
        const qint64 key = !cursor.pixmap().isNull() ? cursor.pixmap().cacheKey()
                                                     : cursor.bitmap(Qt::ReturnByValue).cacheKey();
        if (HCURSOR known = cache.findImage(key))
            return known;
        const QPixmap image = imageOf(cursor);
        HCURSOR handle = image.isNull() ? nullptr : createCursor(image, cursor.hotSpot());
        if (handle)
            cache.addImage(key, handle);
        return handle;
    }
    if (HCURSOR known = cache.find(shape))
        return known;
    // Only a handle made from an image is owned. The images are also the fallback when loading a
    // listed system cursor fails.
    bool owned = false;
    HCURSOR handle = systemCursor(shape);
    if (!handle) {
        handle = imageCursor(shape);
        owned = true;
    }
    // A failure is not stored, so the next call tries again.
    if (handle)
        cache.add(shape, handle, owned);
    return handle;
}

HCURSOR s3WindowsCursor::systemCursor(Qt::CursorShape shape)
{
    const int id = systemCursorIds().value(shape, 0);
    if (!id)
        return nullptr;
    // LR_SHARED leaves the handle with the system, matching the unowned entry in the cache. Zero
    // width and height with LR_DEFAULTSIZE mean the system's cursor size.
    return static_cast<HCURSOR>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

QCursor s3WindowsCursor::imageQCursor(Qt::CursorShape shape)
{
    const int target = GetSystemMetrics(SM_CXCURSOR);
    const CursorImage* best = nullptr;
    for (const CursorImage& entry : cursorImages()) {
        if (entry.shape != shape)
            continue;
        // The comparison is strict, so on a tie the earlier row wins: for a target of 40 both 32
        // and 48 are 8 away and 32 stays. A target of 96 gets 64, the largest there is.
        if (!best || std::abs(entry.size - target) < std::abs(best->size - target))
            best = &entry;
        if (entry.size == target)
            break;
    }
    if (!best)
        return QCursor();
    // Must come before the pixmap is loaded, or the ":/cursors/" path would not resolve.
    initCursorResources();
    const QPixmap pixmap(QLatin1String(kCursorImageFolder) + QLatin1String(best->file));
    // The image is not scaled, so the hot spot of its row fits as it is.
    return QCursor(pixmap, best->hotX, best->hotY);
}

HCURSOR s3WindowsCursor::imageCursor(Qt::CursorShape shape)
{
    const QCursor cursor = imageQCursor(shape);
    // Covers both a shape without images and an image that failed to load.
    if (cursor.pixmap().isNull())
        return nullptr;
    return createCursor(cursor.pixmap(), cursor.hotSpot());
}

HCURSOR s3WindowsCursor::createCursor(const QPixmap& pixmap, const QPoint& hotSpot)
{
    if (pixmap.isNull())
        return nullptr;
    // A pixmap without transparency has no mask. Filling one with color1 makes every pixel opaque,
    // which maskBitmap turns into an AND mask of zeros.
    QBitmap mask = pixmap.mask();
    if (mask.isNull()) {
        mask = QBitmap(pixmap.size());
        mask.fill(Qt::color1);
    }
    HBITMAP colour = colourBitmap(pixmap.toImage());
    HBITMAP andMask = maskBitmap(mask);
    ICONINFO info{};
    // FALSE asks for a cursor rather than an icon; for an icon the hot spot would be ignored.
    info.fIcon = FALSE;
    info.xHotspot = DWORD(hotSpot.x());
    info.yHotspot = DWORD(hotSpot.y());
    info.hbmMask = andMask;
    info.hbmColor = colour;
    HCURSOR cursor = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded; otherwise each cursor would leak two GDI objects.
    DeleteObject(colour);
    DeleteObject(andMask);
    return cursor;
}

int s3WidgetScrollBarExtent(const s3EventModel* model)
{
    // Here the model decides, whereas the horizontal bar below asks the widget itself.
    if (model && model->useNativeWindows())
        return GetSystemMetrics(SM_CXVSCROLL);
    return s3StyleScrollBarExtent();
}

int s3WidgetHScrollBarExtent(const s3IWidget* widget)
{
    if (widget && widget->isNativeWindows())
        return GetSystemMetrics(SM_CYHSCROLL);
    // The style has one thickness for both directions; only the system metrics tell them apart.
    return s3StyleScrollBarExtent();
}
