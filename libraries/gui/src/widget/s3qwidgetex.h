#pragma once

// The bridges under the widget template: QWidgetEx for the Qt widget kinds
// that exist only as Qt widgets, QWidgetEx_Text for Qt classes without a text
// of their own, and zWindowEx, which joins a Qt widget with a native window of
// the window layer and lets one flag per object choose the half that works.
#include "gdi/s3font.h"
#include "widget/s3iwidget.h"
#include "zapp/zcontrol.h"
#include "zapp/zframewinex.h"
#include "zapp/zpaneex.h"

#include <core/s3assert.h>
#include <core/s3string.h>

#include <QResizeEvent>
#include <QWidget>

#include <memory>

// A Qt class without a text: the text the templates ask of every Qt half is
// empty and cannot be set.
template <class Q>
class QWidgetEx_Text : public Q
{
public:
    explicit QWidgetEx_Text(QWidget* parent) : Q(parent) {}
    ~QWidgetEx_Text() override = default;

    s3String text() const { return s3String(); }
    void setText(const s3String&) {}
};

// A Qt-only kind: the operations zWindowEx offers, always done by Qt; the
// native operations are there and do nothing.
template <class X>
class QWidgetEx : public X
{
public:
    explicit QWidgetEx(QWidget* parent) : X(parent) {}
    ~QWidgetEx() override = default;

    bool isNativeWindows() const { return false; }
    // A Qt-only widget stays a Qt widget under a native parent too.
    void setNativeWindows() {}

    QColor backgroundColor() const { return s3BackgroundColor(this); }
    void setBackgroundColor(const QColor& color, bool autoFill) { s3SetBackgroundColor(this, color, autoFill); }
    QColor textColor() const { return s3ForegroundColor(this); }
    void setTextColor(const QColor& color) { s3SetForegroundColor(this, color); }

    QRect globalFrameGeometry() const { return s3FrameGeometryGlobal(this); }
    void setFrameGeometry(const QRect& rect) { s3SetFrameGeometry(this, rect); }
    void setFrameSize(const QSize& size) { s3ResizeFrame(this, size); }
    QSize minimumFrameSize() const { return s3MinimumFrameSize(this); }
    void setMinimumFrameSize(const QSize& size) { s3SetMinimumFrameSize(this, size); }

    // Asking never makes Qt turn a plain child into a native Qt window.
    WId winId() const
    {
        return QWidget::isWindow() || QWidget::testAttribute(Qt::WA_NativeWindow) ? QWidget::winId() : WId(0);
    }

    template <class R>
    void addHandler(R*, s3MessageResult (R::*)(const s3NativeMessage&), unsigned)
    {
    }
    template <class R>
    void removeHandler(R*, s3MessageResult (R::*)(const s3NativeMessage&), unsigned)
    {
    }
    void addHandlerNode(const s3MessageHandlerKey&, s3MessageHandlerCall, unsigned) {}
    void removeHandlerNode(const s3MessageHandlerKey&, unsigned) {}
};

// One object that is a Qt widget (Q) and a native window (Z). In native-windows
// mode the Qt half stays hidden but remains the widget's node in the Qt tree and
// the record of its enabled state; every other operation goes to the native
// window. In Qt mode the native half has no window.
template <class Q, class Z>
class zWindowEx : public Q, public Z
{
public:
    explicit zWindowEx(QWidget* parent) : Q(parent)
    {
        // Explicitly hidden: showing the Qt parent never shows this half by itself.
        QWidget::setVisible(false);
    }
    ~zWindowEx() override = default;

    bool isNativeWindows() const { return m_nativeWindows; }
    // There is no way back to Qt mode.
    void setNativeWindows() { m_nativeWindows = true; }

