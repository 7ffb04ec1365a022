// Image lists: images of one size with their transparency, kept as
// premultiplied ARGB and drawn with QPainter.
#include "gdi/gdi.h"

#include <platform/commctrl.h>
#include <platform/errhandlingapi.h>

#include <QPainter>

#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The image lists live in a table keyed by the number inside the HIMAGELIST, so a handle is a
// lookup key and not a pointer. The functions below go through find first. Images enter through
// addImages or imageListAppend, and both store them at exactly this size and premultiplied, which
// lets drawing and imageListImage use them unconverted.
struct ImageList
{
    QSize size;
    UINT flags = 0;
    std::vector<QImage> images;
};

// Grows by 4 with each list and is not wound back on destroy, so an old handle finds nothing
// instead of a newer list.
quintptr g_nextList = 0x00300000;

// Built on first use, so a list may be created even while other globals are still being
// initialised.
std::unordered_map<quintptr, std::unique_ptr<ImageList>>& lists()
{
    static std::unordered_map<quintptr, std::unique_ptr<ImageList>> map;
    return map;
}

// The pointer stays good while other lists come and go, because the map holds the lists by
// unique_ptr; destroying this list ends it.
ImageList* find(HIMAGELIST h)
{
    auto it = lists().find(reinterpret_cast<quintptr>(h));
    return it == lists().end() ? nullptr : it->second.get();
}

bool keepsAlpha(const ImageList& list)
{
    // 0xFE drops the ILC_MASK bit: ILC_COLOR32 with a mask (0x21) still gives 0x20 and matches,
    // while ILC_COLOR24 (0x18) does not.
    return (list.flags & 0xFE) == ILC_COLOR32;
}

// Cuts the bitmap into images of the list's size and appends them; the
// transparency of each pixel comes from transparentAt. Returns the first index.
template <typename Transparent>
int addImages(ImageList& list, const QImage& source, Transparent transparentAt)
{
    if (source.isNull() || source.height() < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // A 32-bit bitmap's bytes hold straight alpha for an image list, as icons do.
    const QImage argb = source.format() == QImage::Format_ARGB32_Premultiplied
                            ? QImage(source.constBits(), source.width(), source.height(), source.bytesPerLine(),
                                     QImage::Format_ARGB32)
                            : source.convertToFormat(QImage::Format_ARGB32);
    // With 16-pixel images, a 50-pixel strip gives 3 and its last 2 columns are dropped; a
    // 10-pixel one still gives 1. The division relies on ImageList_Create refusing a width of 0.
    const int count = std::max(1, argb.width() / list.size.width());
    const int first = int(list.images.size());
    for (int n = 0; n < count; ++n) {
        QImage image(list.size, QImage::Format_ARGB32);
        // A new QImage has undefined pixels; those the bitmap does not reach must stay
        // transparent.
        image.fill(Qt::transparent);
        for (int y = 0; y < std::min(list.size.height(), argb.height()); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < list.size.width(); ++x) {
                const int sx = n * list.size.width() + x;
                // Only happens when the bitmap is narrower than one image.
                if (sx >= argb.width())
                    break;
                // Without the forced alpha, pixels whose top byte is 0 would vanish from lists
                // that keep no alpha.
                QRgb px = keepsAlpha(list) ? in[sx] : (in[sx] | 0xFF000000);
                if (transparentAt(sx, y, in[sx]))
                    px = 0;
                out[x] = px;
            }
        }
        // Half-transparent red 0x80FF0000 is stored as 0x80800000.
        list.images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return first;
}

} // namespace

// The last two arguments are ignored, as the vector grows by itself.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_unique<ImageList>();
    list->size = QSize(cx, cy);
    list->flags = flags;
    const quintptr h = g_nextList;
    g_nextList += 4;
    lists().emplace(h, std::move(list));
    return reinterpret_cast<HIMAGELIST>(h);
}

BOOL ImageList_Destroy(HIMAGELIST h)
{
    return lists().erase(reinterpret_cast<quintptr>(h)) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST h)
{
    ImageList* list = find(h);
    return list ? int(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy)
{
    ImageList* list = find(h);
    if (!list || !cx || !cy)
        return FALSE;
    *cx = list->size.width();
    *cy = list->size.height();
    return TRUE;
}

int ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask)
{
    ImageList* list = find(h);
    const QImage* pixels = gdi::bitmapImage(image);
    if (!list || !pixels) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    const QImage* maskPixels = (list->flags & ILC_MASK) ? gdi::bitmapImage(mask) : nullptr;
    const QImage monoMask = maskPixels ? maskPixels->convertToFormat(QImage::Format_RGB32) : QImage();
    // White in the mask means transparent. The coordinates are those of the whole strip, so the
    // mask must be laid out like the bitmap; pixels beyond its edge stay visible.
    return addImages(*list, *pixels, [&](int x, int y, QRgb) {
        return !monoMask.isNull() && monoMask.rect().contains(x, y) && (monoMask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    });
}

int ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask)
{
    ImageList* list = find(h);
    const QImage* pixels = gdi::bitmapImage(image);
    if (!list || !pixels || pixels->isNull()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // COLORREF keeps red in the low byte and QRgb in the third: 0x000000FF becomes the key
    // 0x00FF0000. CLR_DEFAULT takes the top left pixel's colour instead.
    QRgb key;
    if (mask == CLR_DEFAULT)
        key = pixels->pixel(0, 0) & 0xFFFFFF;
    else
        key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0xFFFFFF;
    // The colour decides, whatever the pixel's alpha.
    return addImages(*list, *pixels, [&](int, int, QRgb px) { return (px & 0xFFFFFF) == key; });
}

BOOL ImageList_Remove(HIMAGELIST h, int index)
{
    ImageList* list = find(h);
    if (!list)
        return FALSE;
    if (index == -1) {
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= int(list->images.size()))
        return FALSE;
    // Later images move down by one, so indexes callers hold above this one change.
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST h, int index, HDC hdc, int x, int y, UINT)
{
    ImageList* list = find(h);
    if (!list || index < 0 || index >= int(list->images.size()))
        return FALSE;
    gdi::paintOn(hdc, [&](QPainter& p) {
        // paintOn applies the context's raster operation; blending is chosen here so that
        // transparent pixels leave the background.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(QPoint(x, y), list->images[size_t(index)]);
    });
    return TRUE;
}

namespace gdi {

// The returned QImage shares its pixels by reference count, so it outlives the removal of the
// image or its list.
QImage imageListImage(HIMAGELIST h, int index)
{
    ImageList* list = find(h);
    if (!list || index < 0 || index >= int(list->images.size()))
        return QImage();
    return list->images[size_t(index)];
}

int imageListAppend(HIMAGELIST h, const QImage& image)
{
    ImageList* list = find(h);
    if (!list || image.isNull())
        return -1;
    // The aspect ratio is not kept: 32x16 is squeezed into a 16x16 list. Unlike addImages, this
    // keeps the alpha whatever the list's flags.
    QImage fitted = image.size() == list->size ? image : image.scaled(list->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    list->images.push_back(fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return int(list->images.size()) - 1;
}

} // namespace gdi

// Only the structure's size decides the result; the requested control classes are not looked at.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
