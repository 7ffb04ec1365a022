// What a person does with a window's tool bar, in both looks: a right click
// opens the context menu of the button under the mouse (and it keeps that
// button when the mouse moves on), and a drop-down button shows its submenu
// of the window menu below itself, held down while the menu is open, its
// chosen entry reaching the model as that item's menu event.
#include "generator_support.h"
#include "frame_support.h"
#include "menu_support.h"

#include "event/s3event.h"
#include "event/s3inputhandlertoolbar.h"
#include "menu/s3menuwin.h"
#include "menu/s3popupmenu.h"
#include "s3globaloptions.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3themeconfig.h>

#include <platform/commctrl.h>
#include <platform/qtmenu.h>
#include <platform/qtwindow.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const char* const kWindow =
    "FRAME NAME \"auftrag\" TEXT \"Auftrag\" GRID_LAYOUT 1;\n"
    "MENU NAME \"TOP\";\n"
    "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
    "    ITEM TEXT \"&Speichern\" NAME \"FileSave\";\n"
    "    ITEM TEXT \"&Maskeninfo\" NAME \"InfoMaske\";\n"
    "  END\n"
    "  MENU TEXT \"&Ansicht\" NAME \"Ansicht\";\n"
    "    ITEM TEXT \"&Gross\" NAME \"ViewLarge\";\n"
    "    HBREAK;\n"
    "    ITEM TEXT \"&Klein\" NAME \"ViewSmall\";\n"
    "  END\n"
    "  MENU TEXT \"&Bearbeiten\" NAME \"Bearbeiten\";\n"
    "    ITEM TEXT \"&Suchen\" NAME \"EditFind\";\n"
    "  END\n"
    "END\n"
    "TOOLBAR NAME \"leiste\" FILL_HORIZONTAL HINDENT NONE TEXTBESIDE;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:filesave\" NAME \"FileSave\";\n"
    "  TOOLBUTTONSEP;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"EditFind\" TEXT \"Suchen\" DROPDOWN \"Ansicht\";\n"
    "END\n"
    "PANE NAME \"inhalt\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
    "  EDIT NAME \"kunde\" DIM 30 1 FILL_HORIZONTAL TEXT \"Meier\";\n"
    "END\n"
    "STATUSLINE FILL_HORIZONTAL HINDENT NONE;\n"
    "END\n";

constexpr qint32 kDoPopup = 28;

