// What a clerk sees of a Qt-look window's menus: the menu bar, an open popup
// menu, a tool bar of each kind (frame bars and bars inside a pane) and the
// status line, all in place at once. With WINVYX_SCREENSHOTS set the screen
// around the window is saved there.
#include "menu_support.h"

#include "menu/s3popupmenu.h"
#include "widget/s3pane.h"
#include "widget/statusline/s3statusline.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbaricon.h"

#include <core/s3messagedictionary.h>

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Fills one window from a single table of six commands and checks what is visible. The table feeds
// the menu entries first and then each of the six tool bars, and the shared name ties a button to
// its menu action, so disabling the action shows on the button. The context popup is inspected
// from a show hook while its exec call is still running, and the hook closes it again. Saving a
// picture is an extra on the same path and depends only on the environment variable. The second
// test builds a narrow window of its own and compares the overflow button's icon with the tool
// bars' arrow.
struct Button
{
    // Key of the command's record in menu and tool bars alike; the prefix "File" also decides
    // which menu takes the entry.
    const char* name;
    const char* text;
    const char* icon;
    const char* shortcut;
};

const Button kButtons[] = {
    {"FileNew", "&Neu", "toolbar:filenew", "CTRL+N"},
    {"FileOpen", "Ö&ffnen...", "toolbar:fileedit", "CTRL+O"},
    {"FileSave", "&Speichern", "toolbar:filesave", "CTRL+S"},
    {"FilePrint", "&Drucken...", "toolbar:print", "CTRL+P"},
    {"EditFind", "S&uchen", "toolbar:search", "CTRL+F"},
    {"EditDelete", "&Löschen", "toolbar:deleteline", "DELETE"},
};

