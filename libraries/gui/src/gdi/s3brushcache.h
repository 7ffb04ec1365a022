#pragma once

// Cached solid GDI brushes by colour, owned by the cache (callers never delete
// them), and the device context of a background-erase message.
#include <platform/windef.h>

#include <QColor>

class s3NativeMessage;

HBRUSH s3GetBrush(const QColor& color);
// The device context that a WM_ERASEBKGND record carries; null for any other message.
HDC s3EraseBackgroundDC(const s3NativeMessage& msg);