class ToolBarInput : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        s3String dictionaryError;
        ASSERT_TRUE(loadBuiltDictionary(&dictionaryError)) << dictionaryError.toStdString();
        QString error;
        frame = buildLayout(QString::fromLatin1(kWindow), GetParam(), &error, {}, model);
        ASSERT_NE(frame, nullptr) << error.toStdString();
        frame->setFrameGeometry(QRect(60, 60, 720, 420));
        frame->show();
        QApplication::setActiveWindow(shownWidget(frame)->window());
        model->onEvent = [this](s3Event& event) { fields << event.fieldName(); };
        menu = frame->windowMenu();
        ASSERT_NE(menu, nullptr);
        if (native()) {
            s3ToolBarWin::forEachBarOf(frame, [this](s3ToolBarWin* bar) { barWin = bar; });
            ASSERT_NE(barWin, nullptr);
            // The window lays out once shown; the control then fills the bar.
            ASSERT_TRUE(waitFor([this] { return barWin->controlWidget()->width() == barWin->width(); }));
        } else {
            s3ToolBar::forEachBarOf(frame, [this](s3ToolBar* bar) { barQt = bar; });
            ASSERT_NE(barQt, nullptr);
        }
    }
    void TearDown() override
    {
        s3PopupMenu::setShowHook({});
        SetMenuLoopHook({});
        delete frame; // the window takes its model along
        s3UnloadMessageDictionary();
    }
    bool native() const { return GetParam() == Look::Native; }
    int idOf(const char* name) const { return menu->findAction(s3String(name))->id(); }
    // The widget that takes the bar's mouse input, and a button's rectangle in it.
    QWidget* input() const { return native() ? QWidgetFromWindow(HWND(barWin->controlWidget()->winId())) : barQt; }
    QRect buttonRect(const char* name) const
    {
        return native() ? barWin->buttonRect(idOf(name)) : barQt->findButton(idOf(name))->geometry();
    }
    s3InputHandlerToolBar* handler() const
    {
        return dynamic_cast<s3InputHandlerToolBar*>(native() ? barWin->inputHandler() : barQt->inputHandler());
    }
    // A right click as a person makes it: the mouse is there, then the click.
    void rightClickAt(const QPoint& at)
    {
        QCursor::setPos(input()->mapToGlobal(at));
        if (native()) {
            QTest::mouseClick(input(), Qt::RightButton, {}, at);
        } else {
            QWidget* top = input()->window();
            QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, input()->mapTo(top, at));
        }
    }

    ProgramStyle style; // the Qt look's bars are drawn by the program's style
    ControlClasses classes;
    MenuModel* model = new MenuModel;
    s3DocWindow* frame = nullptr;
    s3Menu* menu = nullptr;
    s3ToolBarWin* barWin = nullptr;
    s3ToolBar* barQt = nullptr;
    QStringList fields;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ToolBarInput, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ToolBarInput, TheContextMenuAddressesTheButtonItWasOpenedOver)
{
    ASSERT_NE(handler(), nullptr) << "the bar's input goes through the tool-bar handler";
    // The server's child of the search item opens a popup screen.
    s3ChildInfo* child = nullptr;
    ASSERT_TRUE(model->findChildByItemId(idOf("EditFind"), child, frame));
    child->m_function = kDoPopup;

    const QString extras = s3GetMessageText(9343);
    const QString info = s3GetMessageText(3619);
    struct Case
    {
        const char* where;
        QPoint at;
        const QString& choose;
        bool extrasShown;
        const char* field;
    } cases[] = {
        {"over the drop-down button", buttonRect("EditFind").topLeft() + QPoint(6, 6), extras, true, "EditFind"},
        {"over the plain button", buttonRect("FileSave").center(), info, false, "FileSave"},
        {"beside the buttons", QPoint(input()->width() - 30, 6), info, false, "leiste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        QStringList shown;
        s3PopupMenu::setShowHook([&](QMenu* popup) {
            for (QAction* action : popup->actions())
                shown << action->text().remove(QLatin1Char('&'));
            // The mouse moves on before the entry is chosen.
            QCursor::setPos(input()->mapToGlobal(QPoint(input()->width() - 10, input()->height() - 2)));
            for (QAction* action : popup->actions())
                if (action->text().remove(QLatin1Char('&')).startsWith(c.choose)) {
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
                    return;
                }
            popup->close();
        });
        fields.clear();
        model->events.clear();
        rightClickAt(c.at);
        ASSERT_TRUE(waitFor([&] { return !model->events.isEmpty(); }))
            << "shown: " << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(shown.filter(extras).isEmpty(), !c.extrasShown) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(model->events.first().startsWith(QStringLiteral("Context:"))) << model->events.first().toStdString();
        EXPECT_EQ(fields.value(0), QString::fromLatin1(c.field)) << "the event's field";
    }
}

TEST_P(ToolBarInput, ADropDownButtonShowsItsMenuBelowItselfAndRunsTheChosenItem)
{
    const QRect button = buttonRect("EditFind");
    const QPoint arrow(button.right() - 3, button.center().y());
    bool held = false;
    QPoint menuAt;
    QStringList entries;
    if (native()) {
        SetMenuLoopHook([&] {
            const HMENU open = OpenPopupMenu();
            held = SendMessageW(HWND(barWin->controlWidget()->winId()), TB_ISBUTTONPRESSED, WPARAM(idOf("EditFind")), 0) != 0;
            menuAt = MenuWidget(open)->geometry().topLeft();
            for (int i = 0; i < GetMenuItemCount(open); ++i)
                entries << QString::number(GetMenuItemID(open, i));
            QTest::mouseClick(MenuWidget(open), Qt::LeftButton, {}, MenuItemRect(open, 2).center());
        });
        QTest::mousePress(input(), Qt::LeftButton, {}, arrow);
        QTest::mouseRelease(input(), Qt::LeftButton, {}, arrow);
    } else {
        // Qt's menu runs a loop of its own: answer it once it shows.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup || !popup->isVisible())
                return;
            poll.stop();
            held = true; // Qt's own menu button shows its arrow pressed
            menuAt = popup->geometry().topLeft();
            for (QAction* action : popup->actions())
                entries << (action->isSeparator() ? QStringLiteral("0") : QString::number(qobject_cast<s3Action*>(action)->id()));
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().at(2)).center());
        });
        poll.start(10);
        QToolButton* target = barQt->findButton(idOf("EditFind"));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(input(), arrow));
        waitFor([&] { return !poll.isActive(); });
    }
    ASSERT_TRUE(waitFor([&] { return model->events.contains(QStringLiteral("Menu:ViewSmall")); }))
        << model->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(entries, QStringList({QString::number(idOf("ViewLarge")), QStringLiteral("0"), QString::number(idOf("ViewSmall"))}))
        << "the submenu's own items";
    EXPECT_TRUE(held) << "the button stays down while its menu is open";
    const QPoint below = input()->mapToGlobal(button.bottomLeft());
    EXPECT_NEAR(menuAt.x(), below.x(), 4) << "at the button's left edge";
    EXPECT_NEAR(menuAt.y(), below.y(), 6) << "below the button";
    EXPECT_FALSE(model->events.contains(QStringLiteral("Menu:EditFind"))) << "the arrow runs no item of its own";
}

