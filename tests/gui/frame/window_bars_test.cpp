// A record screen's tool bar and status line as a clerk meets them, in both
// looks, in a window built before the program made its control classes known
// (as the test console's screens and server screens in a test program are):
// the bar's buttons show below the menu and a click runs their item; the
// status line shows its text along the bottom.
#include "generator_support.h"
#include "frame_support.h"
#include "look_fixture.h"
#include "menu_support.h"
#include "widget_support.h"

#include "menu/s3menu.h"
#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <core/s3messagedictionary.h>

#include <platform/qtwindow.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The item names tie the parts together: a tool button runs the menu item of the same name, so
// FileNew, FileView and FileAbort must stay alike in MENU and TOOLBAR. The test also finds the
// pane by its name.
const char* const kScreen =
    "DIALOG ID 0 NAME \"auftrag\" TEXT \"Auftrag\" GRID_LAYOUT 1 NOMARGINS NOVERTSPACING;\n"
    "MENU NAME \"TOP\";\n"
    "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
    "    ITEM TEXT \"&Neu\" NAME \"FileNew\";\n"
    "    ITEM TEXT \"&Anzeigen\" NAME \"FileView\";\n"
    "    ITEM TEXT \"A&bbrechen\" NAME \"FileAbort\";\n"
    "  END\n"
    "END\n"
    "TOOLBAR FILL_HORIZONTAL HINDENT NONE;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:filenew\" NAME \"FileNew\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:fileview\" NAME \"FileView\";\n"
    "  TOOLBUTTONSEP;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:cancel\" NAME \"FileAbort\";\n"
    "  TOOLLOGO;\n"
    "END\n"
    "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 2 FILL_BOTH NOAUTOSCROLL VINDENT 6;\n"
    "  STATIC TEXT \"&Auftrag:\";\n"
    "  EDIT NAME \"dbObjectID\" DIM 30 1 FILL_HORIZONTAL;\n"
    "END\n"
    "STATUSLINE FILL_HORIZONTAL HINDENT NONE;\n"
    "END\n";

