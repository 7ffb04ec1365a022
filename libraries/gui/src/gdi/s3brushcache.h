#pragma once

// Cached solid GDI brushes by colour, owned by the cache (callers never delete
// them; a brush stays valid at least until the next sweep), and the small GDI
// helpers of native painting: the background-erase context, a parent's
// background in a child, text in a colour and gradient fills.
#include <platform/windef.h>

#include <QColor>
#include <QRect>
#include <QVector>

class s3ColorGradient;
class s3NativeMessage;

// Null for an invalid colour or when no brush could be made. Sweeps every
// CleanupIntervall calls, once more than CleanupMinSize brushes are cached,
// the brushes nobody asked for since the previous sweep.
HBRUSH s3GetBrush(const QColor& color);
void s3GdiCleanupBrushes();
// The console's self-test: traces the cache's work and two timings.
void s3GetBrushBenchmark();
// What the cache holds, for the console and tests.
int s3BrushCacheSize();
int s3BrushHandleCount();
// Starts the call and sweep counting anew (as the self-test does).
void s3ResetBrushCounters();

// The device context that a WM_ERASEBKGND record carries; null for any other message.
HDC s3EraseBackgroundDC(const s3NativeMessage& msg);
// The parent paints its background into the child's context (rect in child
// coordinates, or the whole context); false when it did not.
bool s3PaintParentBackground(HWND child, HDC hdc, const RECT* rect = nullptr);
bool s3DrawText(HDC hdc, const RECT& rect, const QString& text, const QColor& color, bool centre, bool transparent);
bool s3DrawTextTabbed(HDC hdc, const RECT& rect, const QString& text, const QColor& color, bool centre,
                      bool transparent, const QVector<int>& tabs);
bool s3FillGradientRect(HDC hdc, const RECT& rect, const QColor& from, const QColor& to, bool horizontal);
bool s3DrawColorGradient(HDC hdc, const QRect& rect, const s3ColorGradient& gradient);
