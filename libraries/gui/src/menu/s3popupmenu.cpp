/*
 * Collects popup entries in a flat list and shows them as a menu, in which marker entries open and
 * close submenus. Entries are added first; exec() then builds a temporary menu from a lettered
 * copy of the list, blocks until it closes and maps the choice back to its list index. The native
 * variant shares the list, the lettering and the pointer to the active popup. The context menu
 * subclass fills in missing shortcut and help texts before an entry is stored.
 */
#include "menu/s3popupmenu.h"

#include "frame/s3docwindow.h"
#include "menu/s3menu.h"

#include <core/s3imageloader.h>
#include <core/s3stopwatch.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QIcon>
#include <QMap>
#include <QSet>
#include <QMenu>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

s3PopupMenu* g_activePopup = nullptr;
s3PopupMenu::ShowHook g_showHook;

const s3String kOpen = s3String("++");
const s3String kClose = s3String("+-");
const s3String kSeparator = s3String("-");

} // namespace

s3PopupMenu::s3PopupMenu(s3IWidget* widget, const s3String& name) : m_widget(widget), m_name(name)
{
}

s3PopupMenu::~s3PopupMenu()
{
    // A popup deleted while it is registered must not leave a dangling pointer for activePopup().
    if (g_activePopup == this)
        g_activePopup = nullptr;
}

void s3PopupMenu::addItem(const s3String& text, const s3String& actionName, const s3String& shortcutText,
                          const s3String& iconName, const s3String& helpText, bool disabled, bool checked)
{
    s3PopupMenuItem item;
    item.text = text;
    item.actionName = actionName;
    item.shortcutText = shortcutText;
    item.helpText = helpText;
    item.disabled = disabled;
    item.checked = checked;
    if (!iconName.isEmpty()) {
        s3ImageLoader loader(true);
        if (loader.loadImage(iconName, false))
            item.icon = loader.pixmap();
    }
    m_items.append(item);
}

int s3PopupMenu::exec(QPoint globalPos, s3String& chosenActionName)
{
    if (glob::testFlag(452))
        return execWin(globalPos, chosenActionName);
    return execQt(globalPos, chosenActionName);
}

// Works in two passes so that letters set by the caller win over assigned ones, even from further
// down the list. "Copy" and "Cut" become "&Copy" and "C&ut"; "Copy" and "&Cut" become "C&opy" and
// "&Cut". The result has the size and order of m_items, so an index into one fits the other.
QVector<s3PopupMenuItem> s3PopupMenu::shownItems() const
{
    QVector<s3PopupMenuItem> items = m_items;
    // The menu each entry is in: 0 the root, then the submenus as they open.
    QVector<int> menuOf(items.size(), -1);
    // Stack of the open menus' numbers. For the list A, "++", B, "+-", C the values in menuOf
    // become 0, 0, 1, -1, 0: a submenu's title belongs to the menu it stands in, while closing
    // markers and separators keep -1.
    QVector<int> open{0};
    int menus = 1;
    for (int i = 0; i < items.size(); ++i) {
        const s3String& name = items.at(i).actionName;
        if (name == kClose) {
            // The root stays on the stack, so a surplus "+-" changes nothing and open.last()
            // remains valid.
            if (open.size() > 1)
                open.removeLast();
        } else if (name != kSeparator) {
            menuOf[i] = open.last();
            if (name == kOpen)
                open.append(menus++);
        }
    }
    // A disabled submenu title still takes a letter, since the submenu is built without regard to
    // that flag.
    const auto lettered = [&](int i) { return menuOf.at(i) >= 0 && (!items.at(i).disabled || items.at(i).actionName == kOpen); };
    QVector<QSet<QChar>> taken(menus);
    for (int i = 0; i < items.size(); ++i)
        if (const QChar own = s3GetMnemonic(items.at(i).text); lettered(i) && !own.isNull())
            taken[menuOf.at(i)].insert(own.toCaseFolded());
    for (int i = 0; i < items.size(); ++i) {
        s3String& text = items[i].text;
        if (!lettered(i) || text.contains(QLatin1Char('&')))
            continue;
        QSet<QChar>& used = taken[menuOf.at(i)];
        for (int at = 0; at < text.size(); ++at) {
            const QChar c = text.at(at).toCaseFolded();
            // Case is folded for the comparison, so "c" and "C" count as the same key. When no
            // character is free, the text stays without a letter.
            if (text.at(at).isLetterOrNumber() && !used.contains(c)) {
                used.insert(c);
                text.insert(at, QLatin1Char('&'));
                break;
            }
        }
    }
    return items;
}

