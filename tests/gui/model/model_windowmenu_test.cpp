// The window menu's list of open windows, the table actions of a screen's
// menu and the base dispatch of user actions. The window menu opened over a
// screen is written to WINVYX_SCREENSHOTS as windowmenu.<look>.png when
// that is set.
#include "menu_support.h"

#include "event/s3event.h"
#include "menu/s3menuwin.h"
#include "model/s3eventmodel.h"
#include "widget/s3windowclasses.h"
#include "table_support.h"
#include "widget/table/s3table.h"
#include "widget/toolbar/s3toolbar.h"

#include <core/s3messagedictionary.h>

#include <platform/qtmenu.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {
// A table of four columns and three rows with its label column; the second
// column is locked; row marking by labels as the test sets it.
class FlagTable : public GridLook
{
public:
    explicit FlagTable(s3IWidget* parent) : GridLook(parent)
    {
        addColumns({s3CellEditText, s3CellEditText, s3CellEditText, s3CellEditText});
        setRowCount(3, false);
        showLabelColumn(false, false);
        setColumnLocked(1, true);
        setMarking(false);
    }
    void setMarking(bool on) { setLabelRowMarking(on); }
    QStringList widths() const { return log.filter(QStringLiteral("width ")); }
};

class TablesModel : public MenuModel
{
public:
    void setTables(s3Table* first, s3Table* second)
    {
        m_table.m_widget = first;
        m_table2.m_widget = second;
    }
    void requestHelp(const s3String& key) override { help << key; }
    QStringList help;
};

struct OtherWindow
{
    s3EventModel* model = new s3EventModel;
    s3DocWindow* frame = nullptr;
    OtherWindow(const QString& title, bool home)
    {
        frame = makeBoundFrame(Look::Qt, model);
        frame->setTitle(s3String(title));
        model->registerWindowMenu(home);
    }
    ~OtherWindow() { delete frame; }
};

// The numbered entries of a menu by id, as "id text".
QStringList entries(s3Menu* menu)
{
    QStringList out;
    for (s3Action* action : menu->actionsById())
        if (action->id() >= 9990)
            out << QStringLiteral("%1 %2").arg(action->id()).arg(action->text());
    return out;
}
} // namespace

TEST(s3EventModelWindowMenu, ListsOtherWindowsNumberedWithHomeAndMoreEntries)
{
    OtherWindow home(QStringLiteral("Übersicht"), true);
    std::vector<std::unique_ptr<OtherWindow>> others;
    for (int i = 1; i <= 12; ++i)
        others.push_back(std::make_unique<OtherWindow>(QStringLiteral("Maske %1").arg(i), false));
    MenuWindow window;
    window.frame->setTitle(s3Literal("Auftrag"));
    window.model->registerWindowMenu(false);
    s3Menu* windows = window.top->addSubMenu(s3Literal("&Fenster"));
    windows->setChildInfo(window.record("Fenster"), window.top);
    window.item(windows, "WindowActivateHome", "Startseite");
    window.model->s3EventModel::updateMenuActions();
    QStringList expected;
    for (int n = 1; n <= 9; ++n)
        expected << QStringLiteral("%1 &%2  Maske %3").arg(9990 + n).arg(n).arg(13 - n);
    expected << QStringLiteral("10000 ") + s3GetMessageText(3780) + QStringLiteral("...");
    EXPECT_EQ(entries(windows), expected);
    EXPECT_EQ(windows->findAction(s3Literal("WindowActivateHome"))->text(), QStringLiteral("&1  Übersicht"));
    // Rebuilding gives the same entries, not doubled ones.
    window.model->s3EventModel::updateMenuActions();
    EXPECT_EQ(entries(windows), expected);

    // Choosing an entry brings its window to the front of the list.
    EXPECT_FALSE(window.model->windowMenuCommand(9989));
    EXPECT_TRUE(window.model->windowMenuCommand(9993));
    EXPECT_EQ(s3EventModel::windowMenuModels().first(), others[9]->model);
    window.model->s3EventModel::updateMenuActions();
    EXPECT_EQ(entries(windows).first(), QStringLiteral("9990 &1  Maske 10"));
    EXPECT_TRUE(s3EventModel::windowMenuModelsText().startsWith(QStringLiteral("mask1 = Maske 10\nmask2 = Auftrag\n")));

    // A window that ends leaves the list and the home slot.
    others.clear();
    EXPECT_EQ(s3EventModel::windowMenuModels().size(), 2);
    window.model->s3EventModel::updateMenuActions();
    EXPECT_TRUE(entries(windows).isEmpty());
    window.model->unregisterWindowMenu();
}

