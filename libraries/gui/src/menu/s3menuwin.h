#pragma once

// The window menu in the native look: the same ids, map and operations as
// s3Menu, with the entries in a native menu. The window menu itself is the
// frame's menu bar; its submenus are the bar's popups. An s3ActionWin keeps
// its native entry's text, grey state and check mark in step; its QAction is
// never made checkable, the native check mark alone shows the state.
#include "menu/s3menu.h"
#include "zapp/zmenu.h"

class s3MenuWin : public zMenu, public s3Menu
{
public:
    // The window menu: the frame's native window gets it as its menu bar.
    explicit s3MenuWin(s3DocWindow* frame);
    explicit s3MenuWin(s3MenuWin* parent);
    ~s3MenuWin() override;

    int itemCount() const override;
    void addItemAction(s3Action* action) override;
    s3Menu* addSubMenu(const s3String& title) override;
    s3Action* createAction(const s3ChildInfo& childInfo, const QStringList& shortcutTexts) override;
    void addItemSeparator() override;
    void deleteItem(int id) override;
    bool removeSeparatorAt(int index) override;
    s3Action* actionAt(int index) const override;
    // The whole native label, the shortcut part included.
    s3String itemText(int index) const override;
    bool isSeparatorAt(int index) const override;
    QStringList entryTexts() const override;
};

class s3ActionWin : public s3Action
{
public:
    s3ActionWin(const s3ChildInfo& childInfo, const QStringList& shortcutTexts);

    void setActionText(const s3String& text) override;
    void setActionChecked(bool checked) override;
    void setActionDisabled(bool disabled) override;

private:
    s3MenuWin* nativeMenu() const;
};

// The menu as a native-look menu; null for null or a Qt-look menu.
s3MenuWin* s3CastToMenuWin(s3Menu* menu);
