// The native window layer's own rules: cached geometry and style, shared
// palettes, frame closing, control helpers, class routes and posted messages.
#include "gdi/s3font.h"
#include "gdi/s3palette.h"
#include "widget/s3pane.h"
#include "zapp/s3zapp.h"
#include "zapp/zcontrol.h"
#include "zapp/zframewinex.h"
#include "zapp/zpaneex.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Frame : zFrameWinEx
{
    int closes = 0;
    bool close() override
    {
        ++closes;
        return false;
    }
};

struct Host
{
    Frame frame;
    zPaneEx pane;
    Host()
    {
        frame.setGeometry(QRect(0, 0, 300, 200));
        frame.create();
        pane.setNativeParent(&frame);
        pane.setGeometry(QRect(0, 0, 300, 200));
        pane.create();
        pane.setVisible(true);
        frame.setVisible(true);
    }
    template <class C>
    void add(C& control, const QRect& r)
    {
        control.setNativeParent(&pane);
        control.setGeometry(r);
        control.create();
        control.setVisible(true);
    }
};

} // namespace

TEST(ZappWindow, StyleFromWindowFlagsAndSetWindowFlagsKeepStateBits)
{
    struct Case
    {
        Qt::WindowFlags flags;
        DWORD style;
    };
    const Case cases[] = {
        {Qt::WindowFlags(), WS_POPUP | 0x00CF0000},
        {Qt::MSWindowsFixedSizeDialogHint, WS_POPUP},
        {Qt::WindowTitleHint, WS_POPUP | WS_THICKFRAME | WS_CAPTION},
        {Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint, WS_POPUP | WS_CAPTION | WS_SYSMENU},
        {Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint, WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zWindow::styleFromWindowFlags(c.flags), c.style) << int(c.flags);

    Host host;
    host.frame.setWindowFlags(Qt::WindowTitleHint);
    EXPECT_FALSE(host.frame.isHidden()) << "a shown window stays shown in the cached style";
    EXPECT_TRUE(host.frame.windowStyle() & WS_VISIBLE);
    EXPECT_TRUE(host.frame.windowStyle() & WS_CAPTION);
}

TEST(ZappWindow, GeometryWaitsWhileHiddenAndCreatesWhereSet)
{
    Host host;
    zPaneEx pane;
    pane.setNativeParent(&host.pane);
    pane.move(QPoint(5, 6)); // before creation: kept
    pane.resize(QSize(40, 30));
    pane.create();
    EXPECT_EQ(pane.geometry(), QRect(5, 6, 40, 30));
    pane.setGeometry(QRect(10, 10, 50, 20)); // hidden: waits
    EXPECT_EQ(pane.geometry(), QRect(10, 10, 50, 20));
    pane.move(QPoint(12, 14)); // merged into the waiting rectangle
    pane.setVisible(true);
    EXPECT_EQ(pane.geometry(), QRect(12, 14, 50, 20));
    RECT r;
    GetWindowRect(pane.winHWnd(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(host.pane.winHWnd(), &p);
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 14);

    zPaneEx empty;
    empty.setNativeParent(&host.pane);
    empty.create();
    empty.create(); // twice: still one window
    EXPECT_TRUE(IsWindow(empty.winHWnd()));
    RECT c;
    GetClientRect(empty.winHWnd(), &c);
    EXPECT_EQ(c.right, 0);
    EXPECT_EQ(c.bottom, 0);
}

namespace {

// A pane that reads its geometry when it hears its size, as the widgets do,
// and may be moved again or held narrow while it is being placed.
struct PlacedPane : zPaneEx
{
    QPoint moveOnSize{-1, -1};
    int widest = 0;
    void onSize(const s3NativeMessage& msg) override
    {
        zPaneEx::onSize(msg);
        geometry();
        if (moveOnSize.x() >= 0) {
            const QPoint to = moveOnSize;
            moveOnSize = QPoint(-1, -1);
            move(to);
        }
    }
    LRESULT narrow(const s3NativeMessage& msg)
    {
        auto* pos = reinterpret_cast<WINDOWPOS*>(msg.lParam);
        if (widest > 0 && !(pos->flags & SWP_NOSIZE))
            pos->cx = std::min(pos->cx, widest);
        return 0;
    }
};

} // namespace

// The geometry a window keeps after placing itself is where it ended up, also
// when its own messages moved it on or held it back.
TEST(ZappWindow, GeometryAfterItsOwnMoveIsWhereTheWindowEndedUp)
{
    struct Case
    {
        const char* what;
        QPoint moveOnSize;
        int widest;
        QRect asked;
        QRect placed;
    };
    const Case cases[] = {
        {"placed as asked", {-1, -1}, 0, QRect(10, 10, 50, 20), QRect(10, 10, 50, 20)},
        {"moved on while sized", {7, 8}, 0, QRect(10, 10, 60, 20), QRect(7, 8, 60, 20)},
        {"held narrow", {-1, -1}, 30, QRect(12, 10, 70, 20), QRect(12, 10, 30, 20)},
    };
    Host host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacedPane pane;
        pane.setNativeParent(&host.pane);
        pane.setGeometry(QRect(0, 0, 20, 20));
        pane.create();
        pane.setVisible(true);
        pane.addHandler(&pane, &PlacedPane::narrow, WM_WINDOWPOSCHANGING);
        pane.moveOnSize = c.moveOnSize;
        pane.widest = c.widest;
        pane.setGeometry(c.asked);
        EXPECT_EQ(pane.geometry(), c.placed);
        RECT r;
        GetWindowRect(pane.winHWnd(), &r);
        MapWindowPoints(nullptr, host.pane.winHWnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)), c.placed);
        pane.removeHandler(&pane, &PlacedPane::narrow, WM_WINDOWPOSCHANGING);
    }
}

