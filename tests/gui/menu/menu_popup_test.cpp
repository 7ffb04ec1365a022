// Popup menus from entry lists: the index and action name of the entry chosen
// by keys or by mouse in the shown menu, submenus and separators from the
// markers, the mnemonic rule, entries without text, lists that do not
// balance (they come from the server), and the context menu's completion from
// the window menu.
#include "menu_support.h"

#include "menu/s3popupmenu.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

struct Entry
{
    const char* text;
    const char* action;
    // The default lets a list leave this out, so just the disabled entries have to name it.
    bool disabled = false;
};

// Adds the entries in the order of the list, which fixes the indexes that the tests expect.
void fill(s3PopupMenu& popup, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries)
        popup.addItem(s3String(QString::fromUtf8(e.text)), s3String(QString::fromUtf8(e.action)), e.disabled, false);
}

// Runs the popup; `drive` gets the shown root menu and answers it with input.
struct Shown
{
    // A value apart from both an entry's index and the -1 of a menu closed without a choice.
    int index = -2;
    s3String name;
    QStringList rootTexts;
};

// exec returns when the menu has closed, so drive has to choose an entry or press Escape.
Shown run(s3PopupMenu& popup, const std::function<void(QMenu*)>& drive)
{
    Shown shown;
    s3PopupMenu::setShowHook([&](QMenu* root) {
        // Collected before drive runs, while the menu is sure to be open. Submenu entries are not
        // included, just their title.
        for (QAction* a : root->actions())
            shown.rootTexts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        drive(root);
    });
    shown.index = popup.exec(QPoint(200, 200), shown.name);
    // The hook refers to shown and drive, which end with this call.
    s3PopupMenu::setShowHook({});
    return shown;
}

// The position is that of the shown root menu, not of the entry list. The wait lets the submenu
// open before a caller sends it keys or asks for the place of its entries.
QMenu* openSubmenu(QMenu* root, int entry)
{
    QAction* title = root->actions().at(entry);
    QTest::mouseClick(root, Qt::LeftButton, {}, root->actionGeometry(title).center());
    waitFor([title] { return title->menu()->isVisible(); });
    return title->menu();
}

class PopupMenu : public ::testing::Test
{
protected:
    s3PopupMenu popup{nullptr, s3String("test")};
};

TEST_F(PopupMenu, AnEntryChosenByKeysOrMouseGivesItsIndexAndActionName)
{
    // Indexes: Sub 0, In Sub 1, the closing marker 2, Last 3. The root shows just Sub and Last, so
    // "Last" is its second entry but gives 3. The same popup runs once per case, so showing it
    // must not change it.
    fill(popup, {{"Sub", "++"}, {"In Sub", "InSub"}, {"+-", "+-"}, {"Last", "Last"}});
    struct Case
    {
        const char* how;
        std::function<void(QMenu*)> drive;
        int index;
        const char* name;
    } cases[] = {
        {"mnemonic of a root entry", [](QMenu* root) { QTest::keyClick(root, Qt::Key_L); }, 3, "Last"},
        {"arrows and Return",
         [](QMenu* root) {
             // The first Down highlights "Sub" and the second "Last"; the submenu stays closed and
             // its entry is not passed through.
             QTest::keyClick(root, Qt::Key_Down);
             QTest::keyClick(root, Qt::Key_Down);
             QTest::keyClick(root, Qt::Key_Return);
         },
         3, "Last"},
        {"mouse into the submenu",
         [](QMenu* root) {
             QMenu* sub = openSubmenu(root, 0);
             QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(sub->actions().at(0)).center());
         },
         1, "InSub"},
        {"Escape", [](QMenu* root) { QTest::keyClick(root, Qt::Key_Escape); }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const Shown shown = run(popup, c.drive);
        EXPECT_EQ(shown.index, c.index);
        EXPECT_EQ(shown.name, s3String(c.name));
        EXPECT_EQ(shown.rootTexts, QStringList({"&Sub", "&Last"}));
    }
}

