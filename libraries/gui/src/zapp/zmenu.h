#pragma once

// One native menu handle with the few menu calls the system needs: the menu
// bar of a window, or a popup menu (a submenu or a free one). The destructor
// removes the handle, through the parent menu when it hangs in one.
#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <platform/winuser.h>

class zWindow;

class zMenu
{
public:
    // The window's menu bar (no handle without window or native handle).
    explicit zMenu(zWindow* window);
    // A submenu of parent (or a free popup without parent): made on first use.
    explicit zMenu(zMenu* parent);
    virtual ~zMenu();
    zMenu(const zMenu&) = delete;
    zMenu& operator=(const zMenu&) = delete;

    HMENU handle() const { return m_handle; }
    HWND owner() const { return m_owner; }
    zMenu* parentMenu() const { return m_parent; }

    bool createPopup();
    // The label is the text, with the shortcut text after a tab and two blanks.
    bool appendItem(int id, const s3String& text, const s3String& shortcutText);
    bool appendSeparator();
    bool appendSubMenu(zMenu* sub, const s3String& text);
    bool deleteItem(int id);
    bool deleteAt(int position);
    // A run of separators shrinks to one (leading and trailing ones stay).
    void removeDoubleSeparators();
    void redraw();
    int itemCount() const;
    int itemIdAt(int position) const;
    void setItemText(int id, const s3String& text, const s3String& shortcutText);
    s3String itemText(int position) const;
    void enableItem(int id, bool disabled);
    void checkItem(int id, bool checked);
    void setItemBitmap(int item, const s3Pixmap& pixmap, bool byPosition);
    bool isItemDisabled(int id) const;
    bool isSeparatorAt(int position) const;
    int indexOfSubMenu(const zMenu* sub) const;
    // Forgets the handle without destroying it.
    void detach() { m_handle = nullptr; }

private:
    // -1 is the last entry; outside the menu -1 is returned.
    int checkedPosition(int position) const;

    HWND m_owner = nullptr;
    HMENU m_handle = nullptr;
    zMenu* m_parent = nullptr;
};