    // Makes the native window (native-windows mode only) from the geometry,
    // style and title set before. A widget disabled by itself gets a disabled
    // window; one disabled through a Qt ancestor does not, as a native child
    // takes its parent's state from the parent window.
    // create, text and setText override the native half's virtual ones for
    // some kinds only, so the template cannot mark them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    void create()
    {
        if (!m_nativeWindows)
            return;
        Z::create();
        if (QWidget::testAttribute(Qt::WA_ForceDisabled))
            zWindow::setEnabled(false);
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

    // Visibility and window state.
    void setVisible(bool visible) override
    {
        if (m_nativeWindows)
            zWindow::setVisible(visible);
        else
            QWidget::setVisible(visible);
    }
    bool isVisible() const { return m_nativeWindows ? zWindow::isVisible() : QWidget::isVisible(); }
    bool isHidden() const { return m_nativeWindows ? zWindow::isHidden() : QWidget::isHidden(); }
    bool isMaximized() const { return m_nativeWindows ? zWindow::isMaximized() : QWidget::isMaximized(); }
    bool isMinimized() const { return m_nativeWindows ? zWindow::isMinimized() : QWidget::isMinimized(); }
    void showNormal() override
    {
        if (m_nativeWindows)
            zWindow::showNormal();
        else
            QWidget::showNormal();
    }
    void showMinimized() override
    {
        if (m_nativeWindows)
            zWindow::showMinimized();
        else
            QWidget::showMinimized();
    }
    void showMaximized() override
    {
        if (m_nativeWindows)
            zWindow::showMaximized();
        else
            QWidget::showMaximized();
    }
    // Closing always asks the Qt half, whose close event decides in both modes.
    bool close() override { return QWidget::close(); }
    void update()
    {
        if (m_nativeWindows)
            zWindow::update();
        else
            QWidget::update();
    }
    void update(const QRect& rect)
    {
        if (m_nativeWindows)
            zWindow::update(rect);
        else
            QWidget::update(rect);
    }

    // Geometry. A native top-level window is placed by its frame rectangle.
    void move(const QPoint& pos)
    {
        if (m_nativeWindows)
            zWindow::move(pos);
        else
            QWidget::move(pos);
    }
    void resize(const QSize& size)
    {
        if (m_nativeWindows) {
            if (QWidget::isWindow())
                s3AssertFailed(1111, "! isWindow()", s3String(), __FILE__, __LINE__, __PRETTY_FUNCTION__);
            zWindow::resize(size);
        } else {
            QWidget::resize(size);
        }
    }
    void setGeometry(const QRect& rect)
    {
        if (m_nativeWindows) {
            if (QWidget::isWindow())
                s3AssertFailed(1111, "! isWindow()", s3String(), __FILE__, __LINE__, __PRETTY_FUNCTION__);
            zWindow::setGeometry(rect);
        } else {
            QWidget::setGeometry(rect);
        }
    }
    void setFrameGeometry(const QRect& rect)
    {
        if (m_nativeWindows)
            zWindow::setGeometryNow(rect);
        else
            s3SetFrameGeometry(this, rect);
    }
    void setFrameSize(const QSize& size)
    {
        if (m_nativeWindows)
            zWindow::resize(size);
        else
            s3ResizeFrame(this, size);
    }
    QRect geometry() const { return m_nativeWindows ? zWindow::geometry() : QWidget::geometry(); }
    QRect frameGeometry() const { return m_nativeWindows ? zWindow::frameGeometry() : QWidget::frameGeometry(); }
    QRect globalFrameGeometry() const { return m_nativeWindows ? zWindow::frameGeometry() : s3FrameGeometryGlobal(this); }
    QSize frameSize() const { return m_nativeWindows ? globalFrameGeometry().size() : QWidget::frameSize(); }
    QSize minimumSize() const { return QWidget::minimumSize(); }
    void setMinimumSize(const QSize& size) { QWidget::setMinimumSize(size); }
    QSize minimumFrameSize() const { return m_nativeWindows ? zWindow::minimumSize() : s3MinimumFrameSize(this); }
    void setMinimumFrameSize(const QSize& size)
    {
        if (m_nativeWindows)
            zWindow::setMinimumSize(size);
        else
            s3SetMinimumFrameSize(this, size);
    }
    QSize sizeHint() const override
    {
        if (m_nativeWindows) {
            ASSERT(1111, !isNativeWindows());
            return zWindow::sizeHint();
        }
        return Q::sizeHint();
    }

    // Enabled state, focus and font. The Qt half keeps the enabled state in
    // both modes; a change compares with the widget's own state, so disabling
    // a field inside a disabled page is not lost when the page comes back.
    bool isEnabled() const { return QWidget::isEnabled(); }
    void setEnabled(bool enabled)
    {
        if (enabled != !QWidget::testAttribute(Qt::WA_ForceDisabled)) {
            QWidget::setEnabled(enabled);
            if (m_nativeWindows)
                zWindow::setEnabled(enabled);
        }
    }
    bool hasFocus() const override { return m_nativeWindows ? Z::hasFocus() : QWidget::hasFocus(); }
    void setFocus(Qt::FocusReason reason)
    {
        if (m_nativeWindows)
            zWindow::setFocus();
        else
            QWidget::setFocus(reason);
    }
    void setFocus() { setFocus(Qt::OtherFocusReason); }
    void setFont(const s3Font& font)
    {
        if (m_nativeWindows)
            zWindow::setFont(font);
        else
            QWidget::setFont(font);
    }
    using Q::palette;

    // Colours.
    QColor backgroundColor() const { return m_nativeWindows ? zWindow::backgroundColor() : s3BackgroundColor(this); }
    void setBackgroundColor(const QColor& color, bool autoFill)
    {
        if (m_nativeWindows)
            zWindow::setBackgroundColor(color);
        else
            s3SetBackgroundColor(this, color, autoFill);
    }
    QColor textColor() const { return m_nativeWindows ? zWindow::foregroundColor() : s3ForegroundColor(this); }
    void setTextColor(const QColor& color)
    {
        if (m_nativeWindows)
            zWindow::setForegroundColor(color);
        else
            s3SetForegroundColor(this, color);
    }

    // Text, title and window flags. The native text is the native half's:
    // empty for panes and frames, the kept text of a text pane, else the
    // window's text (or its title before the window exists).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    s3String text() const
    {
        return m_nativeWindows ? s3String(Z::text()) : s3String(Q::text());
    }
    void setText(const s3String& text)
    {
        if (m_nativeWindows)
            Z::setText(text);
        else
            Q::setText(text);
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    s3String windowTitle() const
    {
        return m_nativeWindows ? zWindow::windowTitle() : s3String(QWidget::windowTitle());
    }
    void setWindowTitle(const s3String& title)
    {
        if (m_nativeWindows)
            zWindow::setWindowTitle(title);
        else
            QWidget::setWindowTitle(title);
    }
    void setWindowFlags(Qt::WindowFlags flags)
    {
        if (m_nativeWindows)
            zWindow::setWindowFlags(flags);
        else
            QWidget::setWindowFlags(flags);
    }

    // Identity and parent.
    WId winId() const
    {
        if (m_nativeWindows)
            return reinterpret_cast<WId>(zWindow::winHWnd());
        return QWidget::isWindow() || QWidget::testAttribute(Qt::WA_NativeWindow) ? QWidget::winId() : WId(0);
    }
    s3IWidget* parentIWidget() const override { return s3IWidgetOf(QObject::parent()); }

    void addHandlerNode(const s3MessageHandlerKey& key, s3MessageHandlerCall call, unsigned message)
    {
        zWindow::addNode(std::make_shared<zNotifyNode>(message, key, std::move(call)));
    }
    void removeHandlerNode(const s3MessageHandlerKey& key, unsigned message) { zWindow::removeNode(message, key); }

    // Every native size change reaches the Qt half as a resize event, with the
    // native geometry before and after (also when both are equal). A child's
    // report of its new place already told both sizes.
    void onSize(const s3NativeMessage& msg) override
    {
        const QSize oldSize = zWindow::geometryReported() ? zWindow::sizeBeforeReport() : geometry().size();
        zWindow::onSize(msg);
        const QSize newSize = geometry().size();
        QResizeEvent event(newSize, oldSize);
        this->resizeEvent(&event);
    }

private:
    bool m_nativeWindows = false;
};
