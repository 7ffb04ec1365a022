// The native look of menus and the status line: a window menu in the frame's
// menu bar whose items reach the model by mouse and by keys, enabling and
// checking shown on the native entries, popup menus from entry lists shown by
// the menu loop with the highlighted entry's help in the status line, and the
// owner-drawn status line's parts, colours and message mode as drawn.
#include "look_fixture.h"
#include "menu_support.h"

#include "frame/s3docwindowwin.h"
#include "menu/s3menuwin.h"
#include "menu/s3popupmenu.h"
#include "widget/s3windowclasses.h"
#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <core/s3messagedictionary.h>

#include <platform/commctrl.h>
#include <platform/qtmenu.h>
#include <platform/qtwindow.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A bound, shown native window with a window menu "&Datei" and a status line.
struct NativeMenuWindow
{
    // Not deleted by the destructor, because the last frame bound to the model takes it along and
    // a delete here would be a second one.
    MenuModel* model = new MenuModel;
    s3DocWindow* frame = nullptr;
    s3MenuWin* top = nullptr;
    s3Menu* file = nullptr;
    s3StatusLineWin* status = nullptr;

    // The window classes come first since the frame and the status line are native windows. The
    // window menu is set on the frame before its submenu is added, and the status line is placed
    // once the frame has a client area to measure.
    NativeMenuWindow()
    {
        s3RegisterWindowClasses();
        frame = makeBoundFrame(Look::Native, model);
        top = new s3MenuWin(frame);
        frame->setWindowMenu(top);
        top->setChildInfo(record("TOP"), nullptr);
        file = top->addSubMenu(s3String("&Datei"));
        file->setChildInfo(record("Datei"), top);
        status = s3AddStatusLineWin(frame);
        placeStatus();
        status->show();
    }
    // Along the bottom of the client area.
    void placeStatus()
    {
        // Read from the window at the time of the call, so a test that resizes the frame has to
        // call this again. A client area 500 high puts the 22 pixel line at y = 478.
        RECT client;
        GetClientRect(hwnd(), &client);
        status->setGeometry(QRect(0, client.bottom - 22, client.right, 22));
    }
    // The hook goes first because the tests' hooks capture their locals by reference. The status
    // line is deleted while its frame still exists, and the classes are unregistered when no
    // window of theirs is left.
    ~NativeMenuWindow()
    {
        SetMenuLoopHook({});
        delete status;
        delete frame;
        s3UnregisterWindowClasses();
    }
    HWND hwnd() const { return reinterpret_cast<HWND>(frame->winId()); }
    // The event model in the record is what makes a chosen item show up in model->events. The id
    // stays -1 in these tests, which read the real one back from the created action.
    s3ChildInfo record(const char* name, int id = -1) const
    {
        s3ChildInfo info;
        info.m_name = s3String(QString::fromUtf8(name));
        info.m_eventModel = model;
        info.m_itemId = id;
        return info;
    }
    // The texts pass through fromUtf8 because labels and help contain umlauts, as in "Ö&ffnen...".
    s3Action* item(s3Menu* menu, const char* name, const char* text, QStringList shortcuts = {}, const char* help = "")
    {
        return menu->addItem(record(name), s3String(QString::fromUtf8(text)), shortcuts, s3String(QString::fromUtf8(help)));
    }
};

// Gives null for a menu that is not a native one, so a caller needs a menu built on s3MenuWin.
HMENU handleOf(s3Menu* menu)
{
    s3MenuWin* native = s3CastToMenuWin(menu);
    return native ? native->handle() : nullptr;
}

// The position counts from 0 within this one menu, separators included, and is not the entry's
// index in a popup's list. The assertion leaves this helper alone; the calling test goes on after
// a failure.
void clickEntry(HMENU menu, int position)
{
    QWidget* w = MenuWidget(menu);
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, MenuItemRect(menu, position).center());
}

// The key goes to the focused widget, else to the active window, else to the open popup itself, so
// the same helper serves a popup opened without any focus.
void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(target ? target : MenuWidget(OpenPopupMenu()), k, modifiers);
}

} // namespace