// A theme chosen after the window was built (the login window's server
// entry) reaches its shown bar: beside the buttons the bar shows the new
// theme's gradient from its top row to its bottom row, and the default
// theme's colours come back with it.
TEST_P(ToolBarInput, ALaterThemeRecoloursTheShownBar)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("theme.ini"));
    const auto chooseTheme = [&](const QByteArray& keys) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[version]\nformat=2\n[theme.t]\n" + keys);
        f.close();
        glob::themeConfig()->load(s3Settings(file, 0, "theme.t"));
        frame->updateToolBarsWin();
    };
    QWidget* bar = native() ? shownWidget(barWin) : barQt;
    const QRect find = buttonRect("EditFind");
    const int x = input()->mapTo(bar, QPoint(find.right() + 16, 0)).x();
    ASSERT_LT(x, bar->width() - 60) << "a part of the bar without button or logo";
    // The colours of the bar's top and bottom rows there, inside the frame
    // line that a native bar's border without gradient draws around it.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        const QImage image = bar->grab().toImage();
        return std::make_pair(image.pixelColor(x, 1), image.pixelColor(x, image.height() - 2));
    };
    const auto before = shown();
    struct Case
    {
        QByteArray keys;
        QColor top, bottom;
    } cases[] = {{"colorToolBar2=200,40,40\n", QColor(200, 40, 40), QColor(200, 40, 40)},
                 {"colorToolBar=30,150,60\n", QColor(30, 150, 60), QColor(30, 150, 60)},
                 {"colorToolBar2=250,250,250,0,40,40,200,100\n", QColor(250, 250, 250), QColor(40, 40, 200)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        chooseTheme(c.keys);
        const auto [top, bottom] = shown();
        // Two rows of a gradient drawn across the bar's height move this far.
        const int spread = std::max({std::abs(c.top.red() - c.bottom.red()), std::abs(c.top.green() - c.bottom.green()),
                                     std::abs(c.top.blue() - c.bottom.blue())});
        const int step = 2 * spread / std::max(1, bar->height() - 1) + 3;
        const auto near = [step](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= step && std::abs(a.green() - b.green()) <= step &&
                   std::abs(a.blue() - b.blue()) <= step;
        };
        EXPECT_TRUE(near(top, c.top)) << "top row " << top.name().toStdString();
        EXPECT_TRUE(near(bottom, c.bottom)) << "bottom row " << bottom.name().toStdString();
    }
    glob::themeConfig()->clear();
    frame->updateToolBarsWin();
    EXPECT_EQ(shown(), before);
}

