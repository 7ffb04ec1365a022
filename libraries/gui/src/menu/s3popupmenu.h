#pragma once

// Popup menus built from an entry list and shown once at a screen point: the
// caller gets back the index of the chosen entry and its action name and
// decides what they mean; the menu itself sends nothing anywhere. Three action
// names structure the list: "++" opens a submenu (its text is the title),
// "+-" closes it, "-" is a separator. The context menu of a widget completes
// its entries from the window menu's action of the same name.
#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QPoint>
#include <QVector>

#include <functional>

class QMenu;
class s3IWidget;
class s3Menu;

struct s3PopupMenuItem
{
    s3String text;
    // The name returned when the entry is chosen, or a structure marker.
    s3String actionName;
    // In fixed key names; shown beside the entry in the user's names.
    s3String shortcutText;
    s3String helpText;
    bool disabled = false;
    bool checked = false;
    s3Pixmap icon;
};

class s3PopupMenu
{
public:
    s3PopupMenu(s3IWidget* widget, const s3String& name);
    virtual ~s3PopupMenu();
    s3PopupMenu(const s3PopupMenu&) = delete;
    s3PopupMenu& operator=(const s3PopupMenu&) = delete;

    // Appends an entry; the icon is loaded by name now (none when it fails).
    virtual void addItem(const s3String& text, const s3String& actionName, const s3String& shortcutText,
                         const s3String& iconName, const s3String& helpText, bool disabled, bool checked);
    void addItem(const s3String& text, const s3String& actionName, const s3String& shortcutText,
                 const s3String& iconName, const s3String& helpText, bool disabled)
    {
        addItem(text, actionName, shortcutText, iconName, helpText, disabled, false);
    }
    // Without shortcut, icon and help: a context menu fills them in.
    void addItem(const s3String& text, const s3String& actionName, bool disabled, bool checked)
    {
        addItem(text, actionName, s3String(), s3String(), s3String(), disabled, checked);
    }

    // Shows the menu at the screen point and waits; the chosen entry's index
    // (-1: closed without choice) and its action name. Under test flag 452
    // the native popup menu shows instead.
    int exec(QPoint globalPos, s3String& chosenActionName);
    // The same as a native popup menu; its entries have the command ids i + 1.
    int execWin(QPoint globalPos, s3String& chosenActionName);

    QVector<s3PopupMenuItem> items() const { return m_items; }
    // The entries as the menu shows them: an entry without a letter of its
    // own is chosen by the first letter of its text that no other entry of
    // its menu (or submenu) uses, so that a key chooses one entry and does
    // not only select; grey entries take no letter.
    QVector<s3PopupMenuItem> shownItems() const;
    s3String name() const { return m_name; }
    s3IWidget* widget() const { return m_widget; }
    // The help text of the native entry of that command id; empty outside
    // the entries of the open native popup.
    s3String helpText(int commandId) const;
    // The popup whose native menu is open; null otherwise.
    static s3PopupMenu* activePopup();

    // Tests drive the open menu with real input: the hook gets the shown root
    // menu inside the menu's own event loop. An empty hook removes it.
    using ShowHook = std::function<void(QMenu* root)>;
    static void setShowHook(ShowHook hook);

protected:
    // The Qt menu of the entries.
    int execQt(QPoint globalPos, s3String& chosenActionName);
    // Set only while a native popup is open.
    static void setActivePopup(s3PopupMenu* popup);

    s3IWidget* m_widget;
    s3String m_name;
    QVector<s3PopupMenuItem> m_items;
    // The native popup's command ids run from 1 to this count (0: none).
    int m_commandCount = 0;
};

// The standard context menu of a widget: entries given without shortcut or
// help text take those of the window menu's action of the same name.
class s3ContextMenu : public s3PopupMenu
{
public:
    s3ContextMenu(s3IWidget* widget, const s3String& name);

    void addItem(const s3String& text, const s3String& actionName, const s3String& shortcutText,
                 const s3String& iconName, const s3String& helpText, bool disabled, bool checked) override;
    using s3PopupMenu::addItem;

    s3Menu* windowMenu() const { return m_windowMenu; }

private:
    s3Menu* m_windowMenu;
};
