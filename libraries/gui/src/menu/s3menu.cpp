/*
 * Builds and runs the menus of a window: addItem numbers an action, files it in the two maps of
 * the top-level menu and shows it as an entry if it has a text. A chosen entry comes back through
 * processAction, a pressed key through translateShortcut, and both end in the frame's
 * processMenuAction. Changes of an item's state go on to its tool button by id. The frame must
 * know its window menu before items are added or deleted, since the maps are reached through it.
 * The maps hold weak pointers, so lookups pass over actions deleted elsewhere.
 */
#include "menu/s3menu.h"

#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "widget/toolbar/s3toolbaricon.h"

#include <core/s3appidentity.h>
#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3stopwatch.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QEvent>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// addItem sends the text and the help text through here; setItemText and setItemStatusTip set
// theirs as given.
s3String productText(const s3String& text)
{
    return glob::appIdentity()->replaceProductName(text);
}

// The index of an entry, -1 standing for the last one; -1 when out of range.
int entryIndex(const QList<QAction*>& entries, int index)
{
    // With five entries -1 becomes 4; with none it stays -1 and fails the range check below.
    if (index == -1)
        index = entries.size() - 1;
    return index >= 0 && index < entries.size() ? index : -1;
}

} // namespace

// --- s3Menu ---------------------------------------------------------------------

s3Menu::s3Menu(s3DocWindow* frame) : QMenu(nullptr), m_topLevel(true), m_nextId(101), m_frame(frame)
{
}

// The frame is copied once, so a later setFrame on the parent does not reach this submenu. The -1
// keeps nextId from counting here: numbers come from the top-level menu.
s3Menu::s3Menu(s3Menu* parent)
    : QMenu(parent), m_topLevel(false), m_nextId(-1), m_frame(parent ? parent->frame() : nullptr)
{
}

s3Menu::~s3Menu()
{
    // Submenus deleted in here look up their items through the frame, so windowMenu() must still
    // answer while the tree goes.
    clearItems();
    // Items added without a text are no entries of a menu, so clearItems does not meet them; they
    // are still in the map and go here.
    for (const QPointer<s3Action>& action : qAsConst(m_actions))
        delete action.data();
    m_actions.clear();
    m_byId.clear();
    if (!m_eventModel.isNull())
        m_eventModel->unregisterWidget(nullptr, m_childInfo);
}

s3EventModel* s3Menu::eventModel() const
{
    return m_eventModel.data();
}

// Titles added to the top-level menu sit in the frame's menu bar and are not counted here.
int s3Menu::itemCount() const
{
    return actions().size();
}

void s3Menu::setChildInfo(const s3ChildInfo& childInfo, s3Menu* parentMenu)
{
    // A menu bound again leaves its first registration.
    if (!m_eventModel.isNull())
        m_eventModel->unregisterWidget(nullptr, m_childInfo);
    // Replaced only now, because leaving the earlier registration above needs the old record.
    m_childInfo = childInfo;
    m_eventModel = childInfo.m_eventModel;
    m_childInfo.m_win = nullptr;
    m_childInfo.m_columnIndex = -1;
    m_childInfo.m_parentMenu = parentMenu;
    m_childInfo.m_menu = this;
    // The record now stands for the menu itself and not for an item; ids drawn from nextId start
    // at 101 and never meet this 0.
    m_childInfo.m_itemId = 0;
    if (!m_eventModel.isNull()) {
        m_eventModel->registerWidget(nullptr, m_childInfo);
        setObjectName(m_childInfo.name());
    }
    menuAction()->setObjectName(m_childInfo.name());
}

// The name is searched in the whole window, not just in this menu; an unknown name changes
// nothing.
void s3Menu::setItemStatusTip(const s3String& actionName, const s3String& text)
{
    if (s3Action* action = findAction(actionName))
        action->setStatusTip(text);
}

// Adding an action to a widget does not hand over ownership: the action has no parent and is
// deleted through the id map.
void s3Menu::addItemAction(s3Action* action)
{
    if (action)
        QWidget::addAction(action);
}

namespace {

// Sets the tool bars' arrow on a menu bar's extension button when it first shows.
class ExtensionArrow : public QObject
{
public:
    // As a child of the button the filter goes with it, even if the button never shows.
    explicit ExtensionArrow(QToolButton* button) : QObject(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* button = static_cast<QToolButton*>(watched);
            // A null pixmap gives a null icon, and the button then keeps the arrow it has.
            const QIcon arrow(s3ToolBarExtensionPixmap(button->layoutDirection(), QColor()));
            if (!arrow.isNull())
                button->setIcon(arrow);
            button->removeEventFilter(this);
            // Deleted later and not at once, because the filter is still running its own
            // eventFilter.
            deleteLater();
        }
        // The event is not consumed, so the button still handles its Show.
        return false;
    }
};

} // namespace