TEST(NativeMenus, ANativeItemReachesTheModelByMouseAndByKeys)
{
    NativeMenuWindow w;
    w.item(w.file, "DateiNeu", "&Neu", {"CTRL+N"}, "Legt einen Auftrag an");
    w.item(w.file, "DateiSichern", "&Sichern");
    // The native entry holds the label, a tab, two blanks and the shortcut's text in one string.
    EXPECT_EQ(w.file->itemText(0), s3String("&Neu\t  ") + w.file->actionAt(0)->shortcutText(false));
    EXPECT_EQ(w.top->itemText(0), s3String("&Datei")) << "the bar's titles are entries of the window menu";
    // The mnemonic follows from the & before the D of "&Datei".
    EXPECT_TRUE(w.top->containsMnemonic(s3KeyCombination(Qt::Key_D, int(Qt::AltModifier))));

    struct Case
    {
        const char* how;
        // Opening and answering are two steps because the menu loop runs inside the opening input.
        // Keys or clicks for the menu have to come from the hook, since code after open() runs too
        // late for them.
        std::function<void()> open;
        std::function<void()> inLoop;
        const char* event;
    } cases[] = {
        {"a click on the bar and on the entry", [&] { clickEntry(w.top->handle(), 0); },
         [&] { clickEntry(handleOf(w.file), 1); }, "Menu:DateiSichern"},
        {"Alt+D and the entry's mnemonic", [&] { QTest::keyClick(shownWidget(w.frame), Qt::Key_D, Qt::AltModifier); },
         [] { key(Qt::Key_N); }, "Menu:DateiNeu"},
        {"Alt alone, Down, Down, Return", [&] { QTest::keyClick(shownWidget(w.frame), Qt::Key_Alt); },
         [] {
             // Alt has put the keyboard on the bar. The first Down opens "&Datei" on its first
             // entry, the second moves to DateiSichern and Return chooses it.
             key(Qt::Key_Down);
             key(Qt::Key_Down);
             key(Qt::Key_Return);
         },
         "Menu:DateiSichern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Two of the cases expect Menu:DateiSichern, so an event left from an earlier case would
        // satisfy the wait below.
        w.model->events.clear();
        // Compared with "greater than" afterwards, so it does not matter how often one opening
        // updates the actions.
        const int updates = w.model->updates;
        SetMenuLoopHook([&] {
            c.inLoop();
        });
        c.open();
        // The event may arrive after the loop has ended, hence the wait. On failure the events
        // that did arrive are printed.
        EXPECT_TRUE(waitFor([&] { return w.model->events.contains(QString::fromLatin1(c.event)); }, 3000))
            << w.model->events.join(QLatin1Char(' ')).toStdString();
        EXPECT_GT(w.model->updates, updates) << "opening the bar's menu updates the actions first";
    }
}

TEST(NativeMenus, EnablingAndCheckingShowOnTheNativeEntries)
{
    NativeMenuWindow w;
    s3Action* neu = w.item(w.file, "DateiNeu", "&Neu");
    s3Action* save = w.item(w.file, "DateiSichern", "&Sichern");
    const HMENU file = handleOf(w.file);
    // Both calls go to the window menu although the items sit in its submenu: the id is enough to
    // find them. The same id is the native command, which MF_BYCOMMAND looks up below.
    w.top->setItemDisabled(save->id(), true);
    w.top->setItemChecked(neu->id(), true);
    EXPECT_TRUE(GetMenuState(file, UINT(save->id()), MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, UINT(neu->id()), MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(neu->isCheckable()) << "the native check mark alone shows it";
    // A grey entry chosen sends nothing; the menu stays until Escape.
    w.model->events.clear();
    // The click on the grey entry leaves the loop running, so the hook has to end it: one Escape
    // closes the popup, the other leaves the bar.
    SetMenuLoopHook([&] {
        clickEntry(file, 1);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
    });
    clickEntry(w.top->handle(), 0);
    // Lets a queued menu event arrive before the list is checked; otherwise the list could be
    // empty just because nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.model->events.isEmpty()) << w.model->events.join(QLatin1Char(' ')).toStdString();
    w.top->setItemDisabled(save->id(), false);
    EXPECT_FALSE(GetMenuState(file, UINT(save->id()), MF_BYCOMMAND) & MF_GRAYED);
    // Deleting an item between separators leaves one separator.
    w.file->addItemSeparator();
    s3Action* last = w.item(w.file, "DateiEnde", "&Ende");
    w.file->addItemSeparator();
    w.item(w.file, "Info", "&Info");
    // Before this the menu has six entries: Neu, Sichern, separator, Ende, separator, Info.
    // Without Ende the two separators would touch, so one goes too and four remain, with the
    // separator at 2 and Info at 3.
    w.top->deleteItem(last->id());
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_TRUE(w.file->isSeparatorAt(2));
    EXPECT_FALSE(w.file->isSeparatorAt(3));
}

TEST(NativeMenus, APopupFromAnEntryListGivesTheChosenIndexAndNameAndShowsHelp)
{
    NativeMenuWindow w;
    s3PopupMenu popup(w.frame, s3String("kontext"));
    // "++" opens a submenu, "+-" closes it and "-" is a separator. The list indexes run Mehr 0,
    // Drucken 1, "+-" 2, "-" 3, Gesperrt 4, Kopieren 5, while the shown root menu has Mehr 0,
    // separator 1, Gesperrt 2, Kopieren 3.
    popup.addItem(s3String("Mehr"), s3String("++"), false, false);
    popup.addItem(s3String("Drucken"), s3String("Drucken"), s3String("CTRL+P"), s3String(), s3String("Druckt die Liste"), false);
    popup.addItem(s3String(), s3String("+-"), false, false);
    popup.addItem(s3String(), s3String("-"), false, false);
    popup.addItem(s3String("Gesperrt"), s3String("Gesperrt"), true, false);
    popup.addItem(s3String("&Kopieren"), s3String("Kopieren"), s3String(), s3String(), s3String("Kopiert die Zeile"), false);
    // An entry without text is left out of the shown menu but keeps its index, here 6.
    popup.addItem(s3String(), s3String("Unsichtbar"), false, false);
    struct Case
    {
        const char* how;
        std::function<void()> drive;
        // The index in the entry list, or -1 when the menu closes without a choice.
        int index;
        const char* name;
        const char* help; // status item 0 while the menu was open
    } cases[] = {
        {"mnemonic", [] { key(Qt::Key_K); }, 5, "Kopieren", " Kopiert die Zeile"},
        {"arrows into the submenu and Return",
         [] {
             // Down highlights "Mehr", Right opens its submenu on "Drucken" and Return chooses
             // that entry.
             key(Qt::Key_Down);
             key(Qt::Key_Right);
             key(Qt::Key_Return);
         },
         1, "Drucken", " Druckt die Liste"},
        {"mouse", [] { clickEntry(OpenPopupMenu(), 3); }, 5, "Kopieren", " Kopiert die Zeile"},
        {"Escape", [] { key(Qt::Key_Escape); }, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        s3String shownHelp;
        SetMenuLoopHook([&] {
            c.drive();
            // execWin has not returned when the hook reads this, so the popup is still the active
            // one and the line holds the help of the entry reached last. With Escape nothing was
            // highlighted and shownHelp has to stay empty.
            if (s3PopupMenu::activePopup() == &popup && w.status->isMessageMode())
                shownHelp = w.status->messageText();
        });
        // Starts with a text that no case expects, so the Escape case proves that the name is
        // emptied and not merely left alone.
        s3String name = s3String("unchanged");
        // Returns when the menu has closed, so the hook set above must end it in each case.
        EXPECT_EQ(popup.execWin(QPoint(150, 150), name), c.index);
        EXPECT_EQ(name, s3String(c.name));
        // The expected help starts with a blank because the status line puts one in front of a
        // message.
        EXPECT_EQ(shownHelp, s3String(c.help));
        EXPECT_FALSE(s3PopupMenu::activePopup());
        EXPECT_FALSE(w.status->isMessageMode()) << "closing the menu ends the message";
    }
    // Lists from the server may not balance: they still show and choose.
    s3PopupMenu broken(w.frame, s3String("kaputt"));
    // This close has no open submenu and "Offen" is never closed. The root shows "Offen" alone
    // with "Drin" (index 2) inside it, so Down, Right and Return end on 2.
    broken.addItem(s3String(), s3String("+-"), false, false);
    broken.addItem(s3String("Offen"), s3String("++"), false, false);
    broken.addItem(s3String("Drin"), s3String("Drin"), false, false);
    SetMenuLoopHook([] {
        key(Qt::Key_Down);
        key(Qt::Key_Right);
        key(Qt::Key_Return);
    });
    s3String name;
    EXPECT_EQ(broken.execWin(QPoint(150, 150), name), 2);
    EXPECT_EQ(name, s3String("Drin"));
}

TEST(NativeStatusLine, PartsColoursAndTheMessageShowAsDrawn)
{
    NativeMenuWindow w;
    s3StatusLineWin* line = w.status;
    const HWND bar = reinterpret_cast<HWND>(line->winId());
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 0, 0), 9);
    // Colours for the whole line; item 2 gets its own below, so the two backgrounds can be told
    // apart by pixel.
    line->setColors(QColor(Qt::black), QColor(0, 0, 200));
    line->setText(2, s3String("MEIER"));
    line->setItemColors(2, QColor(Qt::white), QColor(200, 0, 0));
    // A line break is stored as a semicolon, which keeps the text on the single row of the status
    // line.
    line->setText(1, s3String("Zeile 1\nZeile 2"));
    EXPECT_EQ(line->findItem(1)->m_text, s3String("Zeile 1;Zeile 2"));
    QWidget* shown = QWidgetFromWindow(bar);
    ASSERT_TRUE(shown);
    // Takes the part's position in the bar, not an item id, and an offset from that part's top
    // left corner. The widget is grabbed anew on each call, so the pixel shows the state after the
    // latest change.
    auto pixelAt = [&](int part, QPoint offset) {
        RECT r{};
        SendMessageW(bar, SB_GETRECT, WPARAM(part), reinterpret_cast<LPARAM>(&r));
        return shown->grab().toImage().pixelColor(QPoint(r.left, r.top) + offset);
    };
    // SB_GETRECT wants a position while the tests speak of ids. The position in items() serves as
    // the part number, which holds as long as both have the same order; -1 stops the test below.
    int itemTwo = -1;
    for (size_t i = 0; i < line->items().size(); ++i)
        if (line->items()[i].m_id == 2)
            itemTwo = int(i);
    ASSERT_GE(itemTwo, 0);
    EXPECT_EQ(pixelAt(itemTwo, QPoint(3, 3)), QColor(200, 0, 0)) << "the item's own background";
    // This counts on the spot 200 pixels into the line being free of text and of an item with its
    // own background. Wider parts would move the sample onto something else.
    EXPECT_EQ(pixelAt(0, QPoint(200, 4)), QColor(0, 0, 200)) << "the line's background in the free width";
    // The text is drawn: some pixel of the item is its text colour.
    RECT r{};
    SendMessageW(bar, SB_GETRECT, WPARAM(itemTwo), reinterpret_cast<LPARAM>(&r));
    const QImage image = shown->grab().toImage();
    // Looks for one pixel of exactly the text colour, since blended edge pixels do not match, and
    // stops at the first. Where the letters fall depends on the font, so no fixed point is tested.
    bool white = false;
    for (int x = r.left; x < r.right && !white; ++x)
        for (int y = r.top; y < r.bottom && !white; ++y)
            white = image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(white);
    // A message covers the whole width in the window's own background, then
    // the parts come back.
    line->setText(8, s3String("Bereit"));
    EXPECT_TRUE(line->isMessageMode());
    // Message mode merges the nine parts into one; that is how a message gets the whole width.
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 0, 0), 1);
    // Compared with the line's blue because a message does not use the colours of setColors. The
    // offset of 300 lies to the right of the short word.
    EXPECT_NE(pixelAt(0, QPoint(300, 4)), QColor(0, 0, 200));
    // An empty text for id 0 ends the message, while the text given for id 8 is kept as the
    // default that id 9 falls back on below.
    line->setText(0, s3String());
    EXPECT_EQ(SendMessageW(bar, SB_GETPARTS, 0, 0), 9);
    line->setText(9, s3String());
    EXPECT_EQ(line->messageText(), s3String(" Bereit")) << "id 9 without text shows the default message";
    // An item shows collapsed until its first text, then keeps its width.
    s3StatusItem* five = line->findItem(5);
    EXPECT_EQ(five->m_pixelWidth, 0);
    line->setText(5, s3String("X"));
    line->setText(5, s3String());
    EXPECT_GE(five->m_pixelWidth, five->m_minPixelWidth);
    // Without this the check before it would also pass for an item that is still collapsed, as 0
    // >= 0.
    EXPECT_GT(five->m_minPixelWidth, 0);
}