// What a clerk sees: the window with its menu bar, the tool bar's drop-down
// open below its button, and the status line, taken while the drop-down is
// open. With WINVYX_SCREENSHOTS set the picture is saved there.
TEST_P(ToolBarInput, TheOpenDropDownAsAClerkSeesIt)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    frame->setStatusText(1, s3String("Auftrag 4711"));
    frame->showStatusMessage(s3String("Ansicht wählen"));
    menu->setItemChecked(idOf("ViewLarge"), true);
    menu->setItemDisabled(idOf("FileSave"), true);
    QWidget* shown = shownWidget(frame)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    const QString file = QDir(dir).filePath(QStringLiteral("toolbar_dropdown.%1.png").arg(lookName(GetParam())));
    bool saved = false;
    const auto grab = [&](QWidget* popup) {
        const QRect area = shown->frameGeometry().united(popup->geometry()).adjusted(-4, -4, 4, 4);
        const QImage picture = screenArea(area, {shown, popup});
        saved = !picture.isNull() && (dir.isEmpty() || picture.save(file));
    };
    const QRect button = buttonRect("EditFind");
    const QPoint arrow(button.right() - 3, button.center().y());
    if (native()) {
        SetMenuLoopHook([&] {
            QTest::qWait(300);
            grab(MenuWidget(OpenPopupMenu()));
            QTest::keyClick(MenuWidget(OpenPopupMenu()), Qt::Key_Escape);
        });
        QTest::mousePress(input(), Qt::LeftButton, {}, arrow);
        QTest::mouseRelease(input(), Qt::LeftButton, {}, arrow);
    } else {
        QTimer::singleShot(300, [&] {
            // The open drop-down: the active popup, or on a platform without
            // popup grabs the one menu shown.
            QWidget* popup = QApplication::activePopupWidget();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (popup == nullptr && qobject_cast<QMenu*>(w) && w->isVisible())
                    popup = w;
            if (popup) {
                grab(popup);
                popup->close();
            }
        });
        QToolButton* target = barQt->findButton(idOf("EditFind"));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(input(), arrow));
    }
    EXPECT_TRUE(waitFor([&] { return saved; })) << file.toStdString();
}

namespace {

const char* const kNarrowBar =
    "FRAME NAME \"positionen\" TEXT \"Positionen\" GRID_LAYOUT 1;\n"
    "MENU NAME \"TOP\";\n"
    "  MENU TEXT \"&Position\" NAME \"Position\";\n"
    "    ITEM TEXT \"&Neu\" NAME \"PosNew\";\n"
    "    ITEM TEXT \"&Alt\" NAME \"PosOld\";\n"
    "    ITEM TEXT \"Preise neu berechnen\" NAME \"PosPrices\";\n"
    "    ITEM TEXT \"Lieferdaten übernehmen\" NAME \"PosDates\";\n"
    "    ITEM TEXT \"Rabatte aus dem Vertrag\" NAME \"PosDiscounts\";\n"
    "  END\n"
    "END\n"
    "TOOLBAR NAME \"leiste\" FILL_HORIZONTAL HINDENT NONE TEXTBESIDE;\n"
    "  TOOLBUTTON RESOURCE \"toolbar:filesave\" NAME \"PosNew\" TEXT \"Neu\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:copy\" NAME \"PosOld\" TEXT \"Alt\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:options\" NAME \"PosPrices\" TEXT \"Preise neu berechnen\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:goto\" NAME \"PosDates\" TEXT \"Lieferdaten übernehmen\";\n"
    "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"PosDiscounts\" TEXT \"Rabatte aus dem Vertrag\";\n"
    "END\n"
    "PANE NAME \"inhalt\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
    "  EDIT NAME \"menge\" DIM 10 1 FILL_HORIZONTAL;\n"
    "END\n"
    "END\n";

} // namespace

