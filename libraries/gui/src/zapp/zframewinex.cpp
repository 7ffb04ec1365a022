#include "zapp/zframewinex.h"

#include "zapp/s3zapp.h"

#include <QApplication>
#include <QWidget>

namespace {

HICON g_largeIcon = nullptr;
HICON g_smallIcon = nullptr;
bool g_frameClassPending = true;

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
    if (w)
        w->setGeometry(s3ClientRectFromFrameRect(w, rect));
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
    w->setAutoFillBackground(fill);
    QPalette pal = w->palette();
    pal.setColor(w->backgroundRole(), color);
    w->setPalette(pal);
}

void s3SetForegroundColor(QWidget* w, const QColor& color)
{
    if (!w || !color.isValid())
        return;
    QPalette pal = w->palette();
    pal.setColor(w->foregroundRole(), color);
    w->setPalette(pal);
}

void s3SetFullScreen(QWidget* w, bool on)
{
    if (!w || w->isFullScreen() == on)
        return;
    QWidget* parent = w->parentWidget();
    if (on) {
        w->setProperty("s3NormalSize", w->normalGeometry().size());
        w->setParent(parent, Qt::Tool);
        w->showFullScreen();
    } else {
        const QSize normal = w->property("s3NormalSize").toSize();
        w->setParent(parent, Qt::WindowFlags());
        w->showNormal();
        if (normal.isValid())
            w->resize(normal);
    }
    if (parent && parent->window()) {
        if (on)
            parent->window()->hide();
        else
            parent->window()->show();
    }
}