TEST(s3EventModelWindowMenu, TableActionsFollowTheFocusTableAndItsCurrentCell)
{
    auto* model = new TablesModel;
    // A window of its own for the model that knows tables.
    s3DocWindow* frame = makeBoundFrame(Look::Qt, model);
    auto* top = new s3Menu(frame);
    frame->setWindowMenu(top);
    s3ChildInfo topRecord;
    topRecord.m_name = s3Literal("TOP");
    topRecord.m_eventModel = model;
    top->setChildInfo(topRecord, nullptr);
    const char* names[] = {"TabelleKopiereMarkierteZeilen", "TabelleZeileMarkieren", "TabelleSpalteMarkieren",
                           "TabelleMarkierteSpalteVerschieben", "TabelleSpalteLock", "TableColOrderResetAll",
                           "TabelleSpalteSortieren", "TabelleSpalteSortierenZusaetzlich", "TableColWidthMinimize",
                           "TableColWidthReset", "TabelleZeileGeheZu"};
    for (const char* name : names) {
        s3ChildInfo record;
        record.m_name = s3String(QString::fromLatin1(name));
        record.m_eventModel = model;
        top->addItem(record, s3String(QString::fromLatin1(name)), {}, s3String());
    }
    auto& table = *new FlagTable(frame);
    model->setTables(&table, nullptr);
    const auto enabled = [&](const char* name) { return top->findAction(s3String(QString::fromLatin1(name)))->isEnabled(); };

    struct Case
    {
        const char* what;
        bool focus;
        bool marking;
        QStringList on;
    };
    const Case cases[] = {
        {"no focus table: only what follows the members", false, true, {"TableColOrderResetAll", "TabelleZeileGeheZu"}},
        {"focus table without row marking", true, false, {"TableColOrderResetAll", "TabelleZeileGeheZu", "TableColWidthMinimize", "TableColWidthReset"}},
        {"focus table with row marking", true, true, {"TabelleKopiereMarkierteZeilen", "TabelleZeileMarkieren", "TabelleSpalteLock", "TableColOrderResetAll", "TabelleSpalteSortieren", "TabelleSpalteSortierenZusaetzlich", "TableColWidthMinimize", "TableColWidthReset", "TabelleZeileGeheZu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table.setMarking(c.marking);
        if (c.focus)
            frame->processFocusIn(&table);
        model->s3EventModel::updateMenuActions();
        for (const char* name : names)
            EXPECT_EQ(enabled(name), c.on.contains(QLatin1String(name))) << name;
    }
    EXPECT_EQ(top->findAction(s3Literal("TabelleSpalteLock"))->text(), s3GetMessageText(4784));
    // A toggle text written over by someone else is set again at the next update.
    top->findAction(s3Literal("TabelleSpalteLock"))->setText(QStringLiteral("overwritten"));
    model->s3EventModel::updateMenuActions();
    EXPECT_EQ(top->findAction(s3Literal("TabelleSpalteLock"))->text(), s3GetMessageText(4784));
    // An item made again under its name is the one the next update sets.
    top->deleteItem(top->findAction(s3Literal("TabelleSpalteMarkieren"))->id());
    s3ChildInfo again;
    again.m_name = s3Literal("TabelleSpalteMarkieren");
    again.m_eventModel = model;
    top->addItem(again, s3Literal("TabelleSpalteMarkieren"), {}, s3String());
    ASSERT_TRUE(enabled("TabelleSpalteMarkieren"));
    model->s3EventModel::updateMenuActions();
    EXPECT_FALSE(enabled("TabelleSpalteMarkieren"));
    EXPECT_EQ(top->findAction(s3Literal("TabelleSpalteMarkieren"))->text(), s3GetMessageText(3965));

    // The base dispatch: help keys and the column actions of the menu.
    auto& second = *new FlagTable(frame);
    model->setTables(&table, &second);
    struct Action
    {
        const char* name;
        int function;
        s3EventType type;
    };
    for (const Action& a : {Action{"HelpKeyboard", 12, s3EventMenu}, Action{"HelpKeyboard", 25, s3EventMenu},
                            Action{"HelpScreen", 0, s3EventMenu}, Action{"TableColWidthResetAll", 0, s3EventMenu},
                            Action{"TableColWidthMinimize", 0, s3EventMenu}}) {
        s3ChildInfo record;
        record.m_name = s3String(QString::fromLatin1(a.name));
        record.m_function = a.function;
        s3Event event(a.type, nullptr, record);
        model->s3EventModel::recvEvent(event);
    }
    EXPECT_EQ(model->help, (QStringList{"0.9.0.3", "0.9.0", ""}));
    EXPECT_EQ(second.widths(), QStringList({"width 0 20", "width 1 20", "width 2 20", "width 3 20"}))
        << "the second table takes the menu's actions: every column back at its first width";
    EXPECT_TRUE(table.widths().isEmpty()) << "a column action needs a table";
    model->setTables(nullptr, nullptr);
    delete frame; // with its menu, tables and model
}

namespace {

// The window with the open menu over it: the screen itself under a window
// system, else the window and the menu drawn together.
QImage pictureWithMenu(QWidget* window, QWidget* menu)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        waitFor([] { return false; }, 300); // let the window manager draw its frame
        const QRect outer = window->frameGeometry().united(QRect(menu->mapToGlobal(QPoint()), menu->size()));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height())
            .toImage();
    }
    QImage shot = window->grab().toImage();
    QPainter painter(&shot);
    painter.drawPixmap(menu->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), menu->grab());
    return shot;
}