// A submenu becomes an entry of this menu, a title of the top-level menu goes to the menu bar. For
// a top-level menu without a frame the new menu is created but shown nowhere.
s3Menu* s3Menu::addSubMenu(const s3String& title)
{
    auto* sub = new s3Menu(this);
    sub->setTitle(title);
    if (!m_topLevel) {
        QMenu::addMenu(sub);
    } else if (m_frame) {
        QMenuBar* bar = m_frame->menuBar();
        // Asked before the title is added, so that the first title installs the filter and the
        // following ones do not install another.
        if (bar->actions().isEmpty()) {
            // The bar's button for titles that do not fit shows the tool bars' arrow,
            // drawn from the web font when the button first shows: most bars never show
            // it, and the login window would read the font for it at every start.
            if (QToolButton* button = extensionButton())
                button->installEventFilter(new ExtensionArrow(button));
        }
        bar->addMenu(sub);
        // A menu of the bar shows the actions as the screen's state has them.
        s3DocWindow* frame = m_frame;
        // With the frame as context the connection ends when the frame is destroyed, so the
        // captured pointer is not used after that.
        connect(sub, &QMenu::aboutToShow, frame, [frame] { frame->updateMenuActions(); });
    }
    return sub;
}

// addItem gets its actions from here, so an override decides their class. On null addItem gives
// up, and an earlier item with the same id is already gone by then.
s3Action* s3Menu::createAction(const s3ChildInfo& childInfo, const QStringList& shortcutTexts)
{
    return new s3Action(childInfo, shortcutTexts);
}

void s3Menu::addItemSeparator()
{
    QMenu::addSeparator();
}

s3Action* s3Menu::mappedAction(int id) const
{
    // The top-level menu uses its own map without asking the frame; a submenu has to go through
    // the frame.
    const s3Menu* top = m_topLevel ? this : getTopLevelMenu(s3Literal("s3Menu::findAction"));
    const auto it = top->m_byId.constFind(id);
    return it == top->m_byId.constEnd() ? nullptr : it->data();
}

void s3Menu::deleteItem(int id)
{
    s3Menu* top = getTopLevelMenu(s3Literal("s3Menu::deleteItem"));
    // Both maps let go of the id first, even when the action itself has died already, so no stale
    // entry is left behind.
    const QPointer<s3Action> action = top->m_actions.take(id);
    top->m_byId.remove(id);
    if (action.isNull())
        return;
    delete action.data();
    // The frame is not null here: getTopLevelMenu has asserted it.
    m_frame->removeToolButton(id);
}

bool s3Menu::removeSeparatorAt(int index)
{
    if (!isSeparatorAt(index))
        return false;
    // The check above has proved the index valid, so entryIndex cannot return -1 here.
    QAction* separator = actions().at(entryIndex(actions(), index));
    removeAction(separator);
    // removeAction only detaches the separator; without the delete it would live on as a child of
    // the menu.
    delete separator;
    return true;
}

// Runs from the last entry to the first, so that a removal does not shift the indexes still to
// come. Entries that open a submenu are neither actions of ours nor separators; the loop passes
// over them and they go with their menus below.
void s3Menu::clearItems()
{
    for (int index = itemCount() - 1; index >= 0; --index) {
        if (s3Action* action = actionAt(index)) {
            // An action the map holds under its id goes through deleteItem;
            // any other one is no item of the window and simply goes.
            if (mappedAction(action->id()) == action)
                deleteItem(action->id());
            else
                delete action;
        } else if (isSeparatorAt(index)) {
            removeSeparatorAt(index);
        }
    }
    // Direct children are enough, because the destructor of each submenu clears its own level.
    const QList<QMenu*> menus = findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    for (QMenu* menu : menus)
        delete menu;
}

// Unlike itemText and isSeparatorAt, -1 does not stand for the last entry here but gives null.
s3Action* s3Menu::actionAt(int index) const
{
    const QList<QAction*> entries = actions();
    if (index < 0 || index >= entries.size())
        return nullptr;
    return qobject_cast<s3Action*>(entries.at(index));
}

// Separators, submenu entries and bad indexes all give an empty text.
s3String s3Menu::itemText(int index) const
{
    const int at = entryIndex(actions(), index);
    if (at < 0)
        return s3String();
    const s3Action* action = qobject_cast<const s3Action*>(actions().at(at));
    return action ? action->plainText() : s3String();
}