int s3PopupMenu::execQt(QPoint globalPos, s3String& chosenActionName)
{
    s3StopWatch watch(true);
    // The root owns the submenus; the actions are ours until the end.
    QMenu root;
    std::vector<std::unique_ptr<s3Action>> made;
    QMap<QAction*, int> indexOf;
    QVector<QMenu*> parentMenus;
    QMenu* current = &root;
    const QVector<s3PopupMenuItem> shown = shownItems();
    for (int i = 0; i < shown.size(); ++i) {
        const s3PopupMenuItem& item = shown.at(i);
        s3String t = item.text;
        if (!item.disabled || item.actionName == kOpen) {
            // Reached when no free letter was found or the text has an ampersand that marks none:
            // the first character then becomes the mnemonic, though another entry may share it.
            if (s3GetMnemonic(t).isNull())
                t.prepend(QLatin1Char('&'));
        } else {
            s3RemoveMnemonics(t);
        }
        if (item.actionName == kOpen) {
            QMenu* sub = current->addMenu(QIcon(item.icon), t);
            parentMenus.append(current);
            current = sub;
        } else if (item.actionName == kClose) {
            // The list may come from the server: a close without an open
            // submenu is left out rather than ending the program.
            if (parentMenus.isEmpty()) {
                glob::traceLine(s3String("s3PopupMenu::exec") +
                                s3String("(this=%1) Eintrag %2: '+-' ohne offenes Untermenü übergangen")
                                    .arg(s3String::hex(this))
                                    .arg(i));
                continue;
            }
            current = parentMenus.takeLast();
        } else if (item.actionName == kSeparator) {
            current->addSeparator();
        } else if (!item.text.isEmpty()) {
            const QStringList shortcuts =
                item.shortcutText.isEmpty() ? QStringList() : QStringList(QString(item.shortcutText));
            auto action = std::make_unique<s3Action>(s3ChildInfo(), shortcuts);
            action->setActionText(t);
            if (!item.icon.isNull())
                action->setIcon(QIcon(item.icon));
            if (item.disabled)
                action->setActionDisabled(true);
            if (item.checked) {
                // A QAction ignores setChecked() while it is not checkable, so this has to come
                // first.
                action->setCheckable(true);
                action->setActionChecked(true);
            }
            current->addAction(action.get());
            // The list index is kept per action, since separators, markers and empty texts make
            // menu positions differ from it.
            indexOf.insert(action.get(), i);
            made.push_back(std::move(action));
        }
    }
    // Submenus left open simply end with the list.
    if (!parentMenus.isEmpty())
        glob::traceLine(s3String("s3PopupMenu::exec") + s3String("(this=%1) size = %2").arg(s3String::hex(this)).arg(parentMenus.size()));
    const qint64 buildTime = watch.elapsed(true);

    if (g_showHook) {
        // The copy keeps the call valid if the hook is replaced meanwhile. The timer is queued
        // before exec() blocks, so it fires once the menu's loop runs.
        const ShowHook hook = g_showHook;
        QMenu* shown = &root;
        QTimer::singleShot(0, &root, [hook, shown] { hook(shown); });
    }
    QAction* chosen = root.exec(globalPos);
    // exec() returns null when the menu closes without a choice; null is not in the map, which
    // gives -1 and an empty action name.
    const int index = indexOf.value(chosen, -1);
    const s3PopupMenuItem choice = index >= 0 ? m_items.at(index) : s3PopupMenuItem();
    chosenActionName = choice.actionName;
    if (glob::testFlag(148))
        glob::traceLine(s3String("s3PopupMenu::exec") + s3String("(this=%1): t = %2 µs, selection=%3, text='%4'")
                                                            .arg(s3String::hex(this))
                                                            .arg(buildTime)
                                                            .arg(index)
                                                            .arg(choice.text));
    // The actions go first, then the root with its submenus.
    made.clear();
    return index;
}

s3String s3PopupMenu::helpText(int commandId) const
{
    // m_commandCount is 0 while no native popup runs, which rejects every id. Otherwise ids start
    // at 1, so id 3 reads m_items[2].
    if (commandId < 1 || commandId > m_commandCount || commandId > m_items.size())
        return s3String();
    return m_items.at(commandId - 1).helpText;
}

s3PopupMenu* s3PopupMenu::activePopup()
{
    return g_activePopup;
}

void s3PopupMenu::setActivePopup(s3PopupMenu* popup)
{
    g_activePopup = popup;
}

void s3PopupMenu::setShowHook(ShowHook hook)
{
    g_showHook = std::move(hook);
}

// --- s3ContextMenu --------------------------------------------------------------

s3ContextMenu::s3ContextMenu(s3IWidget* widget, const s3String& name)
    : s3PopupMenu(widget, name), m_windowMenu(s3GetWindowMenu(widget))
{
}

void s3ContextMenu::addItem(const s3String& text, const s3String& actionName, const s3String& shortcutText,
                            const s3String& iconName, const s3String& helpText, bool disabled, bool checked)
{
    s3String shortcut = shortcutText;
    s3String help = helpText;
    // The window menu is searched just when a text is missing, and each text is filled on its own:
    // one given by the caller is kept.
    if ((shortcut.isEmpty() || help.isEmpty()) && m_windowMenu) {
        if (const s3Action* action = m_windowMenu->findAction(actionName)) {
            if (shortcut.isEmpty())
                shortcut = action->shortcutText(true);
            if (help.isEmpty())
                help = action->statusTip();
        }
    }
    s3PopupMenu::addItem(text, actionName, shortcut, iconName, help, disabled, checked);
}
