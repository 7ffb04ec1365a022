// Menu handles and their entries, and a window's menu bar.
#include "menus/menu.h"

#include <platform/winuser.h>

#include <QWidget>

#include <cstring>
#include <unordered_map>

namespace w32 {

namespace {

// Handles are never issued twice, so a stale handle never reaches a newer menu.
quintptr g_nextMenu = 0x00030000;

std::unordered_map<quintptr, std::unique_ptr<MenuRecord>>& menus()
{
    static std::unordered_map<quintptr, std::unique_ptr<MenuRecord>> map;
    return map;
}

HMENU newMenu(bool bar)
{
    auto rec = std::make_unique<MenuRecord>();
    HMENU handle = reinterpret_cast<HMENU>(g_nextMenu);
    g_nextMenu += 4;
    rec->handle = handle;
    rec->bar = bar;
    menus().emplace(reinterpret_cast<quintptr>(handle), std::move(rec));
    return handle;
}

// The entry of a command id, searched depth first through the submenus as
// Windows does; or the entry at a position.
struct Found
{
    MenuRecord* menu = nullptr;
    size_t index = 0;
};

Found findById(MenuRecord* menu, UINT id, int depth = 0)
{
    if (!menu || depth > 32)
        return {};
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.sub) {
            Found inner = findById(findMenu(item.sub), id, depth + 1);
            if (inner.menu)
                return inner;
        } else if (!item.separator() && item.id == id) {
            return {menu, i};
        }
    }
    return {};
}

Found findEntry(HMENU handle, UINT item, bool byPosition)
{
    MenuRecord* menu = findMenu(handle);
    if (!menu)
        return {};
    if (byPosition)
        return item < menu->items.size() ? Found{menu, item} : Found{};
    return findById(menu, item);
}

void redrawBarOf(MenuRecord* menu)
{
    if (menu)
        menuChanged(menu->handle);
}

// Whether `sub` is `menu` or hangs somewhere below it (a loop of submenus).
bool contains(HMENU menu, HMENU sub, int depth = 0)
{
    if (menu == sub)
        return true;
    MenuRecord* rec = findMenu(menu);
    if (!rec || depth > 32)
        return false;
    for (const MenuItem& item : rec->items)
        if (item.sub && contains(item.sub, sub, depth + 1))
            return true;
    return false;
}

bool insertItem(HMENU handle, size_t position, const MenuItem& item)
{
    MenuRecord* menu = findMenu(handle);
    if (!menu || (item.sub && (!findMenu(item.sub) || contains(item.sub, handle)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    position = std::min(position, menu->items.size());
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(position), item);
    redrawBarOf(menu);
    return true;
}

} // namespace

MenuRecord* findMenu(HMENU menu)
{
    auto& map = menus();
    auto it = map.find(reinterpret_cast<quintptr>(menu));
    return it == map.end() ? nullptr : it->second.get();
}

QChar MenuItem::mnemonic() const
{
    const QString l = label();
    for (int i = 0; i + 1 < l.size(); ++i) {
        if (l.at(i) != QLatin1Char('&'))
            continue;
        if (l.at(i + 1) != QLatin1Char('&'))
            return l.at(i + 1).toLower();
        ++i;
    }
    return QChar();
}

} // namespace w32

using namespace w32;

HMENU CreateMenu()
{
    return newMenu(true);
}

HMENU CreatePopupMenu()
{
    return newMenu(false);
}