bool s3Menu::isSeparatorAt(int index) const
{
    const int at = entryIndex(actions(), index);
    return at >= 0 && actions().at(at)->isSeparator();
}

s3Menu* s3Menu::getTopLevelMenu(const s3Literal& caller) const
{
    ASSERT(1111, m_frame != nullptr, s3String("%1: m_frame = nullptr").arg(caller));
    ASSERT(1111, m_frame->windowMenu() != nullptr, s3String("%1: s3DocWindow hat kein Toplevel-Menue").arg(caller));
    return m_frame->windowMenu();
}

// The record is taken by value, so the caller's copy keeps its id. A record with id -1 gets the
// next number, 101 for the first; a later record that brings 101 itself deletes that item and
// takes its place.
s3Action* s3Menu::addItem(s3ChildInfo childInfo, const s3String& text, const QStringList& shortcutTexts,
                          const s3String& helpText)
{
    ASSERT(1111, !m_eventModel.isNull());
    s3Menu* top = getTopLevelMenu(s3Literal("s3Menu::addItem"));
    if (childInfo.m_itemId == -1 && !m_eventModel.isNull()) {
        childInfo.m_win = nullptr;
        childInfo.m_columnIndex = -1;
        childInfo.m_menu = nullptr;
        childInfo.m_itemId = top->nextId();
    }
    childInfo.m_win = nullptr;
    childInfo.m_columnIndex = -1;
    // processAction finds the frame through this menu.
    childInfo.m_parentMenu = this;
    const int id = childInfo.m_itemId;
    // An id given twice (the server or a layout may bring its own) leaves
    // only the later item: the earlier one goes, so that no unowned action
    // stays visible and choosable under the same id.
    if (s3Action* earlier = top->mappedAction(id)) {
        glob::traceLine(s3String("s3Menu::addItem() id = %1 doppelt: '%2' ersetzt '%3'")
                            .arg(id)
                            .arg(childInfo.name(), earlier->actionName()));
        deleteItem(id);
    }
    s3Action* action = createAction(childInfo, shortcutTexts);
    if (!action)
        return nullptr;
    action->setStatusTip(productText(helpText));
    // An item without a text gets no entry, but it is filed below all the same, so its shortcut
    // and lookups by name or id still find it.
    if (!text.isEmpty()) {
        action->setActionText(productText(text));
        addItemAction(action);
    }
    // Both maps must hold the same actions: searches by name and key walk this one, lookups by id
    // use the other.
    top->m_actions.insert(id, action);
    top->m_byId.insert(id, action);
    if (glob::testFlag(148) && !shortcutTexts.isEmpty())
        glob::traceLine(s3String("s3Menu::addItem") + s3String("(this=%1, top=%2, '%3', '%4', '%5') id = %6")
                                                          .arg(s3String::hex(this), s3String::hex(top), action->actionName(),
                                                               text, shortcutTexts.join(QLatin1Char(' ')))
                                                          .arg(id));
    return action;
}

QList<s3Action*> s3Menu::actionsById() const
{
    const s3Menu* top = m_topLevel ? this : getTopLevelMenu(s3Literal("s3Menu::actionsById"));
    QList<s3Action*> result;
    // QMap iterates by ascending key, which gives the id order.
    for (const QPointer<s3Action>& action : top->m_actions)
        if (!action.isNull())
            result.append(action.data());
    return result;
}

s3Action* s3Menu::findAction(const s3String& actionName) const
{
    const s3Menu* top = m_topLevel ? this : getTopLevelMenu(s3Literal("s3Menu::findAction"));
    for (const QPointer<s3Action>& action : top->m_actions)
        if (!action.isNull() && action->actionName() == actionName)
            return action.data();
    return nullptr;
}

s3Action* s3Menu::findAction(const s3ChildInfo& childInfo) const
{
    const s3Menu* top = m_topLevel ? this : getTopLevelMenu(s3Literal("s3Menu::findAction"));
    const s3String name = childInfo.name();
    // An item inside a table and one outside may share a name; the flag tells them apart.
    const bool table = childInfo.isTableItem();
    for (const QPointer<s3Action>& action : top->m_actions)
        if (!action.isNull() && action->actionName() == name && action->childInfo().isTableItem() == table)
            return action.data();
    return nullptr;
}

s3Action* s3Menu::findAction(int id) const
{
    return mappedAction(id);
}

// The shortcut is appended again by setActionText. An item added without a text does not become an
// entry this way.
void s3Menu::setItemText(const s3String& actionName, const s3String& text)
{
    if (s3Action* action = findAction(actionName))
        action->setActionText(text);
}