TEST(MenuLook, AWindowShowsItsMenuBarOpenPopupToolBarsAndStatusLine)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    // Loaded only for a picture; the unload at the end stands under the same condition, so the two
    // stay paired.
    if (!dir.isEmpty())
        s3LoadMessageDictionary(nullptr);
    MenuWindow w;
    w.frame->setFrameGeometry(QRect(40, 40, 760, 520));
    w.frame->setTitle(s3String("Auftrag"));
    s3Menu* edit = w.top->addSubMenu(s3String("&Bearbeiten"));
    edit->setChildInfo(w.record("Bearbeiten"), w.top);
    s3Menu* extras = w.top->addSubMenu(s3String("E&xtras"));
    extras->setChildInfo(w.record("Extras"), w.top);
    // Names are sorted by prefix: the four "File" commands go to the first menu, EditFind and
    // EditDelete to the second.
    for (const Button& b : kButtons)
        w.item(QByteArray(b.name).startsWith("File") ? w.file : edit, b.name, b.text, {b.shortcut},
               "Hilfe zu diesem Befehl");
    w.file->addItemSeparator();
    w.item(w.file, "FileClose", "&Beenden", {"ALT+F4"});
    w.item(extras, "Options", "&Optionen...");
    // The action sits in a submenu, but the window menu finds it by name and disables it by id.
    // The button made for the same name is checked for this further down.
    w.top->setItemDisabled(w.top->findAction(s3String("EditDelete"))->id(), true);

    // Gives a bar one button for each table entry, with a separator after index 3, which parts the
    // four file commands from the two edit commands. The flag is handed on negated, and the
    // icon-only bars pass false.
    auto addButtons = [&](s3ToolBar* bar, bool withText) {
        s3String error;
        for (int i = 0; i < 6; ++i) {
            const Button& b = kButtons[i];
            s3AddToolBarButton(bar, w.record(b.name), s3String(), !withText, s3String(), s3String(b.icon), s3String(),
                               nullptr, error);
            if (i == 3)
                bar->appendSeparator();
        }
    };
    s3ToolBar* bar1 = s3AddFrameToolBar(w.frame, 1, Qt::ToolButtonTextUnderIcon, false, true);
    addButtons(bar1, true);
    s3String logoError;
    // The logo is not an s3ToolButton: the count below still expects six of them on this bar.
    bar1->addLogo(logoError);
    s3ToolBar* bar2 = s3AddFrameToolBar(w.frame, 2, Qt::ToolButtonTextBesideIcon, true, false);
    addButtons(bar2, true);
    s3ToolBar* bar4 = s3AddFrameToolBar(w.frame, 4, Qt::ToolButtonIconOnly, true, false);
    addButtons(bar4, false);

    // Bars inside a pane, as a table's tool bars stand.
    auto* pane = new s3Pane(w.frame);
    auto* column = new QVBoxLayout(pane->qWidget());
    column->setContentsMargins(8, 8, 8, 8);
    s3ToolBar* bar0 = new s3ToolBar(pane, 0, Qt::ToolButtonIconOnly, true, false);
    addButtons(bar0, false);
    s3ToolBar* bar3 = new s3ToolBar(pane, 3, Qt::ToolButtonTextBesideIcon, true, true);
    addButtons(bar3, true);
    s3ToolBar* bar5 = new s3ToolBar(pane, 5, Qt::ToolButtonIconOnly, true, false);
    addButtons(bar5, false);
    column->addWidget(bar0);
    column->addWidget(bar3);
    column->addWidget(bar5);
    // The stretch takes the spare height, so the three bars stay together at the top of the pane.
    column->addStretch(1);
    for (s3ToolBar* bar : {bar0, bar3, bar5})
        bar->show();
    pane->show();
    w.frame->setCentralWidget(pane->qWidget());

    s3StatusLine* line = s3AddStatusLine(w.frame);
    w.frame->setStatusInfo(s3String("Auftrag 4711 geändert"));
    w.frame->setStatusText(2, s3String("ADM"));
    w.frame->setStatusText(3, s3String("100"));
    w.frame->setStatusText(4, s3String("7"));
    w.frame->setStatusItemColors(2, QColor(), QColor(255, 230, 150));

    // Positions are settled only once the window is really shown, so the geometry checks below
    // must come after this wait.
    ASSERT_TRUE(waitFor([&] { return line->isVisible() && bar5->isVisible(); }));
    for (s3ToolBar* bar : {bar1, bar2, bar4, bar0, bar3, bar5}) {
        SCOPED_TRACE(bar->kind());
        EXPECT_EQ(bar->findChildren<s3ToolButton*>().size(), 6);
        EXPECT_TRUE(bar->isVisible());
    }
    // The button is looked up with the menu action's id, which shows that the disabled state has
    // reached the tool bar.
    EXPECT_FALSE(bar1->findButton(w.top->findAction(s3String("EditDelete"))->id())->isEnabled());
    // QRect::bottom() is top plus height minus one. A bar covering rows 0 to 29 has bottom 29, so
    // a neighbour starting at row 30 passes, while two bars on one row fail.
    EXPECT_LT(bar1->geometry().bottom(), bar2->geometry().top()) << "each frame bar on a row of its own";
    EXPECT_LT(bar2->geometry().bottom(), bar4->geometry().top());

    // The popup a field's context menu shows, open over the window.
    s3PopupMenu popup(nullptr, s3String("context"));
    popup.addItem(s3String("Ausschneiden"), s3String("EditCut"), s3String("CTRL+X"), s3String(), s3String(), false);
    popup.addItem(s3String("Kopieren"), s3String("EditCopy"), s3String("CTRL+C"), s3String(), s3String(), false);
    popup.addItem(s3String("Einfügen"), s3String("EditPaste"), s3String("CTRL+V"), s3String(), s3String(), true);
    popup.addItem(s3String(), s3String("-"), false, false);
    popup.addItem(s3String("Ausführen"), s3String("++"), false, false);
    popup.addItem(s3String("Bericht"), s3String("Report"), false, false);
    popup.addItem(s3String(), s3String("+-"), false, false);
    popup.addItem(s3String("Nur Lesen"), s3String("ReadOnly"), s3String(), s3String(), s3String(), false, true);
    QImage shot;
    bool popupShown = false;
    // The hook runs inside exec, the one time the popup is open, so visibility and picture must
    // both be taken here. What it finds goes out through the captured locals.
    s3PopupMenu::setShowHook([&](QMenu* root) {
        popupShown = waitFor([root] { return root->isVisible(); });
        if (!dir.isEmpty()) {
            waitFor([] { return false; }, 300); // let the window manager draw its frame
            QWidget* shown = shownWidget(w.frame);
            const QRect outer = shown->frameGeometry();
            // On X11 the screen itself is grabbed, which brings in the window manager's frame and
            // the popup lying on top.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                shot = QGuiApplication::primaryScreen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
            } else {
                // A widget's own grab leaves out the popup, which is a separate window, so the
                // popup is painted in afterwards at its offset from the window. With the popup's
                // corner at (460, 270) and the window's at (40, 40) on the screen, it lands at
                // (420, 230).
                shot = shown->grab().toImage();
                QPainter painter(&shot);
                painter.drawPixmap(root->mapToGlobal(QPoint()) - shown->mapToGlobal(QPoint()), root->grab());
            }
        }
        // Without this nothing would end the popup, and exec would go on waiting for a choice.
        root->close();
    });
    s3String chosen;
    // The hook closes the popup without choosing an entry, and exec reports that as -1.
    EXPECT_EQ(popup.exec(w.frame->qWidget()->mapToGlobal(QPoint(420, 230)), chosen), -1);
    // The hook holds references to locals of this test and is set for the whole class, so it must
    // be gone before they are.
    s3PopupMenu::setShowHook({});
    EXPECT_TRUE(popupShown);
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/menus.qt.png")));
        s3UnloadMessageDictionary();
    }
}

} // namespace

// The Qt look's menu bar shows the tool bars' arrow on its button for titles
// that do not fit once the bar overflows (the native look's bar is the window
// manager's menu strip).
TEST(MenuLook, AnOverflowingMenuBarShowsTheToolBarsArrowOnItsExtensionButton)
{
    MenuWindow w(Look::Qt);
    for (const char* title : {"&Bearbeiten", "&Ansicht", "E&xtras", "&Fenster", "&Hilfe", "&Stammdaten"})
        w.top->addSubMenu(s3String(title));
    // Six further titles cannot fit into a width of 160, which forces the bar to overflow.
    w.frame->setFrameGeometry(QRect(40, 40, 160, 200));
    w.frame->show();
    // This is the object name Qt itself gives the extension button; under another name the search
    // returns null and the test stops at the next line.
    QToolButton* button = w.frame->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitFor([&] { return button->isVisible(); }));
    const QImage arrow = s3ToolBarExtensionPixmap(button->layoutDirection(), QColor()).toImage();
    // Two null images compare equal, so a missing arrow could otherwise pass the comparison below.
    ASSERT_FALSE(arrow.isNull());
    // QImage treats images of different formats as different even when the pixels look alike. The
    // icon is therefore fetched at the arrow's size and converted to its format first.
    EXPECT_EQ(button->icon().pixmap(arrow.size()).toImage().convertToFormat(arrow.format()), arrow);
}
