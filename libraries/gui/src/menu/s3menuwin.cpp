/*
 * Backs the window menu with a native menu by joining two bases: one holds the native handle and
 * its entries, the other the actions and their lookup by id. Changes to entries go to the native
 * side, a position is turned back into an action through the entry's id, and an action reaches its
 * native entry through the parent menu in its child info.
 */
#include "menu/s3menuwin.h"

#include "frame/s3docwindow.h"
#include "zapp/zwindow.h"

s3MenuWin* s3CastToMenuWin(s3Menu* menu)
{
    return dynamic_cast<s3MenuWin*>(menu);
}

s3MenuWin::s3MenuWin(s3DocWindow* frame) : zMenu(zWindow::fromWidget(frame)), s3Menu(frame)
{
}

s3MenuWin::s3MenuWin(s3MenuWin* parent) : zMenu(static_cast<zMenu*>(parent)), s3Menu(static_cast<s3Menu*>(parent))
{
}

s3MenuWin::~s3MenuWin()
{
    // While the native overrides still answer.
    clearItems();
}

int s3MenuWin::itemCount() const
{
    // The qualified call matters: unqualified, this method would call itself. The same holds for
    // itemText() and isSeparatorAt().
    return zMenu::itemCount();
}

void s3MenuWin::addItemAction(s3Action* action)
{
    if (action)
        appendItem(action->id(), action->plainText(), action->shortcutText(false));
}

s3Menu* s3MenuWin::addSubMenu(const s3String& title)
{
    auto* sub = new s3MenuWin(this);
    sub->setTitle(title);
    // A submenu the native menu does not take is deleted again, and the caller gets null.
    if (!appendSubMenu(sub, title)) {
        delete sub;
        return nullptr;
    }
    return sub;
}

s3Action* s3MenuWin::createAction(const s3ChildInfo& childInfo, const QStringList& shortcutTexts)
{
    return new s3ActionWin(childInfo, shortcutTexts);
}

void s3MenuWin::addItemSeparator()
{
    appendSeparator();
}

void s3MenuWin::deleteItem(int id)
{
    // The entry goes from the menu it hangs in, wherever in the tree.
    s3Action* action = findAction(id);
    // The owner has to be read before the base call below removes the action; an unknown id falls
    // back to this menu.
    s3MenuWin* owner = action ? s3CastToMenuWin(action->childInfo().m_parentMenu) : nullptr;
    (owner ? owner : this)->zMenu::deleteItem(id);
    s3Menu::deleteItem(id);
}

bool s3MenuWin::removeSeparatorAt(int index)
{
    return zMenu::isSeparatorAt(index) && deleteAt(index);
}

s3Action* s3MenuWin::actionAt(int index) const
{
    if (!handle() || index < 0 || index >= itemCount())
        return nullptr;
    const UINT id = GetMenuItemID(handle(), index);
    // GetMenuItemID gives -1 for an entry that opens a submenu; that and id 0 both mean there is
    // no action.
    return id == 0 || id == UINT(-1) ? nullptr : findAction(int(id));
}

s3String s3MenuWin::itemText(int index) const
{
    return zMenu::itemText(index);
}

bool s3MenuWin::isSeparatorAt(int index) const
{
    return zMenu::isSeparatorAt(index);
}

// The native menu bar is the top-level menu's own entries.
QStringList s3MenuWin::entryTexts() const
{
    return itemTexts();
}

s3ActionWin::s3ActionWin(const s3ChildInfo& childInfo, const QStringList& shortcutTexts)
    : s3Action(childInfo, shortcutTexts)
{
}

s3MenuWin* s3ActionWin::nativeMenu() const
{
    return s3CastToMenuWin(childInfo().m_parentMenu);
}

void s3ActionWin::setActionText(const s3String& text)
{
    s3Action::setActionText(text);
    // The native label holds text and shortcut together, so the shortcut is passed again with each
    // new text.
    if (s3MenuWin* menu = nativeMenu())
        menu->zMenu::setItemText(id(), text, shortcutText(false));
}

void s3ActionWin::setActionChecked(bool checked)
{
    if (s3MenuWin* menu = nativeMenu())
        menu->checkItem(id(), checked);
}

void s3ActionWin::setActionDisabled(bool disabled)
{
    s3Action::setActionDisabled(disabled);
    // The second argument greys the entry when true, so the flag goes in unreversed.
    if (s3MenuWin* menu = nativeMenu())
        menu->enableItem(id(), disabled);
}