// The tool buttons of an item follow it; they are only looked for when the
// item's state really changes, since the model sets every item's state
// whenever the focus moves.
void s3Menu::setItemDisabled(int id, bool disabled)
{
    setActionDisabled(findAction(id), disabled);
}

void s3Menu::setActionDisabled(s3Action* action, bool disabled)
{
    // Enabled and disabled are opposites, so unequal values mean nothing changes: a disabled
    // action (false) with disabled = true returns here.
    if (!action || action->isEnabled() != disabled)
        return;
    action->setActionDisabled(disabled);
    if (m_frame)
        m_frame->enableToolButton(action->id(), !disabled);
}

void s3Menu::setItemChecked(int id, bool checked)
{
    s3Action* action = findAction(id);
    // An action not yet checkable goes on even for checked = false, because setActionChecked also
    // makes it checkable.
    if (!action || (action->isCheckable() && action->isChecked() == checked))
        return;
    action->setActionChecked(checked);
    if (m_frame)
        m_frame->checkToolButton(id, checked);
}

int s3Menu::lastSeparatorIndex() const
{
    for (int index = itemCount() - 1; index >= 0; --index)
        if (isSeparatorAt(index))
            return index;
    // Passing this -1 to removeSeparatorAt is harmless: it means the last entry, which is no
    // separator then.
    return -1;
}

s3String s3Menu::helpText(int id) const
{
    const s3Action* action = findAction(id);
    if (action && !action->statusTip().isEmpty())
        return action->statusTip();
    return s3GetMessageText(3561);
}

// Walks this menu's own map, which addItem fills in the top-level menu alone, so the call belongs
// there. When two items share a key, the lower id wins.
bool s3Menu::translateShortcut(const s3KeyCombination& key)
{
    if (glob::testFlag(148))
        glob::traceLine(s3String("s3Menu::translateShortcut") +
                        s3String("(this=%1, shortcutText='%2)").arg(s3String::hex(this), key.toText(true)));
    if (m_frame) {
        s3StopWatch watch(true);
        s3Action* found = nullptr;
        for (const QPointer<s3Action>& action : qAsConst(m_actions))
            if (!action.isNull() && action->hasShortcut(key)) {
                found = action.data();
                break;
            }
        if (found) {
            // Updating the actions may delete the one found; the weak pointer notices that, and
            // the key still counts as used.
            const QPointer<s3Action> action(found);
            // Comes before the enabled test, so that the key obeys the current state and not that
            // of the last update.
            m_frame->updateMenuActions();
            if (action.isNull())
                return true;
            if (glob::testFlag(148))
                glob::traceLine(s3String("  --> name=%1, shortcutTexts='%2', enabled=%3 t=%4 µs")
                                    .arg(action->actionName(), action->shortcutTexts(true).join(QLatin1Char(' ')),
                                         s3String::fromBool(action->isEnabled()))
                                    .arg(watch.elapsed()));
            if (action->isEnabled())
                m_frame->processMenuAction(action.data(), true);
            // The key of a disabled item is used up as well and does not pass on to others.
            return true;
        }
    }
    if (glob::testFlag(148))
        glob::traceLine(s3String("   --> nicht gefunden"));
    return false;
}

// Case is folded on both sides, so Alt with D matches a mnemonic written as "d" or "D". Control or
// Shift in the combination rules a match out.
bool s3Menu::containsMnemonic(const s3KeyCombination& key) const
{
    s3StopWatch watch(true);
    bool result = false;
    const QChar character(ushort(key.key() & 0xFFFF));
    if (key.hasAlt() && !key.hasControl() && !key.hasShift() && !character.isNull()) {
        const QChar wanted = character.toCaseFolded();
        for (int index = 0; index < itemCount() && !result; ++index) {
            const QChar mnemonic = s3GetMnemonic(itemText(index));
            result = !mnemonic.isNull() && mnemonic.toCaseFolded() == wanted;
        }
    }
    if (result && glob::testFlag(147))
        glob::traceLine(s3String("s3Menu::containsMnemonic") +
                        s3String("(\"%1\")=true, t=%2 µs").arg(key.toText(true)).arg(watch.elapsed()));
    return result;
}

// Separators and submenus add empty texts, so positions in the list equal entry indexes.
QStringList s3Menu::itemTexts() const
{
    QStringList texts;
    for (int index = 0; index < itemCount(); ++index)
        texts << itemText(index);
    return texts;
}

QStringList s3Menu::entryTexts() const
{
    if (!m_topLevel || !m_frame)
        return itemTexts();
    QStringList titles;
    for (const QAction* title : m_frame->menuBar()->actions())
        titles << title->text();
    return titles;
}