namespace {

// One row describes both a menu item and its tool-bar button; the name ties the two together.
struct Button
{
    const char* name;
    const char* text;
    const char* icon;
    const char* shortcut;
};

// The start of the name picks the menu: "File" goes to "&Datei", the rest to "&Bearbeiten". Order
// and size matter too, since the bars put their separator after the fourth row and count six rows
// by hand.
const Button kButtons[] = {
    {"FileNew", "&Neu", "toolbar:filenew", "CTRL+N"},
    {"FileOpen", "Ö&ffnen...", "toolbar:fileedit", "CTRL+O"},
    {"FileSave", "&Speichern", "toolbar:filesave", "CTRL+S"},
    {"FilePrint", "&Drucken...", "toolbar:print", "CTRL+P"},
    {"EditFind", "S&uchen", "toolbar:search", "CTRL+F"},
    {"EditDelete", "&Löschen", "toolbar:deleteline", "DELETE"},
};

} // namespace

TEST(NativeLook, AWindowShowsItsMenuBarOpenPopupToolBarsAndStatusLine)
{
    // Names a directory for a picture of the window. When it is unset the checks still run, but no
    // message dictionary is loaded and nothing is saved.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty())
        s3LoadMessageDictionary(nullptr);
    NativeMenuWindow w;
    w.frame->setFrameGeometry(QRect(40, 40, 760, 520));
    w.frame->setTitle(s3String("Auftrag"));
    // The frame has just been resized, and the status line does not follow by itself in this
    // fixture.
    w.placeStatus();
    s3Menu* edit = w.top->addSubMenu(s3String("&Bearbeiten"));
    edit->setChildInfo(w.record("Bearbeiten"), w.top);
    s3Menu* extras = w.top->addSubMenu(s3String("E&xtras"));
    extras->setChildInfo(w.record("Extras"), w.top);
    for (const Button& b : kButtons)
        w.item(QByteArray(b.name).startsWith("File") ? w.file : edit, b.name, b.text, {b.shortcut}, "Hilfe zu diesem Befehl");
    w.file->addItemSeparator();
    w.item(w.file, "FileClose", "&Beenden", {"ALT+F4"});
    w.item(extras, "Options", "&Optionen...");
    // Found by name through the window menu although the item is in a submenu. The same id later
    // addresses the tool-bar button.
    const int deleteId = w.top->findAction(s3String("EditDelete"))->id();
    const int saveId = w.top->findAction(s3String("FileSave"))->id();
    // Done before the bars exist, so the checks below show that a new button takes over its item's
    // grey state. The check mark set on FileSave later shows the other way, a change reaching a
    // button that is already there.
    w.top->setItemDisabled(deleteId, true);

    RECT client;
    GetClientRect(w.hwnd(), &client);
    int y = 0;
    QList<s3ToolBarWin*> bars;
    // The last parameter is both input and output: the bar is placed at that height, which then
    // grows by the bar's own, so successive calls stack the bars without overlap.
    auto addBar = [&](s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool small, int x, int& top) {
        auto* bar = new s3ToolBarWin(parent, kind, style, small, false);
        s3String error;
        for (int i = 0; i < 6; ++i) {
            const Button& b = kButtons[i];
            s3Action* action = w.top->findAction(s3String(b.name));
            // An icon-only bar passes an empty button text but still hands over the caption in the
            // argument after it.
            bar->addButton(action, style == Qt::ToolButtonIconOnly ? s3String() : action->buttonText(), action->buttonText(),
                           s3String(), s3String(b.icon), nullptr, error);
            // Index 3 is FilePrint, so the separator divides the file buttons from the edit
            // buttons and makes seven entries of six.
            if (i == 3)
                bar->appendSeparator();
        }
        // Has to come before height() is read below, or the next bar would be placed by a size
        // that does not yet fit the buttons.
        bar->updateSize();
        bar->move(x, top);
        bar->show();
        top += bar->height();
        bars << bar;
        return bar;
    };
    addBar(w.frame, 1, Qt::ToolButtonTextUnderIcon, false, 0, y);
    addBar(w.frame, 2, Qt::ToolButtonTextBesideIcon, true, 0, y);
    addBar(w.frame, 4, Qt::ToolButtonIconOnly, true, 0, y);
    // Bars inside a pane, as a table's tool bars stand.
    auto* pane = new s3Pane(w.frame);
    pane->create();
    // Starts below the three bars of the frame and stops 24 pixels above the bottom, which keeps
    // the 22 pixel status line uncovered.
    pane->setGeometry(QRect(0, y, client.right, client.bottom - y - 24));
    pane->show();
    int inner = 8;
    addBar(pane, 0, Qt::ToolButtonIconOnly, true, 8, inner);
    addBar(pane, 3, Qt::ToolButtonTextBesideIcon, true, 8, inner);
    addBar(pane, 5, Qt::ToolButtonIconOnly, true, 8, inner);

    w.frame->setStatusInfo(s3String("Auftrag 4711 geändert"));
    w.frame->setStatusText(2, s3String("ADM"));
    w.frame->setStatusText(3, s3String("100"));
    w.frame->setStatusText(4, s3String("7"));
    // QColor() is an invalid colour, so a background alone is named for this item.
    w.frame->setStatusItemColors(2, QColor(), QColor(255, 230, 150));

    for (s3ToolBarWin* bar : bars) {
        SCOPED_TRACE(bar->kind());
        EXPECT_EQ(bar->buttonCount(), 7);
        // TB_ISBUTTONENABLED takes a command id, and the button carries the id of its menu item.
        EXPECT_FALSE(SendMessageW(reinterpret_cast<HWND>(bar->controlWidget()->winId()), TB_ISBUTTONENABLED, WPARAM(deleteId), 0))
            << "the grey item's button is grey";
    }
    // A button and its item reach the model as the same menu event.
    s3ToolBarWin* first = bars.front();
    w.model->events.clear();
    QTest::mouseClick(QWidgetFromWindow(reinterpret_cast<HWND>(first->controlWidget()->winId())), Qt::LeftButton, {},
                      first->buttonRect(saveId).center());
    // Compared as a whole list, so a second event from the same click would fail the test.
    EXPECT_EQ(w.model->events, QStringList{QStringLiteral("Menu:FileSave")});
    w.model->events.clear();
    QTest::mouseClick(QWidgetFromWindow(reinterpret_cast<HWND>(first->controlWidget()->winId())), Qt::LeftButton, {},
                      first->buttonRect(deleteId).center());
    EXPECT_TRUE(w.model->events.isEmpty()) << "a grey button sends nothing";
    w.top->setItemChecked(saveId, true);
    EXPECT_TRUE(SendMessageW(reinterpret_cast<HWND>(first->controlWidget()->winId()), TB_ISBUTTONCHECKED, WPARAM(saveId), 0));

    // The popup a field's context menu shows, open over the window.
    s3PopupMenu popup(w.frame, s3String("context"));
    popup.addItem(s3String("Ausschneiden"), s3String("EditCut"), s3String("Strg+X"), s3String(), s3String("Schneidet aus"), false);
    popup.addItem(s3String("Kopieren"), s3String("EditCopy"), s3String("Strg+C"), s3String(), s3String("Kopiert"), false);
    popup.addItem(s3String("Einfügen"), s3String("EditPaste"), s3String("Strg+V"), s3String(), s3String(), true);
    popup.addItem(s3String(), s3String("-"), false, false);
    popup.addItem(s3String("Ausführen"), s3String("++"), false, false);
    popup.addItem(s3String("Bericht"), s3String("Report"), false, false);
    popup.addItem(s3String(), s3String("+-"), false, false);
    popup.addItem(s3String("Nur Lesen"), s3String("ReadOnly"), s3String(), s3String(), s3String(), false, true);
    QImage shot;
    bool shown = false;
    // Runs while execWin is still inside the menu loop. The two Downs put the highlight on
    // "Kopieren", so the picture shows a highlighted entry.
    SetMenuLoopHook([&] {
        shown = MenuWidget(OpenPopupMenu()) && MenuWidget(OpenPopupMenu())->isVisible();
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        if (!dir.isEmpty()) {
            // The condition never holds, so the full time limit passes.
            waitFor([] { return false; }, 300); // let the window manager draw its frame
            QWidget* frameWidget = shownWidget(w.frame);
            const QRect outer = frameWidget->frameGeometry();
            // On xcb the screen itself is grabbed, which brings in the window's outer frame and
            // the popup. Elsewhere the widget is drawn into an image, and the popup, a window of
            // its own, has to be painted on top.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                shot = QGuiApplication::primaryScreen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
            } else {
                shot = frameWidget->grab().toImage();
                QPainter painter(&shot);
                QWidget* menu = MenuWidget(OpenPopupMenu());
                // The difference of the two global origins is the popup's place in the picture: a
                // popup at (500, 300) over a widget at (40, 60) is painted at (460, 240).
                painter.drawPixmap(menu->mapToGlobal(QPoint()) - frameWidget->mapToGlobal(QPoint()), menu->grab());
            }
        }
        // Without this the loop would not end and execWin would not return; it is also why -1 is
        // expected.
        key(Qt::Key_Escape);
    });
    s3String chosen;
    EXPECT_EQ(popup.execWin(w.frame->qWidget()->mapToGlobal(QPoint(420, 230)), chosen), -1);
    // The hook refers to shot and shown, which are destroyed before w and its destructor's own
    // reset.
    SetMenuLoopHook({});
    EXPECT_TRUE(shown);
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/menus.native.png")));
        s3UnloadMessageDictionary();
    }
    // The three bars made inside the pane go with it, so the first three of the list, those on the
    // frame, are what is left to delete.
    delete pane;
    qDeleteAll(bars.mid(0, 3));
}