// Five text buttons on a narrow native bar: the short ones keep their own
// width, the long ones share what is left equally and are elided; a greyed
// button is drawn by the bar itself in the theme's disabled look.
TEST(ToolBarInputNative, TextButtonsShareANarrowBarAndGreyButtonsAreDrawnByTheBar)
{
    ControlClasses classes;
    auto* model = new MenuModel;
    QString error;
    s3DocWindow* frame = buildLayout(QString::fromUtf8(kNarrowBar), Look::Native, &error, {}, model);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    frame->setFrameGeometry(QRect(60, 60, 420, 200));
    frame->show();
    s3ToolBarWin* bar = nullptr;
    s3ToolBarWin::forEachBarOf(frame, [&](s3ToolBarWin* b) { bar = b; });
    ASSERT_NE(bar, nullptr);
    // The bar is as wide as the window, edge to edge, and its control as wide as the bar.
    ASSERT_TRUE(waitFor([&] {
        return bar->controlWidget()->width() == bar->width() && bar->width() == shownWidget(frame)->width();
    }));
    QList<int> widths;
    for (int i = 0; i < bar->buttonCount(); ++i)
        widths << bar->itemRect(i).width();
    ASSERT_EQ(widths.size(), 5);
    EXPECT_EQ(widths[2], widths[3]) << "the long texts share equally";
    EXPECT_EQ(widths[3], widths[4]);
    EXPECT_LT(widths[0], widths[2]) << "a short text keeps its own, smaller width";
    EXPECT_LT(widths[1], widths[2]);
    const QRect last = bar->itemRect(4);
    EXPECT_LE(last.right(), bar->width() - 1) << "all buttons on the bar";
    // With WINVYX_SCREENSHOTS set, the bar as a person sees it.
    if (const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS"); !dir.isEmpty()) {
        frame->windowMenu()->setItemDisabled(frame->windowMenu()->findAction(s3String("PosOld"))->id(), true);
        QTest::qWait(200);
        shownWidget(frame)->grab().save(QDir(dir).filePath(QStringLiteral("toolbar_narrow.native.png")));
        frame->windowMenu()->setItemDisabled(frame->windowMenu()->findAction(s3String("PosOld"))->id(), false);
    }

    // A grey button: the bar paints it whole when the theme names a disabled text colour.
    const int prices = frame->windowMenu()->findAction(s3String("PosPrices"))->id();
    frame->windowMenu()->setItemDisabled(prices, true);
    HWND control = HWND(bar->controlWidget()->winId());
    EXPECT_FALSE(SendMessageW(control, TB_ISBUTTONENABLED, WPARAM(prices), 0));
    TBBUTTON button{};
    ASSERT_TRUE(SendMessageW(control, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&button)));
    HDC dc = GetDC(control);
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdr = NMHDR{control, 0, UINT(NM_CUSTOMDRAW)};
    cd.nmcd.hdc = dc;
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.uItemState = CDIS_DISABLED;
    cd.nmcd.lItemlParam = LPARAM(button.dwData);
    const QRect r = bar->itemRect(2);
    cd.nmcd.rc = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    const LRESULT answer = SendMessageW(HWND(bar->winId()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd));
    ReleaseDC(control, dc);
    if (bar->theme().textColor(1).isValid())
        EXPECT_EQ(answer, LRESULT(CDRF_SKIPDEFAULT));
    else
        EXPECT_EQ(answer & CDRF_SKIPDEFAULT, 0);
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.uItemState = CDIS_HOT;
    EXPECT_TRUE(SendMessageW(HWND(bar->winId()), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&cd)) & CDRF_NOTIFYPOSTPAINT)
        << "the image is painted over the control's placeholder";
    delete frame;
}

// With the user option for collapsed tool bars, consecutive bar records of a
// native window join one bar behind a section separator; a record after
// something else starts a bar of its own.
TEST(ToolBarInputNative, CollapsedBarsJoinConsecutiveRecords)
{
    const char* const layout =
        "FRAME NAME \"auftrag\" TEXT \"Auftrag\" GRID_LAYOUT 1;\n"
        "MENU NAME \"TOP\";\n"
        "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
        "    ITEM TEXT \"&Speichern\" NAME \"FileSave\";\n"
        "    ITEM TEXT \"&Suchen\" NAME \"EditFind\";\n"
        "    ITEM TEXT \"&Drucken\" NAME \"FilePrint\";\n"
        "  END\n"
        "END\n"
        "TOOLBAR NAME \"eins\" FILL_HORIZONTAL HINDENT NONE;\n"
        "  TOOLBUTTON RESOURCE \"toolbar:filesave\" NAME \"FileSave\";\n"
        "END\n"
        "TOOLBAR NAME \"zwei\" FILL_HORIZONTAL HINDENT NONE;\n"
        "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"EditFind\";\n"
        "END\n"
        "PANE NAME \"inhalt\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
        "  EDIT NAME \"kunde\" DIM 30 1 FILL_HORIZONTAL;\n"
        "END\n"
        "TOOLBAR NAME \"drei\" FILL_HORIZONTAL HINDENT NONE;\n"
        "  TOOLBUTTON RESOURCE \"toolbar:print\" NAME \"FilePrint\";\n"
        "END\n"
        "END\n";
    ControlClasses classes;
    const struct
    {
        bool collapsed;
        QList<int> commands; // per bar, 0 for a separator
    } cases[] = {{false, {101, 102, 103}}, {true, {101, 0, 102, 103}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collapsed ? "collapsed" : "one bar per record");
        glob::globalOptions()->useToolBarCollapsed = c.collapsed;
        QString error;
        s3DocWindow* frame = buildLayout(QString::fromLatin1(layout), Look::Native, &error, {}, new MenuModel);
        glob::globalOptions()->useToolBarCollapsed = false;
        ASSERT_NE(frame, nullptr) << error.toStdString();
        QList<int> commands;
        int bars = 0;
        s3ToolBarWin::forEachBarOf(frame, [&](s3ToolBarWin* bar) {
            ++bars;
            for (int i = 0; i < bar->buttonCount(); ++i)
                commands << bar->commandAt(i);
        });
        EXPECT_EQ(bars, c.collapsed ? 2 : 3);
        EXPECT_EQ(commands, c.commands);
        delete frame;
    }
}