class WindowMenuPicture : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, WindowMenuPicture, ::testing::Values(Look::Qt, Look::Native),
                         [](const ::testing::TestParamInfo<Look>& info) { return lookName(info.param); });

TEST_P(WindowMenuPicture, TheOpenWindowMenuListsTheOtherWindowsAfterTheHomeEntry)
{
    const Look look = GetParam();
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << error.toStdString();
    struct Unload
    {
        ~Unload() { s3UnloadMessageDictionary(); }
    } unload;
    if (look == Look::Native)
        s3RegisterWindowClasses();

    OtherWindow home(QStringLiteral("Übersicht"), true);
    std::vector<std::unique_ptr<OtherWindow>> others;
    for (const char* title : {"Kunde 10001 Meier GmbH", "Auftrag 4711", "Artikel 200-17 Schraube M6", "Lieferschein 8812"})
        others.push_back(std::make_unique<OtherWindow>(QString::fromUtf8(title), false));

    auto* model = new MenuModel;
    s3DocWindow* frame = makeBoundFrame(look, model, QRect(60, 60, 640, 400));
    frame->setTitle(s3Literal("Auftrag 4712"));
    s3Menu* top = look == Look::Native ? static_cast<s3Menu*>(new s3MenuWin(frame)) : new s3Menu(frame);
    frame->setWindowMenu(top);
    const auto record = [model](const char* name) {
        s3ChildInfo info;
        info.m_name = s3String(QString::fromUtf8(name));
        info.m_eventModel = model;
        return info;
    };
    const auto item = [&](s3Menu* menu, const char* name, const char* text) {
        return menu->addItem(record(name), s3String(QString::fromUtf8(text)), {}, s3String());
    };
    top->setChildInfo(record("TOP"), nullptr);
    s3Menu* file = top->addSubMenu(s3Literal("&Datei"));
    file->setChildInfo(record("Datei"), top);
    item(file, "FileCancelClose", "&Schließen");
    s3Menu* windows = top->addSubMenu(s3Literal("&Fenster"));
    windows->setChildInfo(record("Fenster"), top);
    item(windows, "AnsichtDefaultSize", "&Standardgröße");
    windows->addItemSeparator();
    item(windows, "WindowActivateHome", "Startseite");
    model->registerWindowMenu(false);
    model->s3EventModel::updateMenuActions();

    // The home entry, then the others from the one used last, numbered from 1;
    // the window itself is not listed and nothing carries a check mark.
    QStringList texts;
    for (int index = 0; index < windows->itemCount(); ++index)
        texts << windows->itemText(index);
    EXPECT_EQ(texts, (QStringList{"&Standardgröße", "", "&1  Übersicht", "&1  Lieferschein 8812",
                                  "&2  Artikel 200-17 Schraube M6", "&3  Auftrag 4711", "&4  Kunde 10001 Meier GmbH"}));
    for (s3Action* action : windows->actionsById())
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    EXPECT_EQ(windows->helpText(9992), s3GetMessageText(3782));

    // A title that changes shows at the next update, in place.
    others[1]->frame->setTitle(s3Literal("Auftrag 4711 (geändert)"));
    model->s3EventModel::updateMenuActions();
    EXPECT_EQ(windows->itemText(5), s3String("&3  Auftrag 4711 (geändert)"));

    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    QImage shot;
    QWidget* window = shownWidget(frame);
    if (look == Look::Qt) {
        QMenuBar* bar = frame->menuBar();
        ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->actionGeometry(windows->menuAction()).width() > 0; }));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(windows->menuAction()).center());
        ASSERT_TRUE(waitFor([windows] { return windows->isVisible(); }));
        QTest::keyClick(windows, Qt::Key_Down);
        if (!dir.isEmpty())
            shot = pictureWithMenu(window, windows);
        windows->close();
    } else {
        bool shown = false;
        SetMenuLoopHook([&] {
            QWidget* open = MenuWidget(OpenPopupMenu());
            shown = open != nullptr && open->isVisible();
            if (!shown)
                return;
            QTest::keyClick(open, Qt::Key_Down);
            if (!dir.isEmpty())
                shot = pictureWithMenu(window, open);
            // Out of the menu and out of the bar, as a person leaves it.
            for (int i = 0; i < 2; ++i) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
                QTest::keyClick(target ? target : open, Qt::Key_Escape);
            }
        });
        HMENU bar = static_cast<s3MenuWin*>(top)->handle();
        QTest::mouseClick(MenuWidget(bar), Qt::LeftButton, {}, MenuItemRect(bar, 1).center());
        SetMenuLoopHook({});
        EXPECT_TRUE(shown);
    }
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("windowmenu.%1.png")
                                                     .arg(QString::fromLatin1(lookName(look)).toLower()))));
    }
    model->unregisterWindowMenu();
    delete frame;
    others.clear();
    if (look == Look::Native)
        s3UnregisterWindowClasses();
}