BOOL IsMenu(HMENU menu)
{
    return findMenu(menu) ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU handle)
{
    auto it = menus().find(reinterpret_cast<quintptr>(handle));
    if (it == menus().end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::unique_ptr<MenuRecord> rec = std::move(it->second);
    menus().erase(it);
    if (rec->window)
        if (WindowRecord* w = find(rec->window); w && w->menu == handle)
            SetMenu(rec->window, nullptr);
    for (const MenuItem& item : rec->items)
        if (item.sub)
            DestroyMenu(item.sub);
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text)
{
    MenuItem item;
    if (flags & MF_SEPARATOR) {
        item.type = MFT_SEPARATOR;
    } else {
        item.text = textOf(text);
        if (flags & MF_POPUP)
            item.sub = reinterpret_cast<HMENU>(idOrSubMenu);
        else
            item.id = UINT(idOrSubMenu);
    }
    item.state = (flags & (MF_GRAYED | MF_DISABLED) ? MFS_GRAYED : 0) | (flags & MF_CHECKED ? MFS_CHECKED : 0);
    MenuRecord* rec = findMenu(menu);
    return insertItem(menu, rec ? rec->items.size() : 0, item) ? TRUE : FALSE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    MenuRecord* rec = findMenu(menu);
    if (!rec || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t position = rec->items.size();
    if (byPosition) {
        position = item == UINT(-1) ? rec->items.size() : size_t(item);
    } else {
        Found f = findById(rec, item);
        if (f.menu == rec)
            position = f.index;
    }
    MenuItem entry;
    if (info->fMask & MIIM_FTYPE)
        entry.type = info->fType & MFT_SEPARATOR;
    if (info->fMask & MIIM_STATE)
        entry.state = info->fState & (MFS_GRAYED | MFS_CHECKED);
    if (info->fMask & MIIM_ID)
        entry.id = info->wID;
    if (info->fMask & MIIM_SUBMENU)
        entry.sub = info->hSubMenu;
    if (info->fMask & MIIM_STRING)
        entry.text = textOf(info->dwTypeData);
    if (info->fMask & MIIM_BITMAP)
        entry.bitmap = info->hbmpItem;
    if (info->fMask & MIIM_DATA)
        entry.data = info->dwItemData;
    return insertItem(menu, position, entry) ? TRUE : FALSE;
}

namespace {

BOOL takeOut(HMENU menu, UINT position, UINT flags, bool destroy)
{
    Found f = findEntry(menu, position, flags & MF_BYPOSITION);
    if (!f.menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const HMENU sub = f.menu->items[f.index].sub;
    MenuRecord* owner = f.menu;
    owner->items.erase(owner->items.begin() + std::ptrdiff_t(f.index));
    redrawBarOf(owner);
    if (destroy && sub)
        DestroyMenu(sub);
    return TRUE;
}

} // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return takeOut(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return takeOut(menu, position, flags, false);
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* rec = findMenu(menu);
    if (!rec) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return int(rec->items.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuRecord* rec = findMenu(menu);
    if (!rec || position < 0 || size_t(position) >= rec->items.size())
        return UINT(-1);
    const MenuItem& item = rec->items[size_t(position)];
    return item.sub ? UINT(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuRecord* rec = findMenu(menu);
    if (!rec || position < 0 || size_t(position) >= rec->items.size())
        return nullptr;
    return rec->items[size_t(position)].sub;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info)
{
    Found f = findEntry(menu, item, byPosition);
    if (!f.menu || !info) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    const MenuItem& entry = f.menu->items[f.index];
    if (info->fMask & MIIM_FTYPE)
        info->fType = entry.type;
    if (info->fMask & MIIM_STATE)
        info->fState = entry.state;
    if (info->fMask & MIIM_ID)
        info->wID = entry.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = entry.sub;
    if (info->fMask & MIIM_BITMAP)
        info->hbmpItem = entry.bitmap;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = entry.data;
    if (info->fMask & MIIM_STRING) {
        if (info->dwTypeData && info->cch > 0)
            info->cch = UINT(copyText(entry.text, info->dwTypeData, int(info->cch)));
        else
            info->cch = UINT(entry.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info)
{
    Found f = findEntry(menu, item, byPosition);
    if (!f.menu || !info) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    MenuItem& entry = f.menu->items[f.index];
    if (info->fMask & MIIM_SUBMENU) {
        if (info->hSubMenu && (!findMenu(info->hSubMenu) || contains(info->hSubMenu, menu))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        entry.sub = info->hSubMenu;
    }
    if (info->fMask & MIIM_FTYPE)
        entry.type = info->fType & MFT_SEPARATOR;
    if (info->fMask & MIIM_STATE)
        entry.state = info->fState & (MFS_GRAYED | MFS_CHECKED);
    if (info->fMask & MIIM_ID)
        entry.id = info->wID;
    if (info->fMask & MIIM_STRING)
        entry.text = textOf(info->dwTypeData);
    if (info->fMask & MIIM_BITMAP)
        entry.bitmap = info->hbmpItem;
    if (info->fMask & MIIM_DATA)
        entry.data = info->dwItemData;
    menuChanged(f.menu->handle);
    return TRUE;
}

namespace {

DWORD stateBits(const MenuItem& item)
{
    return (item.grayed() ? MF_GRAYED : 0) | (item.checked() ? MF_CHECKED : 0);
}

DWORD changeState(HMENU menu, UINT item, UINT flags, UINT mask, UINT bits)
{
    Found f = findEntry(menu, item, flags & MF_BYPOSITION);
    if (!f.menu)
        return DWORD(-1);
    MenuItem& entry = f.menu->items[f.index];
    const DWORD before = stateBits(entry);
    entry.state = (entry.state & ~mask) | bits;
    // Menu bars show the change at DrawMenuBar; open popups at once.
    if (!f.menu->bar)
        menuChanged(f.menu->handle);
    return before;
}

} // namespace

DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    return changeState(menu, item, flags, MFS_GRAYED, flags & (MF_GRAYED | MF_DISABLED) ? MFS_GRAYED : 0);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    return changeState(menu, item, flags, MFS_CHECKED, flags & MF_CHECKED ? MFS_CHECKED : 0);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    Found f = findEntry(menu, item, flags & MF_BYPOSITION);
    if (!f.menu)
        return UINT(-1);
    const MenuItem& entry = f.menu->items[f.index];
    UINT state = stateBits(entry);
    if (entry.separator())
        state |= MF_SEPARATOR;
    if (entry.sub)
        if (MenuRecord* sub = findMenu(entry.sub))
            state |= MF_POPUP | (UINT(sub->items.size()) << 8);
    return state;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || (rec->style & WS_CHILD) || (menu && !findMenu(menu))) {
        SetLastError(rec ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (MenuRecord* old = findMenu(rec->menu); old && old->window == hwnd)
        old->window = nullptr;
    const bool hadBar = menuBarHeight(rec) > 0;
    rec->menu = menu;
    if (MenuRecord* m = findMenu(menu))
        m->window = hwnd;
    applyBorder(rec);
    // The frame changed: the client area is asked for and reported anew.
    if (hadBar != (menuBarHeight(rec) > 0))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec ? rec->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rec->menuStrip)
        rec->menuStrip->update();
    return TRUE;
}

HMENU GetSystemMenu(HWND, BOOL)
{
    return nullptr;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*)
{
    if (!findMenu(menu) || !find(owner) || menuLoopRunning()) {
        SetLastError(findMenu(menu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuLoopStart start;
    start.owner = owner;
    start.popup = menu;
    start.at = QPoint(x, y);
    start.flags = flags;
    const UINT chosen = runMenuLoop(start);
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    return chosen ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu()
{
    if (!menuLoopRunning())
        return FALSE;
    endMenuLoop();
    return TRUE;
}