TEST_F(PopupMenu, EnabledEntriesGetAMnemonicDisabledOnesLoseItAndEmptyTextsAreLeftOut)
{
    // Six entries give five shown ones, as index 3 has no text. "Neu" and "Ende" get an & before
    // their first letter, "&Speichern" keeps its own and the disabled "Lö&schen" loses it.
    fill(popup, {{"Neu", "New"},
                 {"&Speichern", "Save"},
                 {"-", "-"},
                 {"", "NoText"},
                 {"Lö&schen", "Delete", true},
                 {"Ende", "End"}});
    const Shown shown = run(popup, [](QMenu* root) {
        QTest::keyClick(root, Qt::Key_E); // "Ende" got its mnemonic on its first letter
    });
    EXPECT_EQ(shown.rootTexts, QStringList({"&Neu", "&Speichern", "-", "Löschen", "&Ende"}));
    EXPECT_EQ(shown.index, 5) << "indexes count every entry of the list, markers and hidden ones too";
    EXPECT_EQ(shown.name, s3String("End"));
}

TEST_F(PopupMenu, ListsThatDoNotBalanceStillShowAndAnEmptyListClosesWithoutChoice)
{
    // A close without open submenu is passed over; a submenu left open ends with the list.
    fill(popup, {{"x", "+-"}, {"Eins", "One"}, {"Offen", "++"}, {"Zwei", "Two"}});
    const Shown shown = run(popup, [](QMenu* root) {
        QMenu* sub = openSubmenu(root, 1);
        QTest::keyClick(sub, Qt::Key_Z);
    });
    EXPECT_EQ(shown.rootTexts, QStringList({"&Eins", "&Offen"}));
    EXPECT_EQ(shown.index, 3);
    EXPECT_EQ(shown.name, s3String("Two"));

    s3PopupMenu empty(nullptr, s3String("empty"));
    // An empty list is still shown and has to be closed like any other.
    const Shown none = run(empty, [](QMenu* root) { QTest::keyClick(root, Qt::Key_Escape); });
    EXPECT_EQ(none.index, -1);
    EXPECT_EQ(none.name, s3String());
    EXPECT_EQ(empty.helpText(0), s3String());
    EXPECT_EQ(popup.helpText(0), s3String());
    // An index beyond the list gives an empty text, the same as an entry without help.
    EXPECT_EQ(popup.helpText(99), s3String());
}

TEST(ContextMenu, EntriesTakeShortcutAndHelpOfTheWindowMenusActionOfTheirName)
{
    FormWidgets form; // the fields' records outlive the window
    MenuWindow w;
    s3IWidget* field = form.field(Look::Qt, w.frame, "Feld", QRect(10, 10, 120, 24));
    // Two shortcuts, so that the check below can show which of them the entry takes.
    w.item(w.file, "EditCopy", "&Kopieren", {"CTRL+C", "CTRL+INSERT"}, "Kopiert die Auswahl");
    s3ContextMenu menu(field, s3String("context"));
    ASSERT_EQ(menu.windowMenu(), w.top);
    menu.addItem(s3String("Kopieren"), s3String("EditCopy"), false, false);
    menu.addItem(s3String("Unbekannt"), s3String("Nothing"), false, false);
    // Brings its own shortcut but no help, which shows that the two are filled in separately.
    menu.addItem(s3String("Eigen"), s3String("EditCopy"), s3String("F3"), s3String(), s3String(), false, false);

    const QVector<s3PopupMenuItem> items = menu.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].shortcutText, s3String("CTRL+C")) << "the first shortcut, in fixed names";
    EXPECT_EQ(items[0].helpText, s3String("Kopiert die Auswahl"));
    EXPECT_EQ(items[0].text, s3String("Kopieren")) << "the text never comes from the action";
    EXPECT_EQ(items[1].shortcutText, s3String());
    EXPECT_EQ(items[1].helpText, s3String());
    EXPECT_EQ(items[2].shortcutText, s3String("F3")) << "a given shortcut is never replaced";
    EXPECT_EQ(items[2].helpText, s3String("Kopiert die Auswahl"));

    // The shortcut shows beside the entry, and choosing it tells the window nothing.
    const Shown shown = run(menu, [](QMenu* root) { QTest::keyClick(root, Qt::Key_K); });
    ASSERT_FALSE(shown.rootTexts.isEmpty());
    // Just the start is compared: label, tab and two blanks. How the shortcut after them is
    // spelled is left open.
    EXPECT_TRUE(shown.rootTexts[0].startsWith(QStringLiteral("&Kopieren\t  ")));
    EXPECT_EQ(shown.index, 0);
    EXPECT_EQ(shown.name, s3String("EditCopy"));
    EXPECT_TRUE(w.model->events.isEmpty()) << "the caller acts on the name";
}

} // namespace