// The states a screen sets by name between two focus moves land on the items
// the window has then: after its menu is built again, after the window's menu
// is replaced, after an item is deleted (its twin of the same name left) and
// after an item is deleted and made again.
class StatesByName : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, StatesByName, ::testing::Values(Look::Qt, Look::Native),
                         [](const ::testing::TestParamInfo<Look>& info) { return lookName(info.param); });

TEST_P(StatesByName, LandOnTheItemsTheWindowHasNow)
{
    const Look look = GetParam();
    if (look == Look::Native)
        s3RegisterWindowClasses();
    auto* model = new MenuModel;
    s3DocWindow* frame = makeBoundFrame(look, model);
    const auto record = [model](const char* name) {
        s3ChildInfo info;
        info.m_name = s3String(QString::fromUtf8(name));
        info.m_eventModel = model;
        return info;
    };
    const auto item = [&](s3Menu* menu, const char* name) {
        return menu->addItem(record(name), s3String(QString::fromUtf8(name)), {}, s3String());
    };
    s3Menu* file = nullptr;
    const auto fill = [&](s3Menu* top) {
        file = top->addSubMenu(s3Literal("&Datei"));
        file->setChildInfo(record("Datei"), top);
        s3Menu* extras = top->addSubMenu(s3Literal("E&xtras"));
        extras->setChildInfo(record("Extras"), top);
        for (const char* name : {"Sichern", "Drucken", "Twin"})
            item(file, name);
        item(extras, "Twin");
    };
    const auto newMenu = [&] {
        s3Menu* top = look == Look::Native ? static_cast<s3Menu*>(new s3MenuWin(frame)) : new s3Menu(frame);
        frame->setWindowMenu(top); // the old menu goes with its actions
        top->setChildInfo(record("TOP"), nullptr);
        fill(top);
    };
    newMenu();
    // Every item's state as the window shows it: the action, and the native
    // entry in the native look.
    const auto shown = [&] {
        QStringList states;
        for (s3Action* action : frame->windowMenu()->actionsById()) {
            bool off = !action->isEnabled();
            if (s3MenuWin* native = s3CastToMenuWin(action->childInfo().m_parentMenu))
                off = (GetMenuState(native->handle(), UINT(action->id()), MF_BYCOMMAND) & MF_GRAYED) != 0;
            states << QStringLiteral("%1 %2").arg(action->actionName(), off ? QStringLiteral("off") : QStringLiteral("on"));
        }
        states.sort();
        return states;
    };
    // One focus move: the screen sets the states of its items by name.
    const auto focusMove = [&](bool saveOff, bool printOff, bool twinOff) {
        model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("Sichern"), false}, saveOff, -1);
        model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("Drucken"), false}, printOff, -1);
        model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("Twin"), false}, twinOff, -1);
    };
    const auto states = [](const char* save, const char* print, const char* twin, int twins) {
        QStringList out{QStringLiteral("Sichern %1").arg(QLatin1String(save)),
                        QStringLiteral("Drucken %1").arg(QLatin1String(print))};
        for (int i = 0; i < twins; ++i)
            out << QStringLiteral("Twin %1").arg(QLatin1String(twin));
        out.sort();
        return out;
    };

    // A tool button of an item follows the state set by name.
    s3ToolBar* bar = nullptr;
    if (look == Look::Qt) {
        bar = s3AddFrameToolBar(frame, 1, Qt::ToolButtonTextBesideIcon, true, false);
        s3String error;
        s3AddToolBarButton(bar, record("Drucken"), s3Literal("Drucken"), false, s3String(), s3String(), s3String(),
                           nullptr, error);
        const int id = frame->windowMenu()->findAction(s3Literal("Drucken"))->id();
        ASSERT_NE(bar->findButton(id), nullptr);
        focusMove(false, true, false);
        EXPECT_FALSE(bar->findButton(id)->isEnabled());
        focusMove(false, false, false);
        EXPECT_TRUE(bar->findButton(id)->isEnabled());
    }

    // A state that stays sets nothing.
    int changes = 0;
    QObject::connect(frame->windowMenu()->findAction(s3Literal("Sichern")), &QAction::changed, frame,
                     [&changes] { ++changes; });
    focusMove(false, false, false);
    focusMove(false, true, false);
    EXPECT_EQ(changes, 0);

    struct Case
    {
        const char* between;
        std::function<void()> change;
        int twins;
    };
    const Case cases[] = {
        {"the menu built again",
         [&] {
             frame->windowMenu()->clearItems();
             fill(frame->windowMenu());
         },
         2},
        {"the window's menu replaced", newMenu, 2},
        {"one twin deleted", [&] { file->deleteItem(file->findAction(s3Literal("Twin"))->id()); }, 1},
        {"an item deleted and made again",
         [&] {
             file->deleteItem(file->findAction(s3Literal("Drucken"))->id());
             item(file, "Drucken");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        focusMove(true, true, true);
        c.change();
        focusMove(false, true, false);
        EXPECT_EQ(shown(), states("on", "off", "on", c.twins));
        focusMove(true, false, true);
        EXPECT_EQ(shown(), states("off", "on", "off", c.twins));
    }
    delete frame; // with its menu and the model
    if (look == Look::Native)
        s3UnregisterWindowClasses();
}

} // namespace