class WindowBars : public ::testing::TestWithParam<Look>
{
protected:
    // The dictionary is loaded before the layout is built. The window gets a fixed size, is shown
    // and awaited, since the tests compare positions and grab pictures, which need a window that
    // is laid out and exposed.
    void SetUp() override
    {
        s3String dictionaryError;
        ASSERT_TRUE(loadBuiltDictionary(&dictionaryError)) << dictionaryError.toStdString();
        QString error;
        frame = buildLayout(QString::fromLatin1(kScreen), GetParam(), &error, {}, model);
        ASSERT_NE(frame, nullptr) << error.toStdString();
        frame->setFrameGeometry(QRect(60, 60, 560, 240));
        frame->show();
        shown = shownWidget(frame);
        QApplication::setActiveWindow(shown->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
    }
    // The dictionary goes last, so it is still loaded while the window and its bars are destroyed.
    void TearDown() override
    {
        delete frame; // the window takes its model along
        s3UnloadMessageDictionary();
    }
    bool native() const { return GetParam() == Look::Native; }
    // The name must be an item of the window's menu, as the action found is used without a check.
    int idOf(const char* name) const { return frame->windowMenu()->findAction(s3String(name))->id(); }
    // A rectangle of a widget in the window's own coordinates.
    QRect inWindow(QWidget* w, const QRect& r) const { return QRect(w->mapTo(shown, r.topLeft()), r.size()); }
    QWidget* menuStrip() const
    {
        return native() ? shown->findChild<QWidget*>(QStringLiteral("menuBar")) : frame->menuBar();
    }
    // The native line is tried first and gives its shown widget; otherwise the object itself is
    // the widget. Without a status line both casts yield null, which the caller asserts on.
    QWidget* statusStrip() const
    {
        QObject* line = frame->statusLine() ? frame->statusLine()->statusLineObject() : nullptr;
        if (auto* win = dynamic_cast<s3StatusLineWin*>(line))
            return shownWidget(win);
        return qobject_cast<QWidget*>(line);
    }

    MenuModel* model = new MenuModel;
    s3DocWindow* frame = nullptr;
    QWidget* shown = nullptr;
};

TEST_P(WindowBars, TheToolBarsButtonsShowBelowTheMenuAndRunTheirItemsAndTheStatusLineShowsItsText)
{
    s3ToolBarWin* barWin = nullptr;
    s3ToolBar* barQt = nullptr;
    // Both kinds of bar are looked for, and the pointer of the look not under test stays null.
    // Later code must therefore ask native() before it uses either one.
    s3ToolBarWin::forEachBarOf(frame, [&](s3ToolBarWin* b) { barWin = b; });
    s3ToolBar::forEachBarOf(frame, [&](s3ToolBar* b) { barQt = b; });
    ASSERT_NE(native() ? static_cast<void*>(barWin) : static_cast<void*>(barQt), nullptr) << "the window has its bar";
    ASSERT_NE(menuStrip(), nullptr);
    // The native bar is reached through its control's window handle, so that mouse events go to
    // the control that draws the buttons.
    QWidget* input = native() ? QWidgetFromWindow(reinterpret_cast<HWND>(barWin->controlWidget()->winId())) : barQt;
    ASSERT_NE(input, nullptr) << "the bar has its control";
    ASSERT_TRUE(waitFor([&] { return input->isVisible() && input->height() > 0 && input->width() > 0; }));
    QCoreApplication::processEvents();
    const QRect menu = inWindow(menuStrip(), menuStrip()->rect());

    for (const char* name : {"FileNew", "FileView", "FileAbort"}) {
        SCOPED_TRACE(name);
        QRect button;
        QWidget* target = input; // what takes the click
        // A native button is just a rectangle inside the control, which takes the click itself. In
        // the Qt look each button is a widget of its own and becomes the target. A button not
        // found leaves the rectangle empty, which the assertion below reports.
        if (native()) {
            button = barWin->buttonRect(idOf(name));
        } else if (s3ToolButton* b = barQt->findButton(idOf(name))) {
            EXPECT_TRUE(b->isVisible());
            button = b->geometry();
            target = b;
        }
        ASSERT_FALSE(button.isEmpty()) << "the button is there";
        EXPECT_GE(button.width(), 16);
        EXPECT_GE(button.height(), 16) << "room for its picture";
        EXPECT_TRUE(input->rect().contains(button.center())) << "the button lies on its bar";
        const QRect placed = inWindow(input, button);
        // QRect's bottom is the last row inside it: a menu at 0 with height 20 ends at 19, so a
        // bar starting at 20, right below it, passes.
        EXPECT_GT(placed.top(), menu.bottom()) << "below the menu";
        EXPECT_LT(placed.right(), shown->width());

        // Cleared for each button, so that only this click can supply the awaited event.
        model->events.clear();
        // The centre is given in the bar's coordinates and turned into the target's; when the bar
        // is the target, the point stays as it is.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(input, button.center()));
        EXPECT_TRUE(waitFor([&] { return model->events.contains(QStringLiteral("Menu:%1").arg(QLatin1String(name))); }))
            << model->events.join(QLatin1Char(' ')).toStdString();
    }

    // The status line lies along the bottom and shows the text it is given.
    QWidget* status = statusStrip();
    ASSERT_NE(status, nullptr) << "the window has its status line";
    ASSERT_TRUE(waitFor([&] { return status->isVisible() && status->height() > 0; }));
    const QRect line = inWindow(status, status->rect());
    const QRect pane = inWindow(shownWidget(widgetNamed(frame, QStringLiteral("paneCentralWidget"))),
                                shownWidget(widgetNamed(frame, QStringLiteral("paneCentralWidget")))->rect());
    EXPECT_GE(line.top(), pane.bottom()) << "below the screen's fields";
    // Two pixels are allowed for: in a window 560 wide, a line of 558 still passes.
    EXPECT_GE(line.width(), shown->width() - 2) << "across the window";
    // The picture without text has to be taken before the text is set, as both the wait and the
    // pixel count compare against it.
    const QImage empty = status->grab().toImage();
    frame->setStatusInfo(s3String("3 Zeilen"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] { return status->grab().toImage() != empty; })) << "the text shows";
    // Dark pixels of the text lie in the line's left part, where item 1 stretches.
    const QImage shownText = status->grab().toImage();
    // A pixel counts only if it is darker than 100 now and was not before, so borders that are
    // dark in both pictures add nothing.
    int dark = 0;
    for (int y = 0; y < shownText.height(); ++y)
        for (int x = 0; x < shownText.width() / 2; ++x)
            dark += qGray(shownText.pixel(x, y)) < 100 && qGray(empty.pixel(x, y)) >= 100 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the text's strokes";
    screenshot(frame, native() ? "window_bars.native.png" : "window_bars.qt.png");
}

INSTANTIATE_TEST_SUITE_P(Looks, WindowBars, ::testing::Values(Look::Native, Look::Qt), lookTestName);

} // namespace
