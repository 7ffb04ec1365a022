// The document window's side of its window menu: owning the menu and turning
// a chosen item or its shortcut into a Menu event.
#include "frame/s3docwindow.h"

#include "menu/s3menu.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <core/s3literal.h>

void s3DocWindow::setWindowMenu(s3Menu* menu)
{
    if (menu == m_menu)
        return;
    // The old menu is still the window's while it empties its tree.
    delete m_menu;
    m_menu = menu;
}

void s3DocWindow::processMenuAction(s3Action* action, bool isShortcut)
{
    if (!action)
        return;
    s3ChildInfo info = action->childInfo();
    if (isShortcut)
        info.m_s3Item.m_flags |= 4;
    s3IWidget* widget = m_newFocus.get();
    // The help key asks about the tool bar the user points at.
    if (isShortcut && (info.name() == QLatin1String("InfoMaske") || s3IsFieldHelpAction(info.name())))
        if (s3IWidget* bar = toolBarUnderMouse())
            widget = bar;
    recvMenuEvent(s3EventMenu, widget, info);
}

bool s3DocWindow::triggerMenuAction(const s3String& actionName, bool isShortcut)
{
    s3Action* action = m_menu ? m_menu->findAction(actionName) : nullptr;
    if (!action)
        return false;
    processMenuAction(action, isShortcut);
    return true;
}

// The window's tool bars, wherever they stand: they come and go with the
// panes that hold them.
void s3DocWindow::enableToolButton(int id, bool enabled)
{
    s3ToolBar::forEachBarOf(this, [&](s3ToolBar* bar) { bar->enableButton(id, enabled); });
    s3ToolBarWin::forEachBarOf(this, [&](s3ToolBarWin* bar) { bar->enableButton(id, enabled); });
}

void s3DocWindow::checkToolButton(int id, bool checked)
{
    s3ToolBar::forEachBarOf(this, [&](s3ToolBar* bar) { bar->checkButton(id, checked); });
    s3ToolBarWin::forEachBarOf(this, [&](s3ToolBarWin* bar) { bar->checkButton(id, checked); });
}

void s3DocWindow::removeToolButton(int id)
{
    s3ToolBar::forEachBarOf(this, [&](s3ToolBar* bar) { bar->removeButton(id); });
    s3ToolBarWin::forEachBarOf(this, [&](s3ToolBarWin* bar) { bar->removeButton(id); });
}

void s3DocWindow::updateToolBarsWin()
{
    s3ToolBarWin::forEachBarOf(this, [](s3ToolBarWin* bar) { bar->reloadTheme(); });
    s3ToolBar::forEachBarOf(this, [](s3ToolBar* bar) { bar->reloadTheme(); });
}
