#include "gdi/s3brushcache.h"

#include "system.h"

#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QHash>

HBRUSH s3GetBrush(const QColor& color)
{
    static QHash<QRgb, HBRUSH> cache;
    const QRgb key = color.rgb();
    auto it = cache.find(key);
    if (it != cache.end())
        return it.value();
    HBRUSH brush = CreateSolidBrush(RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue())));
    cache.insert(key, brush);
    return brush;
}

HDC s3EraseBackgroundDC(const s3NativeMessage& msg)
{
    return msg.message == WM_ERASEBKGND ? reinterpret_cast<HDC>(msg.wParam) : nullptr;
}
