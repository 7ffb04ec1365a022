// The window menu and its actions: ids per window, the id map that owns the
// actions, lookups by name and record, items chosen by mouse, keys and
// shortcuts reaching the model as Menu events, check marks, texts, mnemonics,
// help texts, and what a bad id or shortcut text from outside leaves behind.
#include "menu_support.h"

#include <core/s3exception.h>
#include <core/s3messagedictionary.h>

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Drives the window menu from outside and watches what arrives in the model. Each test builds a
// fresh MenuWindow, whose ids start at 101, so expected ids depend on the order in which items are
// added. An added item enters both the id map reached through the top menu and the model's
// registry by name, and deleting it must clear both. Clicks, mnemonics and shortcuts end as
// entries in the model's event list, which the tests wait on or compare in order.
TEST(MenuModel, ItemIdsCountPerWindowFromTheTopLevelMenuAndAreNeverReused)
{
    MenuWindow w;
    s3Menu* edit = w.top->addSubMenu(s3String("&Bearbeiten"));
    // Binds the submenu to its parent. This has to come before the first item, since an unbound
    // menu throws when one is added.
    edit->setChildInfo(w.record("Bearbeiten"), w.top);

    EXPECT_EQ(w.item(w.file, "FileOpen", "&Öffnen")->id(), 101);
    EXPECT_EQ(w.item(edit, "EditCopy", "&Kopieren")->id(), 102) << "submenus take ids from the window menu";
    w.file->deleteItem(101);
    EXPECT_EQ(w.top->findAction(101), nullptr);
    EXPECT_EQ(w.item(w.file, "FileSave", "&Speichern")->id(), 103) << "a deleted id is not given again";
    // The explicit id does not move the counter: after 101, 102 and 103 comes 500, and the next
    // counted id is 104, not 501.
    EXPECT_EQ(w.item(w.file, "Own", "Eigen", {}, "", 500)->id(), 500) << "a caller's own id stays";
    EXPECT_EQ(w.item(w.file, "Next", "Weiter")->id(), 104);
}

TEST(MenuModel, AnIdGivenTwiceLeavesOnlyTheLaterItemAndNoStrayAction)
{
    MenuWindow w;
    // A QPointer turns null when its object is destroyed, so the deletion can be checked; a plain
    // pointer would be left dangling.
    QPointer<s3Action> first = w.item(w.file, "First", "Erster", {}, "", 300);
    s3Action* second = w.item(w.file, "Second", "Zweiter", {}, "", 300);

    EXPECT_EQ(w.top->findAction(300), second);
    EXPECT_TRUE(first.isNull()) << "the earlier action is gone, not left unowned";
    ASSERT_EQ(w.file->itemCount(), 1);
    EXPECT_EQ(w.file->actionAt(0), second);
    s3ChildInfo* found = nullptr;
    EXPECT_FALSE(w.model->findChild(s3ChildNameKey{s3String("First"), false}, found)) << "nor registered";
    EXPECT_TRUE(w.model->findChild(s3ChildNameKey{s3String("Second"), false}, found));
}

TEST(MenuModel, ActionsAreFoundByNameRecordAndIdInIdOrder)
{
    MenuWindow w;
    s3Action* low = w.item(w.file, "Twin", "Eins");
    s3Action* high = w.item(w.file, "Twin", "Zwei");
    s3ChildInfo tableRecord = w.record("Row");
    // Only this flag sets the record apart from the plain one of the same name, and the lookups by
    // record below must return a different action for each.
    tableRecord.m_nameIsTableItem = true; // the same name as a table's item
    s3Action* plainRow = w.item(w.file, "Row", "Zeile");
    s3Action* tableRow = w.file->addItem(tableRecord, s3String("Tabellenzeile"), {}, s3String());

    // The two twins were added first and have ids 101 and 102, so the search by name returns 101.
    EXPECT_EQ(w.file->findAction(s3String("Twin")), low) << "asked of a submenu, the lower id wins";
    EXPECT_NE(low, high);
    EXPECT_EQ(w.top->findAction(s3String("twin")), nullptr) << "names compare with their case";
    EXPECT_EQ(w.top->findAction(w.record("Row")), plainRow);
    EXPECT_EQ(w.top->findAction(tableRecord), tableRow);
    EXPECT_EQ(w.top->findAction(999), nullptr);

    // Unknown names and ids do nothing.
    w.top->setItemText(s3String("Unknown"), s3String("x"));
    w.top->setItemDisabled(999, true);
    w.top->setItemChecked(999, true);
    w.top->deleteItem(999);
    // Two twins and two rows: the calls with unknown names and ids have neither added nor removed
    // an entry.
    EXPECT_EQ(w.top->actionsById().size(), 4);
}

