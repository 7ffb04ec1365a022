#pragma once

// Native windows set their mouse cursor themselves on WM_SETCURSOR, while the
// widgets describe cursors as Qt shapes: this turns a shape into a cursor
// handle, made once per shape and kept for the program's life.
#include <platform/winuser.h>

#include <QCursor>
#include <QPixmap>
#include <QPoint>

class s3EventModel;
class s3IWidget;

class s3WindowsCursor
{
public:
    s3WindowsCursor() = default;
    virtual ~s3WindowsCursor();
    s3WindowsCursor(const s3WindowsCursor&) = delete;
    s3WindowsCursor& operator=(const s3WindowsCursor&) = delete;

    // The handle for the cursor's shape, or for a cursor of an image the
    // handle made from that image; null when none can be made, which is tried
    // again on the next call.
    static HCURSOR cursorFor(const QCursor& cursor);
    // The shared system cursor of a shape; null for a shape Windows has none of.
    static HCURSOR systemCursor(Qt::CursorShape shape);
    // The shape's cursor image at the size nearest to the system cursor size;
    // a default cursor without a pixmap for a shape without images.
    static QCursor imageQCursor(Qt::CursorShape shape);
    static HCURSOR imageCursor(Qt::CursorShape shape);
    // A cursor of a pixmap (its mask, or fully opaque without one).
    static HCURSOR createCursor(const QPixmap& pixmap, const QPoint& hotSpot);

private:
    friend class s3WindowsCursorCache;
    HCURSOR m_handle = nullptr;
    bool m_owned = false;
};

// The width of a vertical scroll bar on the screens of a model: the system
// metric for native frames, the style's otherwise (also without a model).
int s3WidgetScrollBarExtent(const s3EventModel* model);
// The height of a horizontal scroll bar of a widget: the system metric for a
// native widget, the style's otherwise (also without a widget).
int s3WidgetHScrollBarExtent(const s3IWidget* widget);
