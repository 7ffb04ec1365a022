/*
 * Builds and edits native menus through one handle, which a window's bar gets at construction and
 * a popup gets with its first item or submenu. Positions given by callers pass through
 * checkedPosition, while ids go to the system as they are. Adding, deleting, enabling and checking
 * entries end in redraw, which matters to a menu bar only. A submenu is known to its parent by its
 * handle, and the destructor uses that to take the entry out again.
 */
#include "zapp/zmenu.h"

#include "zapp/zwindow.h"

namespace {

MENUITEMINFOW itemInfo(UINT mask)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(MENUITEMINFOW);
    info.fMask = mask;
    return info;
}

s3String labelOf(const s3String& text, const s3String& shortcutText)
{
    // A shortcut with an empty text still gives a label that is not empty, so setItemText accepts
    // it.
    return shortcutText.isEmpty() ? text : text + s3String("\t  ") + shortcutText;
}

} // namespace

zMenu::zMenu(zWindow* window) : m_owner(window ? window->winHWnd() : nullptr)
{
    if (!m_owner)
        return;
    m_handle = CreateMenu();
    // A menu the window did not take belongs to nobody, so it is destroyed here at once.
    if (m_handle && !SetMenu(m_owner, m_handle)) {
        DestroyMenu(m_handle);
        m_handle = nullptr;
    }
}

zMenu::zMenu(zMenu* parent) : m_parent(parent)
{
}

zMenu::~zMenu()
{
    // The parent object must still be alive here. Deleting an entry that opens a submenu also
    // destroys the submenu's handle, so m_handle is cleared to prevent a second DestroyMenu. The
    // removed entry may have stood between two separators, hence the clean-up.
    if (m_parent && m_handle) {
        const int position = m_parent->indexOfSubMenu(this);
        if (position >= 0 && m_parent->deleteAt(position)) {
            m_parent->removeDoubleSeparators();
            m_handle = nullptr;
        }
    }
    if (!m_handle)
        return;
    // The bar is taken off only while it is still this menu; one set later by somebody else stays.
    if (m_owner && IsWindow(m_owner) && GetMenu(m_owner) == m_handle)
        SetMenu(m_owner, nullptr);
    DestroyMenu(m_handle);
    m_handle = nullptr;
}

bool zMenu::createPopup()
{
    // An earlier handle would be overwritten without being destroyed, so call this only while
    // m_handle is null, as the append methods do.
    m_handle = CreatePopupMenu();
    return m_handle != nullptr;
}

void zMenu::redraw()
{
    if (m_handle && m_owner)
        DrawMenuBar(m_owner);
}

bool zMenu::appendItem(int id, const s3String& text, const s3String& shortcutText)
{
    if (!m_handle && !createPopup())
        return false;
    const std::wstring label = labelOf(text, shortcutText).toStdWString();
    if (!AppendMenuW(m_handle, MF_STRING, UINT_PTR(id), label.c_str()))
        return false;
    redraw();
    return true;
}

bool zMenu::appendSeparator()
{
    if (!m_handle || !AppendMenuW(m_handle, MF_SEPARATOR, 0, nullptr))
        return false;
    redraw();
    return true;
}

bool zMenu::appendSubMenu(zMenu* sub, const s3String& text)
{
    if (!sub)
        return false;
    if (!m_handle && !createPopup())
        return false;
    // The entry stores the submenu's handle, so the handle has to exist before the append.
    if (!sub->m_handle && !sub->createPopup())
        return false;
    const std::wstring title = text.toStdWString();
    if (!AppendMenuW(m_handle, MF_POPUP, reinterpret_cast<UINT_PTR>(sub->m_handle), title.c_str()))
        return false;
    redraw();
    return true;
}

bool zMenu::deleteItem(int id)
{
    if (!DeleteMenu(m_handle, UINT(id), MF_BYCOMMAND))
        return false;
    removeDoubleSeparators();
    redraw();
    return true;
}

// With five entries, -1 gives 4, while 5 and -2 give -1. In an empty menu -1 stays -1, so callers
// need only test for a negative result.
int zMenu::checkedPosition(int position) const
{
    const int count = itemCount();
    if (position == -1)
        position = count - 1;
    return position >= 0 && position < count ? position : -1;
}