TEST(ZappWindow, FrameCloseAsksTheWindowAndMinimumSizeLimitsOnlyWhatIsSet)
{
    Host host;
    SendMessageW(host.frame.winHWnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(host.frame.closes, 1);
    EXPECT_TRUE(IsWindow(host.frame.winHWnd())) << "the default procedure never destroys a frame";
    QWidgetFromWindow(host.frame.winHWnd())->close(); // the window system's close
    EXPECT_EQ(host.frame.closes, 2);
    EXPECT_TRUE(IsWindow(host.frame.winHWnd()));

    host.frame.setMinimumSize(QSize(0, 200));
    MINMAXINFO info{};
    info.ptMinTrackSize = {111, 22};
    SendMessageW(host.frame.winHWnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 111);
    EXPECT_EQ(info.ptMinTrackSize.y, 200);
    SetWindowPos(host.frame.winHWnd(), nullptr, 0, 0, 150, 50, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(host.frame.winHWnd(), &r);
    EXPECT_EQ(r.bottom - r.top, 200);
}

TEST(ZappWindow, WindowsWithOneColourPairShareOnePalette)
{
    zPaneEx a;
    zPaneEx b;
    a.setBackgroundColor(QColor(1, 2, 3));
    b.setBackgroundColor(QColor(1, 2, 3));
    EXPECT_TRUE(a.palette().isCopyOf(b.palette()));
    b.setForegroundColor(QColor(9, 9, 9));
    EXPECT_FALSE(a.palette().isCopyOf(b.palette()));
    s3Palette p;
    EXPECT_THROW(p.setColor(QPalette::Base, QColor(1, 1, 1)), std::exception);
}

TEST(ZappControls, ControlHelpersSendWhatWindowsExpects)
{
    Host host;
    zComboBoxBase combo;
    zControl::setUse3DLook(true);
    host.add(combo, QRect(10, 10, 150, 24));
    zControl::setUse3DLook(false);
    EXPECT_TRUE(combo.windowExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_FALSE(combo.windowStyle() & WS_BORDER);
    zComboBoxBase flat;
    host.add(flat, QRect(10, 40, 150, 24));
    EXPECT_TRUE(flat.windowStyle() & WS_BORDER);

    combo.addString("a");
    combo.addString("b");
    combo.addString(s3String(QString(100, QLatin1Char('x'))));
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.setCurrentIndex(3);
    EXPECT_EQ(combo.currentIndex(), -1) << "an index past the end selects nothing";
    EXPECT_EQ(combo.itemText(2).size(), 100);
    EXPECT_EQ(combo.itemText(-1), s3String());
    EXPECT_FALSE(combo.deleteString(-1));
    EXPECT_TRUE(combo.deleteString(0));
    EXPECT_EQ(combo.count(), 2);

    zListBoxBase list;
    host.add(list, QRect(10, 70, 150, 60));
    list.addString("eins");
    list.addString("zwei");
    list.setCurrentIndex(1);
    s3String text;
    EXPECT_TRUE(list.itemText(text, -1));
    EXPECT_EQ(text, s3String("zwei"));
    list.setCurrentIndex(-1);
    EXPECT_FALSE(list.itemText(text, -1));

    zEditBase multi;
    multi.setStyle(multi.style() | ES_MULTILINE);
    host.add(multi, QRect(170, 10, 120, 60));
    multi.setText("a\nb");
    EXPECT_EQ(multi.text(), s3String("a\r\nb"));
    EXPECT_EQ(multi.textLength(), 4);
    multi.setSelection(s3Range(3, 4));
    multi.deleteSelection();
    EXPECT_EQ(multi.text(), s3String("a\r\n"));
    multi.selectAll();
    multi.cut();
    EXPECT_EQ(multi.textLength(), 0);
    SendMessageW(multi.winHWnd(), EM_UNDO, 0, 0);
    EXPECT_EQ(multi.textLength(), 3) << "a cut can be undone";
}

namespace {
int g_routeCalls = 0;
LRESULT routeProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ++g_routeCalls;
    return zGenericWndProc(h, m, w, l);
}
} // namespace

TEST(ZappControls, GenericControlsAreSubclassedByTheirRoute)
{
    Host host;
    zGenericControl none;
    none.setClassName("NoRouteClass");
    none.setNativeParent(&host.pane);
    none.create();
    EXPECT_EQ(none.winHWnd(), nullptr) << "no route, no window";

    s3AddControlClassRoute("Button", routeProc, nullptr);
    zGenericControl button;
    button.setClassName("Button");
    host.add(button, QRect(0, 0, 50, 20));
    ASSERT_TRUE(button.winHWnd());
    g_routeCalls = 0;
    button.setText("ok");
    EXPECT_GT(g_routeCalls, 0);
    EXPECT_EQ(button.text(), s3String("ok")) << "the class procedure still answers";
    EXPECT_TRUE(s3FindControlClassRoute("Button"));
    EXPECT_FALSE(s3FindControlClassRoute("button")) << "routes match exactly";
    s3ClearControlClassRoutes();
    EXPECT_FALSE(s3FindControlClassRoute("Button"));
}

namespace {
// A native widget that stands for an existing window of the test.
struct NativeWidget : s3Pane
{
    HWND hwnd = nullptr;
    NativeWidget() : s3Pane(nullptr) { setNativeWindows(); }
    WId winId() const override { return reinterpret_cast<WId>(hwnd); }
};
struct Counter
{
    int calls = 0;
    LRESULT onUser(const s3NativeMessage&)
    {
        ++calls;
        return 0;
    }
    zWindow* victim = nullptr;
    LRESULT destroyIt(const s3NativeMessage&)
    {
        victim->destroyWindow();
        return 0;
    }
};
} // namespace

TEST(ZappWindow, PostedMessagesArriveAtOnceAndDeadWindowsEndTheDispatch)
{
    Host host;
    Counter counter;
    const UINT registered = RegisterWindowMessageW(L"winvyx-test");
    host.pane.addHandler(&counter, &Counter::onUser, registered);
    NativeWidget widget;
    widget.hwnd = host.pane.winHWnd();
    EXPECT_TRUE(winMsg(&widget, registered).post()) << "delivered, whatever the procedure answered";
    EXPECT_EQ(counter.calls, 1) << "handled before post returns, without the event loop";
    EXPECT_EQ(winMsg(&widget, registered).send(), 0);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(winMsg(nullptr, registered).send(), 0);
    EXPECT_FALSE(winMsg(nullptr, registered).post());

    // A handler that destroys its window ends the walk: older handlers are
    // not asked, also when a newer one has run before it.
    zPaneEx child;
    child.setNativeParent(&host.pane);
    child.create();
    Counter killer;
    killer.victim = &child;
    Counter first;
    child.addHandler(&counter, &Counter::onUser, WM_LBUTTONDOWN);
    child.addHandler(&killer, &Counter::destroyIt, WM_LBUTTONDOWN);
    child.addHandler(&first, &Counter::onUser, WM_LBUTTONDOWN);
    counter.calls = 0;
    NativeWidget dead;
    dead.hwnd = child.winHWnd();
    SendMessageW(child.winHWnd(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(child.winHWnd(), nullptr);
    EXPECT_FALSE(winMsg(&dead, WM_LBUTTONDOWN).post()) << "a destroyed window gets nothing";
    child.removeHandler(&counter, &Counter::onUser, WM_LBUTTONDOWN);
    child.removeHandler(&killer, &Counter::destroyIt, WM_LBUTTONDOWN);
    child.removeHandler(&first, &Counter::onUser, WM_LBUTTONDOWN);
    host.pane.removeHandler(&counter, &Counter::onUser, registered);
}

namespace {
QStringList g_trace;
void collect(const s3String& text, bool)
{
    g_trace << text;
}
} // namespace

TEST(ZappWindow, SendsAndPostsAreTracedWithOneCounter)
{
    Host host;
    NativeWidget widget;
    widget.hwnd = host.pane.winHWnd();
    g_trace.clear();
    s3TestausProxy::instance()->setCallback(collect);
    glob::testFlags()->insert(113);
    glob::testFlags()->insert(114);
    winMsg(&widget, WM_USER, 1, -2).send();
    winMsg(&widget, WM_USER, 3, 4).post();
    glob::testFlags()->remove(113);
    glob::testFlags()->remove(114);
    winMsg(&widget, WM_USER).send();
    s3TestausProxy::instance()->setCallback(nullptr);
    ASSERT_EQ(g_trace.size(), 2);
    const QRegularExpression line(QStringLiteral("^ *(\\d+) winMsg\\(0x[0-9a-f]{8}, 1024, (\\d+), (-?\\d+)\\)\\.(send|post)\\(\\)$"));
    const auto first = line.match(g_trace[0]);
    const auto second = line.match(g_trace[1]);
    ASSERT_TRUE(first.hasMatch()) << g_trace[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << g_trace[1].toStdString();
    EXPECT_EQ(g_trace[0].indexOf(QLatin1String(" winMsg")), 5) << "the number takes five places";
    EXPECT_EQ(second.captured(1).toInt(), first.captured(1).toInt() + 1);
    EXPECT_EQ(first.captured(3), QStringLiteral("-2"));
    EXPECT_EQ(second.captured(4), QStringLiteral("post"));
    QCoreApplication::processEvents();
}

TEST(ZappWindow, ANonNativeTargetIsAProgrammingError)
{
    s3Pane widget(nullptr);
    EXPECT_THROW(winMsg(&widget, WM_USER).send(), std::exception);
    EXPECT_THROW(winMsg(&widget, WM_USER).post(), std::exception);
}

TEST(ZappControls, ControlsShowTheirOwnColoursAndKeepAFontSetBeforeCreation)
{
    Host host;
    zEditBase edit;
    const s3Font font(QFont(QStringLiteral("Sans"), 13));
    edit.setFont(font); // before the window exists
    edit.setBackgroundColor(QColor(0, 200, 0));
    edit.setForegroundColor(QColor(0, 0, 150));
    host.add(edit, QRect(10, 10, 150, 24));
    EXPECT_EQ(reinterpret_cast<HFONT>(edit.sendMessage(WM_GETFONT)), font.hfont());
    QWidgetFromWindow(host.frame.winHWnd())->grab();
    QWidget* line = QControlFromWindow(edit.winHWnd());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->palette().color(QPalette::Base), QColor(0, 200, 0));
    EXPECT_EQ(line->palette().color(QPalette::Text), QColor(0, 0, 150));
    EXPECT_EQ(line->font().pixelSize() > 0 ? line->font().pixelSize() : QFontInfo(line->font()).pixelSize(),
              QFontInfo(font).pixelSize());
    const QImage image = QWidgetFromWindow(host.frame.winHWnd())->grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 20), QColor(0, 200, 0)) << "the edit's background on screen";
}

TEST(ZappWindow, AFailedCreationIsTracedAndLeavesANeutralWindow)
{
    QStringList lines;
    static QStringList* sink = nullptr;
    sink = &lines;
    s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { *sink << text; });
    zGenericControl orphan; // a child without any parent window cannot be made
    s3AddControlClassRoute("Edit", zGenericWndProc, nullptr);
    orphan.setClassName("Edit");
    orphan.setStyle(orphan.style() | WS_CHILD);
    orphan.create();
    s3TestausProxy::instance()->setCallback(nullptr);
    s3ClearControlClassRoutes();
    EXPECT_EQ(orphan.winHWnd(), nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("zWindow::createWindow() Fehler bei CreateWindowEx(): "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("(1406)"))) << lines[0].toStdString();
    orphan.setText("x");
    EXPECT_EQ(orphan.text(), s3String("x"));
    EXPECT_EQ(orphan.geometry(), QRect());
}