namespace {

// A shown window of either look with the menu "&Datei" (one entry with help)
// and user, client and session in the status line.
struct StatusMenuWindow
{
    Look look;
    MenuModel* model = new MenuModel;
    s3DocWindow* frame = nullptr;
    s3Menu* top = nullptr;
    s3Menu* file = nullptr;
    // One of line and lineWin is set, depending on the look; message() tells the looks apart by
    // lineWin being null.
    s3StatusLine* line = nullptr;
    s3StatusLineWin* lineWin = nullptr;

    explicit StatusMenuWindow(Look l) : look(l)
    {
        if (look == Look::Native)
            s3RegisterWindowClasses();
        frame = makeBoundFrame(look, model);
        top = look == Look::Native ? new s3MenuWin(frame) : new s3Menu(frame);
        frame->setWindowMenu(top);
        top->setChildInfo(record("TOP"), nullptr);
        file = top->addSubMenu(s3String("&Datei"));
        file->setChildInfo(record("Datei"), top);
        file->addItem(record("DateiNeu"), s3String("&Neu"), {}, s3String("Legt einen Auftrag an"));
        if (look == Look::Native) {
            lineWin = s3AddStatusLineWin(frame);
            RECT client;
            GetClientRect(reinterpret_cast<HWND>(frame->winId()), &client);
            lineWin->setGeometry(QRect(0, client.bottom - 22, client.right, 22));
            lineWin->show();
        } else {
            line = s3AddStatusLine(frame);
        }
        // The texts go through the frame, so this part is the same for both looks, but the status
        // line must have been added before.
        frame->setStatusText(2, s3String("MEIER"));
        frame->setStatusText(3, s3String("Mandant 1"));
        frame->setStatusText(4, s3String("Sitzung 7"));
    }
    ~StatusMenuWindow()
    {
        SetMenuLoopHook({});
        delete frame;
        if (look == Look::Native)
            s3UnregisterWindowClasses();
    }
    s3ChildInfo record(const char* name) const
    {
        s3ChildInfo info;
        info.m_name = s3String(QString::fromUtf8(name));
        info.m_eventModel = model;
        return info;
    }
    // The message over the items (a blank one too), empty while user, client
    // and session show.
    QString message() const
    {
        // Both looks are brought to one answer. The native line knows its message mode; for the Qt
        // line, user and session being hidden is the sign that a message covers them.
        if (lineWin)
            return lineWin->isMessageMode() ? QString(lineWin->messageText()) : QString();
        return line->findItem(2)->isVisible() && line->findItem(4)->isVisible() ? QString() : line->currentMessage();
    }
};

class MenuStatusLine : public ::testing::TestWithParam<Look>
{
};

} // namespace