bool zMenu::deleteAt(int position)
{
    const int at = checkedPosition(position);
    if (at < 0 || !DeleteMenu(m_handle, UINT(at), MF_BYPOSITION))
        return false;
    redraw();
    return true;
}

void zMenu::removeDoubleSeparators()
{
    // Going backwards keeps the positions still to be checked valid after a deletion. With A, sep,
    // sep, sep, B the entries at 3 and then 2 go, leaving A, sep, B.
    for (int p = itemCount() - 1; p > 0; --p)
        if (isSeparatorAt(p - 1) && isSeparatorAt(p))
            deleteAt(p);
}

int zMenu::itemCount() const
{
    return m_handle ? std::max(0, GetMenuItemCount(m_handle)) : 0;
}

int zMenu::itemIdAt(int position) const
{
    const int at = checkedPosition(position);
    MENUITEMINFOW info = itemInfo(MIIM_ID);
    // A failure gives 0, which is also the id appendSeparator uses.
    if (at < 0 || !GetMenuItemInfoW(m_handle, UINT(at), TRUE, &info))
        return 0;
    return int(info.wID);
}

void zMenu::setItemText(int id, const s3String& text, const s3String& shortcutText)
{
    const s3String label = labelOf(text, shortcutText);
    // An empty label leaves the old text in place.
    if (label.isEmpty())
        return;
    std::wstring buffer = label.toStdWString();
    MENUITEMINFOW info = itemInfo(MIIM_STRING);
    info.dwTypeData = buffer.data();
    SetMenuItemInfoW(m_handle, UINT(id), FALSE, &info);
}

s3String zMenu::itemText(int position) const
{
    const int at = checkedPosition(position);
    if (at < 0)
        return s3String();
    wchar_t buffer[512] = {};
    MENUITEMINFOW info = itemInfo(MIIM_STRING);
    info.dwTypeData = buffer;
    // One character less than the buffer holds keeps the text terminated; a longer label comes
    // back cut.
    info.cch = 511;
    if (!GetMenuItemInfoW(m_handle, UINT(at), TRUE, &info))
        return s3String();
    return s3String(QString::fromWCharArray(buffer));
}

void zMenu::enableItem(int id, bool disabled)
{
    // The flag runs against the method's name: true grays the item, false enables it.
    EnableMenuItem(m_handle, UINT(id), MF_BYCOMMAND | (disabled ? MF_GRAYED : MF_ENABLED));
    redraw();
}

void zMenu::checkItem(int id, bool checked)
{
    CheckMenuItem(m_handle, UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    redraw();
}

void zMenu::setItemBitmap(int item, const s3Pixmap& pixmap, bool byPosition)
{
    if (pixmap.isNull() || !pixmap.hasHBITMAP())
        return;
    if (byPosition && (item = checkedPosition(item)) < 0)
        return;
    MENUITEMINFOW info = itemInfo(MIIM_BITMAP);
    // The menu keeps just the handle, so the bitmap must live as long as the entry shows it.
    info.hbmpItem = pixmap.hbitmap();
    SetMenuItemInfoW(m_handle, UINT(item), byPosition ? TRUE : FALSE, &info);
}

bool zMenu::isItemDisabled(int id) const
{
    MENUITEMINFOW info = itemInfo(MIIM_STATE);
    return GetMenuItemInfoW(m_handle, UINT(id), FALSE, &info) && (info.fState & 1);
}

bool zMenu::isSeparatorAt(int position) const
{
    const int at = checkedPosition(position);
    MENUITEMINFOW info = itemInfo(MIIM_FTYPE);
    return at >= 0 && GetMenuItemInfoW(m_handle, UINT(at), TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

int zMenu::indexOfSubMenu(const zMenu* sub) const
{
    // GetSubMenu gives null for a plain entry, so a submenu without a handle would otherwise match
    // the first such entry.
    if (!sub || !sub->m_handle)
        return -1;
    for (int p = itemCount() - 1; p >= 0; --p)
        if (GetSubMenu(m_handle, p) == sub->m_handle)
            return p;
    return -1;
}
