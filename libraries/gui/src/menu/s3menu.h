#pragma once

// The window menu of a document window and its named actions. One s3Menu per
// window is the top-level menu: it numbers the items of the whole window from
// 101 and owns every action of its tree through the id map; the others are its
// submenus. An s3Action carries the item's child record (its name is the
// action name) and its shortcut keys, and hands a chosen item to the document
// window, which makes a menu event of it. The native look overrides the
// operations that touch entries and keeps the same ids and map.
#include "model/s3childinfo.h"
#include "event/s3shortcut.h"

#include <core/s3literal.h>
#include <core/s3string.h>

#include <QAction>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QStringList>

class QToolButton;
class s3Action;
class s3DocWindow;
class s3EventModel;
class s3IWidget;

class s3Menu : public QMenu
{
    Q_OBJECT
public:
    // The window menu of a frame: ids from 101, no Qt parent; the frame owns it.
    explicit s3Menu(s3DocWindow* frame);
    // A submenu: Qt child of its parent menu, in the parent's frame.
    explicit s3Menu(s3Menu* parent);
    // Empties the tree, deletes the actions left in the map and leaves the model.
    ~s3Menu() override;

    // --- What the looks answer (the native look overrides them) ---
    // Entries of this menu: items, separators and submenu entries.
    virtual int itemCount() const;
    // Binds the menu to its record and the record's event model.
    virtual void setChildInfo(const s3ChildInfo& childInfo, s3Menu* parentMenu);
    virtual void setItemStatusTip(const s3String& actionName, const s3String& text);
    virtual void addItemAction(s3Action* action);
    // A submenu under the title: in the frame's menu bar for the top-level
    // menu (whose menus then update the actions before they open).
    virtual s3Menu* addSubMenu(const s3String& title);
    virtual s3Action* createAction(const s3ChildInfo& childInfo, const QStringList& shortcutTexts);
    virtual void addItemSeparator();
    // Deletes the action of the id in the whole window; unknown ids do nothing.
    virtual void deleteItem(int id);
    virtual bool removeSeparatorAt(int index);
    virtual void clearItems();
    // The s3Action at index; null for separators, submenus and bad indexes.
    virtual s3Action* actionAt(int index) const;
    // The text before the tab of the action at index (-1: the last entry).
    virtual s3String itemText(int index) const;
    virtual bool isSeparatorAt(int index) const;
    // The entries' texts as the window shows them: those of a top-level menu
    // are its titles, which the Qt window keeps in its menu bar.
    virtual QStringList entryTexts() const;
    // The window menu of the frame; asserts that there is one.
    virtual s3Menu* getTopLevelMenu(const s3Literal& caller) const;

    // --- The model ---
    // Adds one item; ids come from the top-level menu unless the record has one.
    s3Action* addItem(s3ChildInfo childInfo, const s3String& text, const QStringList& shortcutTexts,
                      const s3String& helpText);
    // In ascending id order, the first live action of that name (exact case).
    s3Action* findAction(const s3String& actionName) const;
    // The same, matching name and table flag of the record.
    s3Action* findAction(const s3ChildInfo& childInfo) const;
    s3Action* findAction(int id) const;
    void setItemText(const s3String& actionName, const s3String& text);
    void setItemDisabled(int id, bool disabled);
    // The same for an item's action known already (an item of this window).
    void setActionDisabled(s3Action* action, bool disabled);
    void setItemChecked(int id, bool checked);
    int lastSeparatorIndex() const;
    // The status tip of the id's action, else dictionary text 3561.
    s3String helpText(int id) const;
    // Runs the enabled action bound to the key; true when an action has it.
    bool translateShortcut(const s3KeyCombination& key);
    // Whether an entry of this menu uses the key's letter (Alt only) as mnemonic.
    bool containsMnemonic(const s3KeyCombination& key) const;
    // The entries' mnemonic characters in entry order.
    s3String mnemonics() const;
    // The frame's menu-bar extension button; null without frame or button.
    QToolButton* extensionButton() const;

    s3DocWindow* frame() const { return m_frame; }
    void setFrame(s3DocWindow* frame) { m_frame = frame; }
    bool isTopLevel() const { return m_topLevel; }
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    s3EventModel* eventModel() const;
    // The next free id (then counted on); -1 in submenus.
    int nextId() { return m_nextId == -1 ? -1 : m_nextId++; }
    // The live actions of the window by id (the top-level menu's map).
    QList<s3Action*> actionsById() const;

protected:
    // itemText of every entry, in order.
    QStringList itemTexts() const;

private:
    // The top-level menu whose map the action of the id lives in, when live.
    s3Action* mappedAction(int id) const;

    bool m_topLevel;
    int m_nextId;
    QPointer<s3EventModel> m_eventModel;
    s3ChildInfo m_childInfo;
    s3DocWindow* m_frame;
    QMap<int, QPointer<s3Action>> m_actions;
    // The same actions for lookups by id: the model sets every item's state
    // by id whenever the focus moves.
    QHash<int, QPointer<s3Action>> m_byId;
};

class s3Action : public QAction
{
    Q_OBJECT
public:
    // Registers the record with its model; shortcut texts that name no key
    // are left out, so that no unknown key can run the item.
    s3Action(const s3ChildInfo& childInfo, const QStringList& shortcutTexts);
    ~s3Action() override;

    // --- What the looks answer ---
    // The text, with the first shortcut in the user's names after a tab.
    virtual void setActionText(const s3String& text);
    virtual void setActionChecked(bool checked);
    virtual void setActionDisabled(bool disabled);

    s3String actionName() const { return m_childInfo.name(); }
    int id() const { return m_childInfo.m_itemId; }
    s3ChildInfo& childInfo() { return m_childInfo; }
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    bool hasShortcut(const s3KeyCombination& key) const;
    const QList<s3KeyCombination>& shortcuts() const { return m_shortcuts; }
    QStringList shortcutTexts(bool fixedNames) const;
    s3String shortcutText(bool fixedNames) const;
    // The text before the tab.
    s3String plainText() const;
    // The plain text for tool buttons and tips: no trailing "...", no "(&X)"
    // at the end, no mnemonic ampersands.
    s3String buttonText() const;

public slots:
    // Hands the chosen item to the document window of its menu.
    void processAction(bool checked);

private:
    s3ChildInfo m_childInfo;
    QList<s3KeyCombination> m_shortcuts;
    // The model the record is registered with, while it lives.
    QPointer<s3EventModel> m_registeredWith;
};

// The window menu of the document window the widget belongs to; null when none.
s3Menu* s3GetWindowMenu(s3IWidget* widget);