// Entries without a mnemonic are left out, so positions do not match entries.
// s3AssignWindowLetters treats these letters as taken before it looks at the controls.
s3String s3Menu::mnemonics() const
{
    s3String result;
    for (const QString& text : entryTexts()) {
        const QChar mnemonic = s3GetMnemonic(s3String(text));
        if (!mnemonic.isNull())
            result += mnemonic;
    }
    return result;
}

QToolButton* s3Menu::extensionButton() const
{
    if (!m_frame)
        return nullptr;
    // This is the object name QMenuBar gives its own extension button.
    return m_frame->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
}

s3Menu* s3GetWindowMenu(s3IWidget* widget)
{
    s3DocWindow* frame = s3DocWindowOfWidget(widget);
    return frame ? frame->windowMenu() : nullptr;
}

// --- s3Action -------------------------------------------------------------------

s3Action::s3Action(const s3ChildInfo& childInfo, const QStringList& shortcutTexts)
    : QAction(nullptr), m_childInfo(childInfo)
{
    // The model is kept as a weak pointer, so the destructor signs off only if the model still
    // lives.
    if (childInfo.m_eventModel) {
        m_registeredWith = childInfo.m_eventModel;
        m_registeredWith->registerMenuAction(this);
        setObjectName(actionName());
    }
    for (const QString& text : shortcutTexts) {
        s3KeyCombination key;
        s3String error;
        if (s3KeyCombination::parse(s3String(text), key, &error))
            m_shortcuts.append(key);
        else
            glob::traceLine(s3String("s3Action::s3Action(name=%1) Tastenkürzel '%2' verworfen: %3")
                                .arg(actionName(), s3String(text), error));
    }
    // Choosing an entry emits triggered, setChecked does not, so processAction can set the check
    // mark without calling itself again.
    connect(this, &QAction::triggered, this, &s3Action::processAction);
}

s3Action::~s3Action()
{
    if (!m_registeredWith.isNull())
        m_registeredWith->unregisterWidget(nullptr, m_childInfo);
}

// "&Open" with the shortcut Ctrl+O becomes "&Open", a tab, two blanks and "Ctrl+O". plainText
// relies on that tab to find the end of the text.
void s3Action::setActionText(const s3String& text)
{
    const s3String shortcut = shortcutText(false);
    setText(shortcut.isEmpty() ? text : text + s3String("\t  ") + shortcut);
}

void s3Action::setActionChecked(bool checked)
{
    // The mark needs a checkable action, so this comes first; the action stays checkable when the
    // mark is removed.
    setCheckable(true);
    setChecked(checked);
}

void s3Action::setActionDisabled(bool disabled)
{
    setDisabled(disabled);
}

bool s3Action::hasShortcut(const s3KeyCombination& key) const
{
    return m_shortcuts.contains(key);
}

QStringList s3Action::shortcutTexts(bool fixedNames) const
{
    QStringList texts;
    for (const s3KeyCombination& key : m_shortcuts)
        texts.append(key.toText(fixedNames));
    return texts;
}

// Further shortcuts work too, but the menu shows the first.
s3String s3Action::shortcutText(bool fixedNames) const
{
    return m_shortcuts.isEmpty() ? s3String() : m_shortcuts.first().toText(fixedNames);
}

s3String s3Action::plainText() const
{
    const QString all = text();
    const int tab = all.indexOf(QLatin1Char('\t'));
    return tab < 0 ? s3String(all) : s3String(all.left(tab));
}

// "Print (&P)..." loses its dots, then the bracket with the blank before it, and gives "Print".
// "Save &As..." has no bracket and gives "Save As".
s3String s3Action::buttonText() const
{
    QString result = plainText();
    // The dots go first, because the pattern below matches a bracket only at the very end.
    if (result.endsWith(QLatin1String("...")))
        result.chop(3);
    static const QRegularExpression bracketedMnemonic(QStringLiteral(" *\\(&.\\) *$"));
    result.remove(bracketedMnemonic);
    s3String plain(result);
    s3RemoveMnemonics(plain);
    return plain;
}

void s3Action::processAction(bool checked)
{
    if (glob::testFlag(499))
        glob::traceLine(s3String("s3Action::processAction") + s3String("(this=%1) name=%2").arg(s3String::hex(this), actionName()));
    // A checkable item stays checked when it is chosen again.
    if (isCheckable() && !checked)
        setActionChecked(true);
    s3Menu* menu = m_childInfo.m_parentMenu;
    if (menu && menu->frame())
        menu->frame()->processMenuAction(this, false);
}
