// A screen built from layout text with its fields and window menu, bound to a
// model that talks to the stand-in server on loopback, in both looks: a value
// typed and left by Tab and a menu item chosen by its shortcut each reach the
// server once, in order; the window menu lists the other open windows and
// opens from the menu bar. With WINVYX_SCREENSHOTS set (under a real display)
// the screen is saved there with its window menu open.
#include "generator_support.h"
#include "server_screen_support.h"

#include "layout/s3dialogfactory.h"
#include "menu/s3menu.h"
#include "menu/s3menuwin.h"

#include <platform/qtmenu.h>

#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const char* const kOrderScreen = "FRAME NAME \"auftrag\" TEXT \"Auftrag erfassen\" GRID_LAYOUT 2;\n"
                                 "MENU NAME \"TOP\";\n"
                                 "  MENU TEXT \"&Datei\" NAME \"Datei\";\n"
                                 "    ITEM TEXT \"&Speichern\" SHORTCUT \"CTRL+S\" NAME \"FileSave\";\n"
                                 "    HBREAK;\n"
                                 "    ITEM TEXT \"&Beenden\" NAME \"FileCancelClose\";\n"
                                 "  END\n"
                                 "  MENU TEXT \"&Fenster\" NAME \"Fenster\";\n"
                                 "  END\n"
                                 "END\n"
                                 "STATIC TEXT \"&Kunde:\"; EDIT NAME \"kunde\" DIM 20 1;\n"
                                 "NEWLINE;\n"
                                 "STATIC TEXT \"&Artikel:\" VINDENT 4; EDIT NAME \"artikel\" DIM 20 1 VINDENT 4;\n"
                                 "END\n";

// Tells the server about a field left changed by Tab and about "FileSave".
class OrderScreen : public ServerScreen
{
public:
    using ServerScreen::ServerScreen;
    void recvEvent(s3Event& event) override
    {
        RecordingModel::recvEvent(event);
        if (event.type() == s3EventChangedKillFocusByTab)
            do_send_komInterpret(this, 20, event.fieldText(), false);
        else if (event.isActionType() && event.actionName() == s3Literal("FileSave"))
            do_send_komInterpret(this, 20, s3Literal("SPEICHERN"), false);
    }
};

struct OtherWindow
{
    s3EventModel* model = new s3EventModel;
    s3DocWindow* frame = nullptr;
    OtherWindow(Look look, const QString& title)
    {
        frame = makeBoundFrame(look, model, QRect(600, 400, 200, 120));
        frame->setTitle(s3String(title));
        model->registerWindowMenu(false);
    }
    ~OtherWindow() { delete frame; }
};

class ScreenActions : public ServerScreenTest<OrderScreen>
{
protected:
    void SetUp() override
    {
        ServerScreenTest::SetUp();
        glob::testFlags()->insert(native() ? 492 : 491);
    }
    void TearDown() override
    {
        SetMenuLoopHook({});
        m_others.clear();
        delete m_frame;
        glob::testFlags()->remove(491);
        glob::testFlags()->remove(492);
        ServerScreenTest::TearDown();
    }
    bool native() const { return GetParam() == Look::Native; }

