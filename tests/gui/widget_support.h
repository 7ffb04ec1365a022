#pragma once

// Shared helpers of the widget tests: an input handler that records what its
// widget passes on, frames of both looks, and the widget kinds by name.
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "zapp/system.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/s3widget.h"

#include "../support/dialog_support.h"

#include <platform/qtwindow.h>

#include "gdi/s3fusionstyle.h"

#include <core/s3settings.h>
#include <core/s3themeconfig.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QEvent>
#include <QTest>
#include <QWindow>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

enum class Look { Qt,
                  Native };

inline const char* lookName(Look look)
{
    return look == Look::Native ? "native" : "Qt";
}

// The name of a test case of either look (INSTANTIATE_TEST_SUITE_P).
inline std::string lookParamName(const ::testing::TestParamInfo<Look>& info)
{
    return lookName(info.param);
}

// Stands in for the input handler of a widget kind: records native messages,
// the Qt mouse and key events of its widget, the clicks the simple controls
// report, and every question of a drop target, and answers drops as told.
class RecordingHandler : public s3InputHandlerBase
{
public:
    struct DropCall
    {
        int phase;
        QPoint pos;
        QString action;
        QString text;
        QString fileName;
        bool fromWidgetOfThisProcess;
    };

    explicit RecordingHandler(s3IWidget* widget, bool readOnly = false, bool readOnlyAendern = false)
        : s3InputHandlerBase(widget, nullptr, readOnly, readOnlyAendern)
    {
    }

    s3MessageResult doHandler(const s3NativeMessage& msg) override
    {
        messages.push_back(msg.message);
        return 0;
    }
    bool checkDrop(s3DragContent& content) override
    {
        checks.push_back(call(content));
        return accept;
    }
    bool doDrop(const s3DragContent& content) override
    {
        drops.push_back(call(content));
        return true;
    }
    void dragLeft() override { ++leaves; }
    void click() override
    {
        ++clicks;
        if (onClick)
            onClick();
    }
    void clicked() override
    {
        ++userClicks;
        if (onClicked)
            onClicked();
    }
    void doubleClicked() override { ++doubleClicks; }

    // The widget whose drags count as coming from this process's source.
    s3IWidget* source = nullptr;
    bool accept = true;
    std::vector<UINT> messages;
    std::vector<DropCall> checks;
    std::vector<DropCall> drops;
    int leaves = 0;
    std::vector<QEvent::Type> events; // Qt look: mouse buttons and keys
    int clicks = 0;
    int userClicks = 0;
    int doubleClicks = 0;
    std::function<void()> onClick;
    std::function<void()> onClicked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            events.push_back(event->type());
            break;
        default: break;
        }
        return s3InputHandlerBase::eventFilter(watched, event);
    }

private:
    DropCall call(const s3DragContent& c) const
    {
        return DropCall{c.dropPhase(), c.pos(), c.dragAction(), c.text(), c.fileName(), source && c.isFromWidget(source)};
    }
};

// A frame of the look, placed and shown; its model is none.
inline s3DocWindow* makeFrame(Look look, const QRect& frameRect = QRect(100, 100, 420, 320))
{
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, look == Look::Native);
    frame->setFrameGeometry(frameRect);
    frame->show();
    return frame;
}

// The program's Qt style for one test; Fusion again afterwards.
struct ProgramStyle
{
    ProgramStyle() { QApplication::setStyle(new s3FusionStyle(QStyleFactory::create(QStringLiteral("Fusion")))); }
    ~ProgramStyle() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    ProgramStyle(const ProgramStyle&) = delete;
    ProgramStyle& operator=(const ProgramStyle&) = delete;
};

// Theme keys ("key=value" lines) in the process-wide theme while it lives.
class ScopedTheme
{
public:
    explicit ScopedTheme(const QByteArray& keys)
    {
        const QString name = m_dir.filePath(QStringLiteral("theme.ini"));
        QFile f(name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("[version]\nformat=2\n[theme.test]\n" + keys);
            f.close();
        }
        glob::themeConfig()->load(s3Settings(name, 0, "theme.test"));
    }
    ~ScopedTheme() { glob::themeConfig()->clear(); }
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;

private:
    QTemporaryDir m_dir;
};

// The picture a person sees of a widget: its own, or its native window's.
inline QImage shot(s3IWidget* w);

