/*
 * Gives native frames their close and minimum-size handling, and converts QWidget geometry between
 * frame and client area. The two differ by title bar and borders for a window; for a child widget
 * the conversions return their input unchanged.
 */
#pragma once

// The top-level frame of a native-look screen or dialog (class "AppFrameCL"),
// and the helpers through which widgets answer frame and colour questions.
#include "zapp/zwindow.h"

class QWidget;

class zFrameWinEx : public zWindow
{
public:
    zFrameWinEx() { m_style |= styleFromWindowFlags(Qt::WindowFlags()); }
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    virtual void create();
    virtual s3String text() const { return s3String(); }

    // Call before the first create: the icons are read when the window class is registered, which
    // succeeds only once.
    static void setFrameIcons(HICON large, HICON small);
};

QRect s3FrameGeometryGlobal(const QWidget* widget);
void s3SetFrameGeometry(QWidget* widget, const QRect& rect);
void s3ResizeFrame(QWidget* widget, const QSize& size);
QSize s3MinimumFrameSize(const QWidget* widget);
void s3SetMinimumFrameSize(QWidget* widget, const QSize& size);
// With the frame at (100, 100) and the client area at (108, 130), position (100, 100) becomes
// (108, 130).
QPoint s3ClientPosFromFramePos(const QWidget* widget, const QPoint& pos);
QSize s3ClientSizeFromFrameSize(const QWidget* widget, const QSize& size);
QRect s3ClientRectFromFrameRect(const QWidget* widget, const QRect& rect);
QPoint s3FramePosFromClientPos(const QWidget* widget, const QPoint& pos);
QSize s3FrameSizeFromClientSize(const QWidget* widget, const QSize& size);
QRect s3FrameRectFromClientRect(const QWidget* widget, const QRect& rect);
QColor s3BackgroundColor(const QWidget* widget);
QColor s3ForegroundColor(const QWidget* widget);
void s3SetBackgroundColor(QWidget* widget, const QColor& color, bool fill);
void s3SetForegroundColor(QWidget* widget, const QColor& color);
void s3SetFullScreen(QWidget* widget, bool on);
