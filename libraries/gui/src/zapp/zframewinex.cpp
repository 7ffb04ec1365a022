#include "zapp/zframewinex.h"

#include "zapp/s3zapp.h"

#include <QApplication>
#include <QWidget>

namespace {

HICON g_largeIcon = nullptr;
HICON g_smallIcon = nullptr;
bool g_frameClassPending = true;

// Whether the palette holds the colour for the role as set by hand, in every
// group: setting it again would change nothing a person sees.
bool holdsColor(const QPalette& palette, QPalette::ColorRole role, const QColor& color)
{
    if (!(palette.resolve() & (1u << role)))
        return false;
    return palette.color(QPalette::Active, role) == color && palette.color(QPalette::Inactive, role) == color && palette.color(QPalette::Disabled, role) == color;
}

// The palette with one role's colour set in every group. The fields of a form
// turn the same inherited palette into the same coloured one, so the last few
// results are kept and shared instead of copied and changed per field.
QPalette paletteWithColor(const QPalette& base, QPalette::ColorRole role, const QColor& color)
{
    struct Entry
    {
        qint64 key = 0;
        uint resolve = 0;
        int group = 0;
        int role = -1;
        QRgb rgba = 0;
        QPalette result;
    };
    static Entry entries[4];
    static int next = 0;
    const qint64 key = base.cacheKey();
    for (const Entry& e : entries)
        if (e.role == int(role) && e.key == key && e.resolve == base.resolve() && e.group == int(base.currentColorGroup()) && e.rgba == color.rgba() && e.result.color(role) == color)
            return e.result;
    QPalette result = base;
    result.setColor(role, color);
    entries[next] = Entry{key, base.resolve(), int(base.currentColorGroup()), int(role), color.rgba(), result};
    next = (next + 1) % 4;
    return result;
}

} // namespace

void zFrameWinEx::setFrameIcons(HICON large, HICON small)
{
    g_largeIcon = large;
    g_smallIcon = small;
}

void zFrameWinEx::create()
{
    static const s3String className("AppFrameCL");
    if (g_frameClassPending) {
        const std::wstring name = className.toStdWString();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = 0;
        wc.lpfnWndProc = zAppWndProc;
        wc.cbWndExtra = 12;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = g_largeIcon;
        wc.hIconSm = g_smallIcon;
        wc.lpszClassName = name.c_str();
        if (RegisterClassExW(&wc))
            g_frameClassPending = false;
    }
    DWORD exStyle = WS_EX_WINDOWEDGE;
    if (QApplication::layoutDirection() == Qt::RightToLeft)
        exStyle |= WS_EX_LAYOUTRTL;
    createWindow(className, nullptr, windowTitle(), exStyle);
}

LRESULT zFrameWinEx::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message == WM_CLOSE) {
        // The Qt side decides; the default procedure never destroys the frame.
        close();
        return 0;
    }
    if (msg.message == WM_GETMINMAXINFO) {
        if (auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam)) {
            if (m_minimumSize.width() != 0)
                info->ptMinTrackSize.x = m_minimumSize.width();
            if (m_minimumSize.height() != 0)
                info->ptMinTrackSize.y = m_minimumSize.height();
        }
    }
    return zWindow::defaultProc(msg);
}

QRect s3FrameGeometryGlobal(const QWidget* w)
{
    if (!w)
        return QRect();
    QRect r = w->frameGeometry();
    if (!w->isWindow())
        r.moveTopLeft(w->mapToGlobal(QPoint(0, 0)));
    return r;
}

QPoint s3ClientPosFromFramePos(const QWidget* w, const QPoint& pos)
{
    return w && w->isWindow() ? pos + (w->geometry().topLeft() - w->pos()) : pos;
}

QSize s3ClientSizeFromFrameSize(const QWidget* w, const QSize& size)
{
    return w && w->isWindow() ? size - (w->frameSize() - w->size()) : size;
}