    void start(const char* scenario)
    {
        connectScreen(scenario);
        if (HasFatalFailure())
            return;
        s3DialogFactory factory(QString::fromLatin1(kOrderScreen), 0, nullptr);
        m_frame = factory.createDialog(m_screen);
        ASSERT_NE(m_frame, nullptr) << factory.errorText().toStdString();
        m_frame->show();
        QApplication::setActiveWindow(shownWidget(m_frame)->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(m_frame)->window()));
    }
    bool answered(int count)
    {
        return waitFor([&] { return m_screen->ends.count(20) == count && m_frame->eventsOn(); });
    }

    s3DocWindow* m_frame = nullptr;
    std::vector<std::unique_ptr<OtherWindow>> m_others;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenActions, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ScreenActions, TypedValuesAndAShortcutReachTheServerOnceAndTheWindowMenuListsTheOthers)
{
    start("expect komInterpret kommando=4711\n"
          "delay 300\n"
          "send komInterpret ok=true\n"
          "expect komInterpret kommando=SPEICHERN\n"
          "send komInterpret ok=true\n"
          "expect close\n");
    s3IWidget* kunde = widgetNamed(m_frame, "kunde");
    s3IWidget* artikel = widgetNamed(m_frame, "artikel");
    ASSERT_TRUE(kunde && artikel);
    m_frame->requestFocus(kunde, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return kunde->hasFocus(); }));

    QTest::keyClicks(inputWidget(kunde), QStringLiteral("4711"));
    QTest::keyClick(inputWidget(kunde), Qt::Key_Tab);
    ASSERT_TRUE(answered(1));
    EXPECT_TRUE(waitFor([&] { return artikel->hasFocus(); }));
    QTest::keyClicks(inputWidget(artikel), QStringLiteral("Schrauben"));
    QTest::keyClick(inputWidget(artikel), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(answered(2)) << m_screen->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(m_screen->events.filter(QStringLiteral("Menu:")), QStringList({"Menu:FileSave"}));
    EXPECT_EQ(m_screen->events.filter(QStringLiteral("ChangedKillFocusByTab")),
              QStringList({"ChangedKillFocusByTab:kunde"}));
    EXPECT_EQ(artikel->text(), s3String("Schrauben"));

    // Other windows open: the window menu lists them, numbered.
    for (const char* title : {"Kunde 4711", "Artikelstamm", "Lager"})
        m_others.push_back(std::make_unique<OtherWindow>(GetParam(), QString::fromUtf8(title)));
    // The platform activates each new window later, on its own; a click on the
    // bar while those activations still arrive lands on an inactive frame. The
    // frame's own request goes the same queued way, so it comes last.
    [[maybe_unused]] const bool lastOtherActive = QTest::qWaitForWindowActive(shownWidget(m_others.back()->frame)->window());
    shownWidget(m_frame)->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shownWidget(m_frame)->window()));
    m_screen->registerWindowMenu(false);
    m_screen->updateMenuActions();
    s3Menu* top = m_frame->windowMenu();
    ASSERT_NE(top, nullptr);
    QStringList listed;
    for (s3Action* action : top->actionsById())
        if (action->id() >= 9990)
            listed << action->text();
    EXPECT_EQ(listed.size(), 3) << listed.join(QLatin1Char('|')).toStdString();

    // The Fenster menu opens from the bar as a person opens it; the screen is
    // saved as it shows then.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    const QString file = QDir(dir).filePath(QStringLiteral("screen_windowmenu.%1.png").arg(lookName(GetParam())));
    QWidget* window = shownWidget(m_frame)->window();
    bool opened = false;
    const auto grabAndClose = [&](QWidget* menu) {
        opened = true;
        QTest::qWait(300);
        if (!dir.isEmpty()) {
            const QRect area = window->frameGeometry().united(menu->geometry()).adjusted(-4, -4, 4, 4);
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
        }
    };
    if (native()) {
        const HMENU bar = s3CastToMenuWin(top)->handle();
        SetMenuLoopHook([&] {
            QWidget* popup = MenuWidget(OpenPopupMenu());
            if (popup)
                grabAndClose(popup);
            QTest::keyClick(popup ? popup : window, Qt::Key_Escape);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QWidget* strip = MenuWidget(bar);
        ASSERT_NE(strip, nullptr);
        // Under load the strip may not have laid out its items yet.
        ASSERT_TRUE(waitFor([&] { return MenuItemRect(bar, 1).width() > 0 && strip->isVisible(); }));
        QTest::mouseClick(strip, Qt::LeftButton, {}, MenuItemRect(bar, 1).center());
    } else {
        QMenuBar* bar = m_frame->menuBar();
        QAction* fenster = nullptr;
        for (QAction* a : bar->actions())
            if (a->text().contains(QStringLiteral("Fenster")))
                fenster = a;
        ASSERT_NE(fenster, nullptr);
        ASSERT_TRUE(waitFor([&] { return bar->actionGeometry(fenster).width() > 0; }));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fenster).center());
        QMenu* menu = fenster->menu();
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
        grabAndClose(menu);
        menu->close();
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(m_screen->events.filter(QStringLiteral("Menu:")).size() == 1) << "looking is no choice";
    finish();
}