TEST_P(MenuStatusLine, AnOpenMenuLeavesUserClientAndSessionAndOnlyAnEntrysHelpCoversThem)
{
    StatusMenuWindow w(GetParam());
    ASSERT_TRUE(w.message().isEmpty());
    // The marker shows whether the menu was looked at at all. An empty start value would equal the
    // expected result and pass even if the hook never ran.
    QString onOpening = QStringLiteral("not opened"), onHelpEntry, afterClosing;
    if (GetParam() == Look::Native) {
        // The menu loop runs inside the click; the hook looks while it is open.
        SetMenuLoopHook([&] {
            // Read before any key, while just the title "&Datei" has been chosen and no entry is
            // highlighted.
            onOpening = w.message();
            key(Qt::Key_Down);
            onHelpEntry = w.message();
            key(Qt::Key_Escape);
            key(Qt::Key_Escape);
        });
        clickEntry(handleOf(w.top), 0);
        // Waits for both: the hook has run and the popup has gone. Either alone could hold too
        // early.
        ASSERT_TRUE(waitFor([&] { return onOpening != QStringLiteral("not opened") && !OpenPopupMenu(); }));
    } else {
        QMenuBar* bar = w.frame->menuBar();
        // Before the bar is laid out the title has no width, and a click at the centre of its
        // rectangle would miss it.
        ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->actionGeometry(w.file->menuAction()).width() > 0; }));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.file->menuAction()).center());
        ASSERT_TRUE(waitFor([&] { return w.file->isVisible(); }));
        // The click returns with the Qt menu still open, so this look is read and driven from
        // outside, without a hook.
        onOpening = w.message();
        QTest::keyClick(w.file, Qt::Key_Down);
        onHelpEntry = w.message();
        QTest::keyClick(w.file, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([&] { return !w.file->isVisible(); }));
    }
    afterClosing = w.message();
    EXPECT_EQ(onOpening, QString()) << "the open menu's title has no help: the fields stay";
    // Trimmed because the native line puts a blank in front of the message.
    EXPECT_EQ(onHelpEntry.trimmed(), QString("Legt einen Auftrag an"));
    EXPECT_EQ(afterClosing, QString());
}

// Runs the test once for each look, with lookTestName supplying the name of each run.
INSTANTIATE_TEST_SUITE_P(Looks, MenuStatusLine, ::testing::Values(Look::Native, Look::Qt), lookTestName);
