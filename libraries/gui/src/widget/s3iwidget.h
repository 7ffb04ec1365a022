#pragma once

// The interface through which layout, controllers and frames handle every
// widget. Only the part the native window layer, the frames and the controllers
// need is declared so far; the widget templates fill in the rest.
#include <platform/windef.h>

#include <Qt>

class QWidget;
class s3WidgetDataItem;

class s3IWidget
{
public:
    virtual ~s3IWidget() = default;

    // True while the widget runs as a native window (native-windows mode).
    virtual bool isNativeWindows() const { return false; }
    // The native window handle of the widget; null while it has none.
    virtual HWND winId() const { return nullptr; }
    // The widget whose window is this widget's parent.
    virtual s3IWidget* parentIWidget() const { return nullptr; }
    // The Qt half of the widget (its node in the Qt object tree).
    virtual QWidget* qWidget() const { return nullptr; }
    // Hidden by the stash pass because its scope does not match the screen
    // context; false for a widget without layout data.
    virtual bool isStashed() const { return false; }
    // Takes a value record from the screen (value, tip, colours, read-only).
    virtual void setWidgetData(const s3WidgetDataItem&) {}
    virtual bool hasFocus() const { return false; }
    virtual void setFocus(Qt::FocusReason) {}
};

// Null-safe forms.
inline HWND s3WinIdOf(const s3IWidget* w)
{
    return w ? w->winId() : nullptr;
}

inline QWidget* s3QWidgetOf(const s3IWidget* w)
{
    return w ? w->qWidget() : nullptr;
}
