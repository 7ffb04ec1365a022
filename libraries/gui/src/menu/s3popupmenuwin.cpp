// The native popup menu of an entry list: entry i is command i + 1.
#include "menu/s3popupmenu.h"

#include "widget/s3iwidget.h"
#include "zapp/zmenu.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <memory>
#include <vector>

// Builds the native menu, runs it and tears it down within this one call. Ids start at 1 because
// TrackPopupMenu returns 0 for no choice. For the list A, "-", B the ids are 1 and 3: the
// separator uses up an index but gets no id. Choosing B returns 3 and gives index 2.
int s3PopupMenu::execWin(QPoint globalPos, s3String& chosenActionName)
{
    // helpText() checks ids against this count while the menu is open; it covers the whole list,
    // markers included.
    m_commandCount = m_items.size();
    s3StopWatch watch(true);
    zMenu root(static_cast<zMenu*>(nullptr));
    root.createPopup();
    // The open submenus; each forgets its handle when closed, which lives on
    // inside its parent menu.
    std::vector<std::unique_ptr<zMenu>> parentMenus;
    zMenu* current = &root;
    const QVector<s3PopupMenuItem> shown = shownItems();
    for (int i = 0; i < shown.size(); ++i) {
        const s3PopupMenuItem& item = shown.at(i);
        if (item.actionName == s3String("++")) {
            auto sub = std::make_unique<zMenu>(static_cast<zMenu*>(nullptr));
            if (!current->appendSubMenu(sub.get(), item.text))
                continue;
            current->setItemBitmap(-1, item.icon, true);
            zMenu* next = sub.get();
            parentMenus.push_back(std::move(sub));
            current = next;
        } else if (item.actionName == s3String("+-")) {
            // The list may come from the server: a close without an open
            // submenu is left out rather than ending the program.
            if (parentMenus.empty()) {
                s3TestausProxy::instance()->write(s3String("s3PopupMenu::execWin") +
                                                  s3String("(this=%1) Eintrag %2: '+-' ohne offenes Untermenü übergangen")
                                                      .arg(s3String::hex(this))
                                                      .arg(i));
                continue;
            }
            // Detaching has to come before pop_back(), which deletes the wrapper while the parent
            // menu goes on using the handle. current still points at that wrapper, so it is set
            // anew right after.
            parentMenus.back()->detach();
            parentMenus.pop_back();
            current = parentMenus.empty() ? &root : parentMenus.back().get();
        } else if (item.actionName == s3String("-")) {
            current->appendSeparator();
        } else if (!item.text.isEmpty()) {
            const int id = i + 1;
            if (!current->appendItem(id, item.text, item.shortcutText))
                continue;
            if (item.disabled)
                current->enableItem(id, true);
            if (item.checked)
                current->checkItem(id, true);
            current->setItemBitmap(id, item.icon, false);
        }
    }
    // Submenus left open simply end with the list.
    if (!parentMenus.empty())
        s3TestausProxy::instance()->write(s3String("s3PopupMenu::execWin") +
                                          s3String("(this=%1) size = %2").arg(s3String::hex(this)).arg(int(parentMenus.size())));
    // Submenus without a closing marker need the same detaching before their wrappers go.
    for (auto& sub : parentMenus)
        sub->detach();
    parentMenus.clear();
    const qint64 buildTime = watch.elapsed(true);

    // Registered just around the blocking call, so code run from the menu's message loop can find
    // this popup through activePopup().
    setActivePopup(this);
    const HWND owner = m_widget ? reinterpret_cast<HWND>(m_widget->winId()) : nullptr;
    // TPM_RETURNCMD makes the call return the chosen id instead of success or failure, and
    // TPM_NONOTIFY keeps the choice from also being sent to the owner window as a message.
    const int command = int(TrackPopupMenu(root.handle(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, globalPos.x(),
                                           globalPos.y(), 0, owner, nullptr));
    setActivePopup(nullptr);
    const int index = command >= 1 && command <= m_commandCount ? command - 1 : -1;
    const s3PopupMenuItem choice = index >= 0 ? m_items.at(index) : s3PopupMenuItem();
    chosenActionName = choice.actionName;
    if (glob::testFlags()->contains(148))
        s3TestausProxy::instance()->write(s3String("s3PopupMenu::execWin") +
                                          s3String("(this=%1): t = %2 µs, selection=%3, text='%4'")
                                              .arg(s3String::hex(this))
                                              .arg(buildTime)
                                              .arg(index)
                                              .arg(choice.text));
    // The root takes its submenus along.
    DestroyMenu(root.handle());
    // The handle is gone after DestroyMenu, so root must let go of it before its destructor runs.
    root.detach();
    m_commandCount = 0;
    return index;
}