// Whether any pixel of the rectangle has the colour.
inline bool hasColour(const QImage& image, const QRect& r, const QColor& colour)
{
    for (int y = std::max(0, r.top()); y <= std::min(r.bottom(), image.height() - 1); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(r.right(), image.width() - 1); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The widget that shows a widget on the screen: the native window's, or the
// Qt widget itself.
inline QWidget* shownWidget(s3IWidget* w)
{
    return w->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(w->winId())) : w->qWidget();
}

// With WINVYX_SCREENSHOTS set, the window as a person sees it is saved there:
// under a display what the screen shows of it (menus and lists open over it,
// the frame of a window manager where one runs), else the window painted.
// Taking it changes nothing the test sees: no event loop runs here, so no
// timer fires and no input arrives only because pictures are taken; the
// paints already asked for are done first, so the screen shows the widgets as
// they are now.
inline void screenshot(s3IWidget* frame, const char* name)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QWidget* shown = shownWidget(frame);
    const QWindow* window = shown->windowHandle();
    QImage image;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window != nullptr && window->isExposed()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const QRect outer = shown->frameGeometry();
        image = QGuiApplication::primaryScreen()
                    ->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height())
                    .toImage();
    } else {
        image = shown->grab().toImage();
    }
    image.save(QDir(dir).filePath(QString::fromLatin1(name)));
}

// What a person sees of an area of the screen (global coordinates) that
// holds the given windows: the screen itself under a display; on the
// offscreen platform, which has no screen to grab, the windows painted at
// their places, later ones over earlier ones.
inline QImage screenArea(const QRect& area, const std::vector<QWidget*>& windows)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(Qt::darkGray));
    QPainter painter(&image);
    for (QWidget* w : windows)
        painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    return image;
}

inline QImage shot(s3IWidget* w)
{
    return shownWidget(w)->grab().toImage();
}

inline HWND hwndOf(const s3IWidget* w)
{
    return reinterpret_cast<HWND>(w->winId());
}

// The kinds of the template, each made under a parent and, when native, with
// its native window created.
struct KindMaker
{
    const char* name;
    bool joint;
    // Whether text() gives back what setText stored, per look.
    bool textQt;
    bool textNative;
    // Whether the native window keeps a font (controls do, panes and frames not).
    bool nativeFont;
    std::function<s3IWidget*(s3IWidget* parent)> make;
};

template <class T>
s3IWidget* makeQtOnly(s3IWidget* parent)
{
    return new s3Widget<T>(parent);
}

template <class T>
s3IWidget* makeJoint(s3IWidget* parent)
{
    auto* w = new s3Widget<T>(parent);
    w->create();
    return w;
}

// Generic controls need a class route: the tests route "Static".
template <class T>
s3IWidget* makeGeneric(s3IWidget* parent)
{
    auto* w = new s3Widget<T>(parent);
    w->setClassName(QStringLiteral("Static"));
    w->create();
    return w;
}

inline const std::vector<KindMaker>& widgetKinds()
{
    static const std::vector<KindMaker> kinds = {
        {"plain-text edit", false, false, false, false, makeQtOnly<s3PlainTextEditKind>},
        {"scroll area", false, false, false, false, makeQtOnly<s3ScrollAreaKind>},
        {"splitter", false, false, false, false, makeQtOnly<s3SplitterKind>},
        {"status bar", false, false, false, false, makeQtOnly<s3StatusBarKind>},
        {"tool bar", false, false, false, false, makeQtOnly<s3ToolBarKind>},
        {"line edit", false, true, false, false, makeQtOnly<s3LineEditKind>},
        {"calendar", true, false, true, true, makeGeneric<s3CalendarKind>},
        {"combo box", true, false, true, true, makeJoint<s3ComboBoxKind>},
        {"pane", true, false, false, false, makeJoint<s3PaneKind>},
        {"tab widget", true, false, true, true, makeGeneric<s3TabWidgetKind>},
        {"tree list", true, false, true, true, makeJoint<s3TreeListKind>},
        {"edit control", true, false, true, true, makeJoint<s3EditControlKind>},
        {"generic control", true, false, true, true, makeGeneric<s3GenericControlKind>},
        {"check box", true, true, true, true, makeJoint<s3CheckBoxKind>},
        {"text pane", true, true, true, false, makeJoint<s3TextPaneKind>},
        {"static text", true, true, true, true, makeJoint<s3StaticTextKind>},
        {"push button", true, true, true, true, makeJoint<s3PushButtonKind>},
    };
    return kinds;
}

// Clicks the widget of the system with that name below root, as a user does;
// false when there is none.
inline bool clickNamed(s3IWidget* root, const QString& name)
{
    for (QObject* object : root->qObject()->findChildren<QObject*>(name))
        if (s3IWidget* w = s3IWidgetOf(object)) {
            QTest::mouseClick(clickTarget(w), Qt::LeftButton);
            return true;
        }
    return false;
}