TEST(MenuModel, ChosenItemsAndShortcutsReachTheModelAsMenuEvents)
{
    FormWidgets form; // the fields' records outlive the window
    MenuWindow w;
    s3IWidget* field = form.field(Look::Qt, w.frame, "Feld", QRect(10, 10, 120, 24));
    s3Action* save = w.item(w.file, "FileSave", "&Speichern", {"CTRL+S"}, "Speichert die Maske");
    // Two shortcuts on one item; the second, F9, is the one pressed below.
    s3Action* hidden = w.item(w.file, "Hidden", "", {"CTRL+H", "F9"});
    s3Action* refused = w.item(w.file, "Refused", "Gesperrt", {"CTRL+R"});
    w.item(w.file, "Bad", "Kaputt", {"CTRL+NOSUCHKEY", "CTRL+"});
    // The item stays enabled until the model is asked to update, which happens when the menu first
    // opens. The later CTRL+R therefore meets a disabled item.
    w.model->onUpdate = [&] { refused->setActionDisabled(true); };
    field->setFocus(Qt::OtherFocusReason);
    // The shortcuts below are typed into this field, so it must really hold the focus before the
    // test goes on.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == inputWidget(field); }));

    // By the mouse: the bar's menu updates the actions before it opens.
    ASSERT_TRUE(w.openFromMenuBar(w.file));
    EXPECT_EQ(w.model->updates, 1);
    QTest::mouseClick(w.file, Qt::LeftButton, {}, w.file->actionGeometry(save).center());
    ASSERT_TRUE(waitFor([&] { return !w.model->events.isEmpty(); }));

    // By keys inside the open menu.
    ASSERT_TRUE(w.openFromMenuBar(w.file));
    QTest::keyClick(w.file, Qt::Key_S); // the mnemonic
    ASSERT_TRUE(waitFor([&] { return w.model->events.size() == 2; }));

    // By shortcuts typed into a field: an item without text is reached too; a
    // disabled item uses its key and sends nothing.
    QTest::keyClick(inputWidget(field), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(inputWidget(field), Qt::Key_F9);
    QTest::keyClick(inputWidget(field), Qt::Key_R, Qt::ControlModifier);
    // In order: the mouse click, the mnemonic S, CTRL+S, and F9 for the item without text. CTRL+R
    // adds nothing.
    EXPECT_EQ(w.model->events, QStringList({"Menu:FileSave", "Menu:FileSave", "Menu:FileSave", "Menu:Hidden"}));
    EXPECT_EQ(hidden->associatedWidgets().size(), 0) << "an item without text shows in no menu";

    // Texts that name no key bind nothing: no unknown key runs the item.
    EXPECT_FALSE(w.top->translateShortcut(s3KeyCombination(s3KeyCombination::EmptyKey, s3KeyCombination::ControlBit)));
    EXPECT_FALSE(w.top->translateShortcut(s3KeyCombination::fromText(s3String("CTRL+Q"))));
    EXPECT_TRUE(w.top->findAction(s3String("Bad"))->shortcuts().isEmpty());

    // The shortcut travels with the event's record.
    s3ChildInfo seen;
    // Copies the record out of the event, so that it can be checked after the key click has
    // returned.
    w.model->onEvent = [&](s3Event& event) { seen = event.actionChildInfo(); };
    QTest::keyClick(inputWidget(field), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(seen.m_s3Item.m_flags & 4, 4u) << "flag 4: reached through a shortcut";
    EXPECT_EQ(seen.m_itemId, save->id());
}

TEST(MenuModel, AMenuWithoutFrameRunsNoShortcutAndAnUnboundMenuTakesNoItem)
{
    // The cast picks the constructor that takes a frame, here with no frame behind it.
    s3Menu loose(static_cast<s3DocWindow*>(nullptr));
    EXPECT_FALSE(loose.translateShortcut(s3KeyCombination::fromText(s3String("F1"))));
    MenuWindow w;
    // No setChildInfo follows, which is what leaves this menu unbound.
    s3Menu* unbound = w.top->addSubMenu(s3String("Lose"));
    EXPECT_THROW(unbound->addItem(w.record("X"), s3String("x"), {}, s3String()), s3Exception);
}

TEST(MenuModel, ACheckedItemStaysCheckedWhenChosenAgain)
{
    MenuWindow w;
    s3Action* option = w.item(w.file, "Option", "&Option");
    w.top->setItemChecked(option->id(), true);
    ASSERT_TRUE(w.openFromMenuBar(w.file));
    // A checkable QAction flips its own mark when triggered, so an already checked option would
    // lose it here unless the menu restores it.
    QTest::mouseClick(w.file, Qt::LeftButton, {}, w.file->actionGeometry(option).center());
    ASSERT_TRUE(waitFor([&] { return !w.model->events.isEmpty(); }));
    EXPECT_TRUE(option->isChecked());
    w.top->setItemChecked(option->id(), false);
    EXPECT_FALSE(option->isChecked()) << "the model sets the marks";
}

TEST(MenuModel, EntryTextsMnemonicsAndHelpTexts)
{
    MenuWindow w;
    s3Action* print = w.item(w.file, "Print", "&Drucken...", {"CTRL+P"}, "Druckt die Maske");
    w.file->addItemSeparator();
    w.item(w.file, "Save", "Spei&chern (&S)");
    w.item(w.file, "Plain", "Ohne");
    // The entries now are: 0 Print, 1 separator, 2 Save, 3 Plain, 4 the submenu. The index checks
    // below rely on this order.
    s3Menu* sub = w.file->addSubMenu(s3String("&Extras"));
    sub->setChildInfo(w.record("Extras"), w.file);

    EXPECT_EQ(w.file->itemText(0), s3String("&Drucken...")) << "the shortcut after the tab is cut off";
    // The full action text is the label, a tab, two spaces and the shortcut's name; itemText
    // returns only the part before the tab.
    EXPECT_EQ(print->text(), QString("&Drucken...\t  ") + print->shortcutText(false));
    EXPECT_EQ(w.file->itemText(1), s3String()) << "a separator";
    EXPECT_EQ(w.file->itemText(-1), s3String()) << "the last entry, a submenu";
    EXPECT_EQ(w.file->itemText(9), s3String());
    EXPECT_TRUE(w.file->isSeparatorAt(1));
    EXPECT_EQ(w.file->lastSeparatorIndex(), 1);
    EXPECT_EQ(sub->lastSeparatorIndex(), -1);
    // Index 0 holds an item, so nothing is removed and the call reports false.
    EXPECT_FALSE(w.file->removeSeparatorAt(0));
    // D comes from Print and S from the last mark in "Spei&chern (&S)", not the c. Plain has no
    // mark, and the submenu's E is not listed.
    EXPECT_EQ(w.file->mnemonics(), s3String("DS")) << "the mnemonic of each entry (its last one), in order";

    struct ButtonCase
    {
        const char* text;
        // A button shows no mnemonic: a single & goes, a bracketed "(&S)" goes whole, trailing
        // dots go, and && becomes one &.
        const char* expected;
    } buttons[] = {{"&Drucken...", "Drucken"}, {"Spei&chern (&S)", "Speichern"}, {"A && B", "A & B"}, {"Ohne", "Ohne"}};
    for (const ButtonCase& c : buttons) {
        SCOPED_TRACE(c.text);
        print->setActionText(s3String(QString::fromUtf8(c.text)));
        EXPECT_EQ(print->buttonText(), s3String(QString::fromUtf8(c.expected)));
    }

    struct MnemonicCase
    {
        const char* key;
        // True only for Alt alone with a letter from the list above. ALT+C fails because the later
        // mark in its entry wins, and an added Shift or Ctrl, or a missing Alt, fails as well.
        bool found;
    } mnemonics[] = {{"ALT+D", true}, {"ALT+S", true}, {"ALT+C", false}, {"ALT+X", false}, {"ALT+SHIFT+D", false}, {"CTRL+ALT+D", false}, {"D", false}};
    // The loop above left the text at "Ohne", which has no mark, so D must be put back before the
    // mnemonics are tried.
    print->setActionText(s3String("&Drucken"));
    for (const MnemonicCase& c : mnemonics) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(w.file->containsMnemonic(s3KeyCombination::fromText(s3String(c.key))), c.found);
    }

    EXPECT_EQ(w.top->helpText(print->id()), s3String("Druckt die Maske"));
    // An entry made without a help text and an id that does not exist both fall back to message
    // 3561.
    EXPECT_EQ(w.top->helpText(w.top->findAction(s3String("Plain"))->id()), s3GetMessageText(3561));
    EXPECT_EQ(w.top->helpText(999), s3GetMessageText(3561));
}

TEST(MenuModel, ClearingAndClosingDeleteActionsAndLeaveTheModelsRegistry)
{
    // These pointers are declared outside the block so that they can still be asked after the
    // window is destroyed.
    QPointer<s3Action> kept;
    QPointer<s3Action> inTop;
    QPointer<s3Menu> file;
    {
        MenuWindow w;
        kept = w.item(w.file, "FileSave", "&Speichern");
        w.file->addItemSeparator();
        // This item hangs directly in the window menu, so it shows that clearing the file menu
        // leaves other menus' actions alone.
        inTop = w.item(w.top, "Direct", "", {"F5"});
        file = w.file;
        s3ChildInfo* found = nullptr;
        ASSERT_TRUE(w.model->findChild(s3ChildNameKey{s3String("FileSave"), false}, found));
        EXPECT_EQ(found->m_itemId, 101);
        EXPECT_EQ(found->m_parentMenu, w.file);

        // Clearing must delete the actions as well as empty the menu, and take their names out of
        // the model's registry.
        w.file->clearItems();
        EXPECT_EQ(w.file->itemCount(), 0);
        EXPECT_TRUE(kept.isNull());
        EXPECT_FALSE(w.model->findChild(s3ChildNameKey{s3String("FileSave"), false}, found));
        EXPECT_FALSE(inTop.isNull());
    }
    EXPECT_TRUE(inTop.isNull()) << "the window's menu goes with the window";
    EXPECT_TRUE(file.isNull());
}

} // namespace