QRect s3ClientRectFromFrameRect(const QWidget* w, const QRect& rect)
{
    return QRect(s3ClientPosFromFramePos(w, rect.topLeft()), s3ClientSizeFromFrameSize(w, rect.size()));
}

QPoint s3FramePosFromClientPos(const QWidget* w, const QPoint& pos)
{
    return w && w->isWindow() ? pos + (w->pos() - w->geometry().topLeft()) : pos;
}

QSize s3FrameSizeFromClientSize(const QWidget* w, const QSize& size)
{
    return w && w->isWindow() ? size + (w->frameSize() - w->size()) : size;
}

QRect s3FrameRectFromClientRect(const QWidget* w, const QRect& rect)
{
    return QRect(s3FramePosFromClientPos(w, rect.topLeft()), s3FrameSizeFromClientSize(w, rect.size()));
}

void s3SetFrameGeometry(QWidget* w, const QRect& rect)
{
    if (w == nullptr)
        return;
    // A window not made yet has no frame: placed by its client area, the
    // window manager would put the frame above and left of the place. Moved
    // instead, the place is the frame's, which the window manager keeps.
    if (w->isWindow() && !w->testAttribute(Qt::WA_WState_Created)) {
        w->resize(s3ClientSizeFromFrameSize(w, rect.size()));
        w->move(rect.topLeft());
    } else {
        w->setGeometry(s3ClientRectFromFrameRect(w, rect));
    }
}

void s3ResizeFrame(QWidget* w, const QSize& size)
{
    if (w)
        w->resize(s3ClientSizeFromFrameSize(w, size));
}

QSize s3MinimumFrameSize(const QWidget* w)
{
    return w ? s3FrameSizeFromClientSize(w, w->minimumSize()) : QSize();
}

void s3SetMinimumFrameSize(QWidget* w, const QSize& size)
{
    if (w)
        w->setMinimumSize(s3ClientSizeFromFrameSize(w, size));
}

QColor s3BackgroundColor(const QWidget* w)
{
    return w ? w->palette().color(w->backgroundRole()) : QColor();
}

QColor s3ForegroundColor(const QWidget* w)
{
    return w ? w->palette().color(w->foregroundRole()) : QColor();
}

void s3SetBackgroundColor(QWidget* w, const QColor& color, bool fill)
{
    if (!w || !color.isValid())
        return;
    if (w->autoFillBackground() != fill)
        w->setAutoFillBackground(fill);
    const QPalette::ColorRole role = w->backgroundRole();
    if (!holdsColor(w->palette(), role, color))
        w->setPalette(paletteWithColor(w->palette(), role, color));
}

void s3SetForegroundColor(QWidget* w, const QColor& color)
{
    if (!w || !color.isValid())
        return;
    const QPalette::ColorRole role = w->foregroundRole();
    if (!holdsColor(w->palette(), role, color))
        w->setPalette(paletteWithColor(w->palette(), role, color));
}

void s3SetFullScreen(QWidget* w, bool on)
{
    if (!w || w->isFullScreen() == on)
        return;
    QWidget* parent = w->parentWidget();
    if (on) {
        // A child widget has no normal geometry of a window: its place in the parent is what comes back.
        w->setProperty("s3NormalGeometry", w->isWindow() ? w->normalGeometry() : w->geometry());
        w->setProperty("s3WasChild", !w->isWindow());
        w->setParent(parent, Qt::Tool);
        w->showFullScreen();
    } else {
        const QRect normal = w->property("s3NormalGeometry").toRect();
        w->setParent(parent, Qt::WindowFlags());
        w->showNormal();
        if (!normal.isEmpty() && w->property("s3WasChild").toBool())
            w->setGeometry(normal);
        else if (!normal.isEmpty())
            w->resize(normal.size());
    }
    if (parent && parent->window()) {
        if (on)
            parent->window()->hide();
        else
            parent->window()->show();
    }
}