// A window whose frame bar has icons only, above a pane with a notebook and
// a status line below, as the command overview stands: the bar is a strip
// across the top of the window with its pictures drawn, in both looks, as
// soon as the window is shown.
TEST(ToolBarLook, AnIconBarOfTheFrameShowsAsAStripAboveThePane)
{
    const char* const layout =
        "FRAME NAME \"uebersicht\" TEXT \"Übersicht\" GRID_LAYOUT 1;\n"
        "MENU NAME \"TOP\";\n"
        "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
        "    ITEM TEXT \"&Speichern\" NAME \"FileSave\";\n"
        "    ITEM TEXT \"&Kopieren\" NAME \"EditCopy\";\n"
        "    ITEM TEXT \"&Weitersuchen\" NAME \"EditFindNext\";\n"
        "  END\n"
        "END\n"
        "TOOLBAR FILL_HORIZONTAL HINDENT NONE;\n"
        "  TOOLBUTTON RESOURCE \"toolbar:filesave\" NAME \"FileSave\" TEXT \"Speichern\";\n"
        "  TOOLBUTTONSEP;\n"
        "  TOOLBUTTON RESOURCE \"toolbar:copy\" NAME \"EditCopy\" TEXT \"Kopieren\";\n"
        "  TOOLBUTTON RESOURCE \"toolbar:search\" NAME \"EditFindNext\" TEXT \"Weitersuchen\";\n"
        "END\n"
        "PANE NAME \"inhalt\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\n"
        "  NOTEBOOK NAME \"seiten\" FILL_BOTH;\n"
        "    PAGE NAME \"eins\" TEXT \"Allgemein\" GRID_LAYOUT 1 SELECTED;\n"
        "      TREE NAME \"baum\" DIM 40 10 FILL_BOTH LINESATROOT;\n"
        "      END\n"
        "    END\n"
        "  END\n"
        "END\n"
        "STATUSLINE;\n"
        "END\n";
    ControlClasses classes;
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        auto* model = new MenuModel;
        QString error;
        s3DocWindow* frame = buildLayout(QString::fromUtf8(layout), look, &error, {}, model);
        ASSERT_NE(frame, nullptr) << error.toStdString();
        frame->setFrameGeometry(QRect(60, 60, 640, 420));
        frame->setStatusInfo(s3String("Drei Einträge"));
        frame->show();
        QWidget* shown = shownWidget(frame);
        QWidget* bar = nullptr;
        s3ToolBarWin::forEachBarOf(frame, [&](s3ToolBarWin* b) { bar = shownWidget(b); });
        s3ToolBar::forEachBarOf(frame, [&](s3ToolBar* b) { bar = b; });
        ASSERT_NE(bar, nullptr);
        QWidget* pane = shownWidget(widgetNamed(frame, QStringLiteral("inhalt")));
        ASSERT_TRUE(waitFor([&] { return bar->isVisible() && pane->isVisible() && pane->height() > 0; }));
        QCoreApplication::processEvents();
        const QRect barRect(bar->mapTo(shown, QPoint()), bar->size());
        const QRect paneRect(pane->mapTo(shown, QPoint()), pane->size());
        EXPECT_GE(bar->height(), 24) << "room for the large pictures";
        EXPECT_GE(barRect.width(), shown->width() - 16) << "across the window";
        EXPECT_LE(barRect.bottom(), paneRect.top());
        // The pictures are drawn: the first button is not all one colour.
        const QImage image = shown->grab().toImage();
        const QRect first(barRect.left() + 2, barRect.top() + 2, 30, barRect.height() - 4);
        QSet<QRgb> colours;
        for (int x = first.left(); x <= first.right(); ++x)
            for (int y = first.top(); y <= first.bottom(); ++y)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 4) << "a picture on the first button";
        screenshot(frame, look == Look::Native ? "toolbar_frame.native.png" : "toolbar_frame.qt.png");
        delete frame;
    }
}
