// What every screen's model does with a user action: the base dispatch, the
// window menu with its process-wide list, the table actions of the menu and
// the helpers that enable and check menu items and their tool buttons.
#include "model/s3eventmodel.h"

#include "dialog/s3listboxdialog.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "dialog/s3windowopeners.h"
#include "event/s3event.h"
#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "frame/s3doctitlechanges.h"
#include "menu/s3menu.h"
#include "frame/s3focusfunctions.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3windowfunctions.h"
#include "widget/edit/s3editinterface.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3imagenames.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QVarLengthArray>
#include <QVector>

#include <memory>

// Runs user actions by their name and keeps the menus in step with what can be done at the moment.
// recvEvent tests the action name branch by branch, and a menu event that no branch has taken goes
// on to windowMenuCommand by its id. That id stands for a place in s_windowMenuModels, a list
// shared by all models with the last registered or activated one first, so updateWindowListMenu
// has to rewrite the entries when that order changes. updateMenuActions sets the table items from
// the focused table and then calls updateWindowListMenu. Both keep what they found in m_menuCache
// and look again once m_childGeneration has moved.
QList<s3EventModel*> s3EventModel::s_windowMenuModels;
// The model that the action WindowActivateHome brings to the front. It is null while no home model
// is registered, and activateModel then returns false.
s3EventModel* s3EventModel::s_homeModel = nullptr;

namespace {
// Ten ids for window entries, 9990 to 9999, followed directly by the id of the entry that opens
// the full list. The loops in updateWindowListMenu run from the first to the last of the three
// constants, so no other menu item may use an id in between.
const int kFirstWindowId = 9990;
const int kLastWindowId = 9999;
const int kMoreWindowsId = 10000;

// An entry that opens a submenu also has a parent menu, so the missing m_menu is what tells a
// plain item from it. Ids of zero and below do not count as items.
bool isMenuItem(const s3ChildInfo& child)
{
    return child.m_parentMenu != nullptr && child.m_menu == nullptr && child.m_itemId > 0;
}

s3String boolText(bool value) { return s3String(QString::fromLatin1(value ? "true" : "false")); }

s3String keyboardHelpKey(int actionFunction)
{
    if (actionFunction == 9 || actionFunction < 9 || actionFunction > 19)
        return s3Literal("0.9.0");
    return s3Literal("0.9.0.%1").arg(actionFunction - 9);
}
} // namespace

// Looks the whole name up in a fixed table and returns an empty string for a name that is not
// there. isExtern is set from the name alone, before the lookup, so it can be true although no
// context was found.
s3String s3HelpContextOfAction(const s3String& actionName, bool& isExtern)
{
    isExtern = actionName.contains(QLatin1String("Extern"));
    static const struct
    {
        const char* name;
        const char* context;
    } contexts[] = {
        {"HelpContents", "HELP_CONTEXT_UNDEF"},
        {"HelpContentsExtern", "HELP_CONTEXT_UNDEF"},
        {"HelpScreen", "HELP_CONTEXT_MASK"},
        {"HelpScreenExtern", "HELP_CONTEXT_MASK"},
        {"HelpField", "HELP_CONTEXT_FIELD"},
        {"HelpFieldExtern", "HELP_CONTEXT_FIELD"},
        {"HelpZUB", "HELP_CONTEXT_ZUB"},
        {"HelpZUBExtern", "HELP_CONTEXT_ZUB"},
    };
    for (const auto& entry : contexts)
        if (actionName == QLatin1String(entry.name))
            return s3String(QString::fromLatin1(entry.context));
    return s3String();
}

// Rests on the table of contexts having no empty entry, since an empty result is what marks a name
// as no help action. HelpKeyboard and HelpAbout are not in the table and are therefore handled by
// branches of their own in recvEvent.
bool s3IsHelpAction(const s3String& actionName)
{
    bool isExtern = false;
    return !s3HelpContextOfAction(actionName, isExtern).isEmpty();
}

namespace {
// A password field's text never reaches a trace: it shows as present or empty.
bool isSecretField(s3IWidget* w)
{
    // A widget without an edit interface has no password to hide and counts as not secret.
    const s3EditInterface* edit = s3EditInterfaceOf(w);
    return edit != nullptr && edit->isPasswordField();
}
} // namespace

void s3EventModel::testEvent(const s3String& className, const s3Event& event)
{
    // The event carries two child records: the field it happened on and the action that was
    // chosen. The trace writes the action's half first, as a tail that is then set behind the
    // field's half.
    const s3ChildInfo& field = event.fieldChildInfo();
    const s3ChildInfo& action = event.actionChildInfo();
    const s3String tail = s3Literal("text='%1' logicalColumnIndex=%2 rowIndex=%3, actionFunction='%4' "
                                    "actionIsTableItem=%5 actionID=%6 actionName='%7'")
                              .arg(isSecretField(event.widget())
                                       ? s3String(event.fieldText().isEmpty() ? "empty" : "present")
                                       : event.fieldText(),
                                   QString::number(event.columnIndex()),
                                   QString::number(event.itemIndex()), s3Func2s3String(action.m_function),
                                   boolText(action.isTableItem()), QString::number(action.m_s3Item.m_s3ID),
                                   action.name());
    s3TestausProxy::instance()->write(
        s3Literal("%1::testEvent() type='%2' function='%3' isTableItem=%4 id=%5 type='%6' name='%7' %8")
            .arg(className, s3EventTypeName(event.type()), s3Func2s3String(field.m_function),
                 boolText(field.isTableItem()), QString::number(field.m_s3Item.m_s3ID), field.m_s3Item.m_s3Type,
                 field.name(), tail));
}

void s3EventModel::recvEvent(s3Event& event)
{
    // The event is traced before anything is done with it, so the line is there even when the
    // action closes the window or returns early.
    if (glob::testFlag(125))
        testEvent(s3Literal("s3EventModel"), event);
    const s3String action = event.actionName();
    // No return follows, so a help event still runs through the branches below. Its name matches
    // none of them, but an event of the menu type ends in windowMenuCommand, which ignores ids
    // outside its own range.
    if (s3IsHelpAction(action))
        requestHelp(s3String());
    if (action == QLatin1String("HelpKeyboard")) {
        requestHelp(keyboardHelpKey(event.actionKind()));
    } else if (action == QLatin1String("HelpAbout")) {
        showAboutBox();
    } else if (action == QLatin1String("AnsichtDefaultSize")) {
        if (s3DocWindow* frame = aktFrame())
            frame->resetToDefaultSize();
    } else if ((event.fieldKind() == 2 || event.fieldKind() == 3) &&
               (action == QLatin1String("OeffnenAnzeigen") || action == QLatin1String("OeffnenBearbeiten") ||
                event.type() == s3EventDblClick)) {
        // For field kinds 2 and 3 the text of the field names the image or file to open. A double
        // click counts like the two opening actions, and an empty field opens nothing.
        const s3String text = event.fieldText();
        if (text.isEmpty())
            return;
        // Editing, and kind 3 in either case, hands the file to the shell under its client path.
        // An icon name has no such file to edit, so it gets a message instead. Viewing a field of
        // kind 2 goes to the image container.
        if (action == QLatin1String("OeffnenBearbeiten") || event.fieldKind() == 3) {
            if (s3IsIconName(text))
                s3ErrorBox(this, s3Literal("EditInternalImage"), s3GetMessageText(7032), true);
            else
                shellOpen(s3ClientFilePath(text), s3String());
        } else {
            s3OpenImageContainer(this, text, s3GetMessageText(4300));
        }
    } else if (action == QLatin1String("TableColWidthMinimize") || action == QLatin1String("TableColWidthMinimizeAll") ||
               action == QLatin1String("TableColWidthReset") || action == QLatin1String("TableColWidthResetAll") ||
               action == QLatin1String("TableColOrderResetAll")) {
        // The event's widget decides which table is meant. The actions ending in "All" may also
        // come from elsewhere, for example from a menu while another field has the focus, and then
        // fall back to a registered table below.
        s3Table* table = event.widget() != nullptr ? event.widget()->toTable() : nullptr;
        if (table == nullptr && action.endsWith(QLatin1String("All"))) {
            // The second table is preferred to the first. Its notebook page is brought up so that
            // the user sees the table that is being changed.
            table = m_table2.m_widget != nullptr ? m_table2.m_widget : m_table.m_widget;
            if (table != nullptr)
                S3WindowSelectNotebookPage(table, true);
        }
        // An action for a single column has no fallback: without a table under the event there is
        // no column it could mean.
        if (table == nullptr)
            return;
        s3StopWatch watch;
        watch.start();
        if (action == QLatin1String("TableColOrderResetAll"))
            table->resetColumnOrderAndLocks();
        else {
            // The name carries both arguments. "TableColWidthResetAll" gives column -1, which
            // stands for all columns, and true for reset; "TableColWidthMinimize" gives the
            // event's own column and false.
            const bool all = action.endsWith(QLatin1String("All"));
            table->resizeColumnWidth(all ? -1 : event.columnIndex(), action.contains(QLatin1String("Reset")),
                                     s3KeyboardModifiers());
        }
        if (glob::testFlag(203))
            s3TestausProxy::instance()->write(s3Literal("s3EventModel::recvEvent(actionName='%1') t = %2 ms")
                                                  .arg(action, QString::number(watch.elapsed())));
    } else if (action == QLatin1String("TabelleKopiereMarkierteZeilen")) {
        s3Table* table = event.widget() != nullptr ? event.widget()->toTable() : nullptr;
        // Copies nothing unless the table marks rows by their label, the same condition under
        // which updateMenuActions enables the item.
        if (table != nullptr && table->isLabelRowMarking())
            s3SetClipboardText(table->markedRowsContent(nullptr));
    } else if (action == QLatin1String("TabelleZeileGeheZu")) {
        // The second table goes before the first, and the tree is asked when there is no table at
        // all. With none of the three the count is 0 and nothing happens.
        s3Table* table = m_table2.m_widget != nullptr ? m_table2.m_widget : m_table.m_widget;
        const int count = table != nullptr ? table->rowCount() : m_tree.m_widget != nullptr ? m_tree.m_widget->rowCount()
                                                                                            : 0;
        if (count > 1) {
            // The user counts rows from 1 while itemIndex counts from 0, so index 4 is offered as
            // 5. With no current row the index is raised to 0 and row 1 is offered.
            s3String prompt = s3GetMessageText(4558);
            prompt.replace(QLatin1String("%1"), QString::number(count));
            s3ReadStringDialog(this, s3Literal("TabelleZeileGeheZu"), s3GetMessageText(4559), prompt,
                               QString::number(qMax(event.itemIndex(), 0) + 1), 1, 0, 10, false, true, false,
                               anyCharInNumberFields(), false, nullptr);
        } else if (count == 1 && event.itemIndex() < 0 && !isAktFrameZoomWindow()) {
            // With a single row there is nothing to ask, so it is focused directly. If the table
            // is null here, the count of 1 came from the tree, and so m_tree.m_widget is set.
            if (table != nullptr)
                S3SetFocusTableCell(table, 0, table->firstFocusColumn());
            else
                m_tree.m_widget->setCurrentRow(0);
        }
    } else if (action == QLatin1String("FileCancelClose")) {
        endModel();
    } else if (action == QLatin1String("WindowActivateHome")) {
        activateModel(s_homeModel);
    } else if (event.type() == s3EventMenu) {
        // Reached by menu events that no name above has claimed. The entries of the window list
        // are made without a name and with their id in m_s3ID, so this is where a click on them
        // arrives.
        windowMenuCommand(event.actionChildInfo().m_s3Item.m_s3ID);
    }
}

// --- The window menu ------------------------------------------------------------------------

void s3EventModel::registerWindowMenu(bool isHome)
{
    // A new model goes to the front of the list, as an activated one does. Registering a second
    // home model replaces the first as the target of WindowActivateHome.
    if (isHome)
        s_homeModel = this;
    s_windowMenuModels.prepend(this);
    if (glob::testFlag(123))
        s3TestausProxy::instance()->write(s3Literal("s3EventModel::registerWindowMenu(this=%1) size=%2")
                                              .arg(s3String::hex(static_cast<const void*>(this)))
                                              .arg(s_windowMenuModels.size()));
}

void s3EventModel::unregisterWindowMenu()
{
    // The home pointer is cleared with the model, otherwise WindowActivateHome would reach for an
    // object that has left the list.
    if (s_homeModel == this)
        s_homeModel = nullptr;
    // removeOne stands on the left of the condition so that it runs whether or not the flag is
    // set. The trace is written only if the model was in the list.
    if (s_windowMenuModels.removeOne(this) && glob::testFlag(123))
        s3TestausProxy::instance()->write(s3Literal("s3EventModel::unregisterWindowMenu(this=%1) size=%2")
                                              .arg(s3String::hex(static_cast<const void*>(this)))
                                              .arg(s_windowMenuModels.size()));
}

bool s3EventModel::activateModel(s3EventModel* model)
{
    // The null test must come first because the frame is asked of the model. When the window
    // cannot be brought to the front the order of the list stays as it was.
    if (model == nullptr || !s3SetForegroundWindow(model->aktFrame()))
        return false;
    // Taking the model out and putting it in front keeps the list in order of last use: with A, B,
    // C in the list, activating C gives C, A, B. The window menus of the models notice the new
    // order at their next update.
    s_windowMenuModels.removeAll(model);
    s_windowMenuModels.prepend(model);
    return true;
}

// The result says whether the id belongs to the window menu, not whether a window came to the
// front. An id such as 9995 gives true even if the list has fewer than six models.
bool s3EventModel::windowMenuCommand(int id)
{
    if (id >= kFirstWindowId && id <= kLastWindowId) {
        activateWindowMenuEntry(id);
        return true;
    }
    if (id == kMoreWindowsId) {
        showMoreWindowsDialog();
        return true;
    }
    return false;
}

void s3EventModel::activateWindowMenuEntry(int id)
{
    // The inverse of kFirstWindowId + i in updateWindowListMenu. Id 9992 means the third model of
    // the list as it stands at the click, with this model and the home model counted although they
    // have no entry of their own.
    const int index = id - kFirstWindowId;
    if (index < 0 || index >= s_windowMenuModels.size())
        return;
    activateModel(s_windowMenuModels.at(index));
}

void s3EventModel::showMoreWindowsDialog()
{
    // The models of the rows are kept until activateListedWindow gets the chosen row number, so
    // they are collected before the dialog is opened.
    m_windowListModels.clear();
    QList<s3ListBoxDialogRow> rows;
    for (s3EventModel* model : s_windowMenuModels) {
        // A skipped model must be left out of the rows and of m_windowListModels alike, since a
        // row number is used as the index into that list. The home model does appear here, unlike
        // in the numbered menu entries.
        if (model == this || model == nullptr)
            continue;
        s3ListBoxDialogRow row;
        row.columns << model->aktFrameTitle();
        rows.append(row);
        m_windowListModels.append(model);
    }
    s3ListBoxDialog(this, s3Literal("MORE_MASK_WINDOWS"), s3GetMessageText(3413), QStringList(QString()),
                    QStringList(QStringLiteral("-")), rows, false, false, -1, true, nullptr);
}

void s3EventModel::activateListedWindow(int row)
{
    // A row outside the listed ones, such as -1 for no choice, is ignored.
    if (row >= 0 && row < m_windowListModels.size())
        activateModel(m_windowListModels.at(row));
}

s3String s3EventModel::windowMenuModelsText()
{
    s3String text;
    int count = 0;
    // Null entries are passed over without using up a number, so the lines run mask1, mask2 and so
    // on without a gap.
    for (s3EventModel* model : s_windowMenuModels)
        if (model != nullptr)
            text += s3Literal("mask%1 = %2\n").arg(QString::number(++count), model->aktFrameTitle());
    return text;
}

// --- What the last menu update found and wrote --------------------------------------------

namespace {
// The order must match the names array in updateMenuActions, which is indexed with these values.
// MenuItemCount has to stay last because it sizes the arrays of the cache.
enum MenuItem { CopyRows,
                MarkRow,
                MarkColumn,
                MoveColumn,
                LockColumn,
                ResetOrder,
                Sort,
                SortMore,
                WidthMinimize,
                WidthReset,
                GotoRow,
                MenuItemCount };
}

// The menu update runs on every focus change. Looking up eleven actions by
// name, reading dictionary texts and formatting the window list each time
// costs far more than setting the states, so the update keeps what it found:
// the actions stay valid while no child registers or leaves (a new or deleted
// item always does), and the texts and the list are rewritten only when what
// they are made of changed. The states themselves are compared with the
// actions every time, so that nothing depends on an earlier update.
struct s3EventModel::MenuCache
{
    // Starts at the largest value rather than 0, so that the first update finds a difference and
    // looks the actions up.
    quint64 generation = ~quint64(0);
    s3Menu* menu = nullptr;
    // Weak pointers, since the menu's items can be deleted while the cache lives on; a deleted one
    // reads as null.
    QPointer<s3Action> actions[MenuItemCount];
    // The message a toggling action shows and its text as written.
    int message[MenuItemCount] = {};
    // Read back from the action after writing rather than taken from the dictionary, so that the
    // later comparison is made with what the action really holds.
    QString written[MenuItemCount];
    // Set when an action changed since its text was last checked, so that
    // an unchanged action's text is not copied out on every focus move.
    bool changed[MenuItemCount] = {};
    // The receiver of the found actions' change signals: renewed, and so
    // disconnected, with the actions.
    std::unique_ptr<QObject> watcher;

    // The window list: the submenu of the current frame and what it lists.
    quint64 listGeneration = ~quint64(0);
    // Kept for comparison with the current frame and not followed, because the window may be gone
    // by the next update.
    s3DocWindow* listFrame = nullptr;
    bool listZoom = false;
    QPointer<s3Menu> windowMenu;
    // True once the list has been written completely. While it is false the next update writes the
    // list again.
    bool listed = false;
    struct Listed
    {
        // The place in the models vector is the place in s_windowMenuModels at the time of
        // writing, null entries and this model included.
        s3EventModel* model;
        s3DocWindow* frame;
        QString title;
    };
    QVector<Listed> models;
    // The count of title changes when the titles were last found as listed.
    quint64 titleChanges = ~quint64(0);
    s3EventModel* home = nullptr;
    // The menu's item for the home window and, below, its text as last written; a text changed by
    // someone else is found by comparing the two.
    QPointer<s3Action> homeItem;
    QString homeWritten;
};

// Has to stand where MenuCache is a complete type, since its destructor must run: it destroys the
// watcher and with it the connections that refer to the cache.
void s3EventModel::MenuCacheDeleter::operator()(MenuCache* cache) const { delete cache; }

namespace {
// The frame's title as it stood when it was listed.
bool sameTitle(s3DocWindow* frame, const QString& title)
{
    // A model without a frame is listed with an empty title, so a null frame matches exactly that.
    return frame != nullptr ? frame->hasTitle(title) : title.isEmpty();
}
} // namespace

void s3EventModel::updateWindowListMenu()
{
    // Whichever of the two update methods runs first creates the cache.
    if (!m_menuCache)
        m_menuCache.reset(new MenuCache);
    MenuCache& cache = *m_menuCache;
    s3DocWindow* frame = aktFrame();
    const bool zoom = isAktFrameZoomWindow();
    // The submenu belongs to one frame and is registered under a different name key in a zoom
    // window, so a change of either makes a new search necessary, as does any change in the
    // registry. What was listed in the former submenu says nothing about the new one.
    if (cache.listGeneration != m_childGeneration || cache.listFrame != frame || cache.listZoom != zoom) {
        static const s3String windowMenuName = s3Literal("Fenster");
        s3ChildInfo* child = nullptr;
        cache.windowMenu = findChild(s3ChildNameKey{windowMenuName, zoom}, child, frame) ? child->m_menu : nullptr;
        cache.listFrame = frame;
        cache.listZoom = zoom;
        cache.listed = false;
    }
    s3Menu* menu = cache.windowMenu.data();
    if (menu == nullptr) {
        // Remembering the generation here spares a window without this submenu the search on the
        // following updates, until a child registers or leaves.
        cache.listGeneration = m_childGeneration;
        return;
    }

    // The home window gets no entry that leads to itself.
    s3EventModel* home = s_homeModel != this ? s_homeModel : nullptr;
    // Unchanged: the same models in the same order with the same titles, and
    // no item of the window came or went since the list was written.
    bool same = cache.listed && cache.listGeneration == m_childGeneration && cache.home == home &&
                cache.models.size() == s_windowMenuModels.size();
    // A counter of title changes in any window. If it stands where it stood after the last check,
    // the titles need not be compared one by one.
    const quint64 titleChanges = s3DocWindowTitleChanges();
    const bool titlesChecked = cache.titleChanges == titleChanges;
    for (int i = 0; same && i < cache.models.size(); ++i) {
        const MenuCache::Listed& listed = cache.models.at(i);
        s3EventModel* model = s_windowMenuModels.at(i);
        // The live model is asked for its frame, and the listed frame is used only after it has
        // proved equal to that one. A listed pointer whose window has gone is therefore compared
        // but not followed.
        same = listed.model == model &&
               (model == nullptr || (listed.frame == model->aktFrame() &&
                                     (titlesChecked || sameTitle(listed.frame, listed.title))));
    }
    // Noted only when all titles matched, so that the next update can skip comparing them. In the
    // other case the rewrite below takes the new count.
    if (same)
        cache.titleChanges = titleChanges;
    // Something else may have set this item's text through the menu; a difference from what was
    // written leads to a rewrite.
    if (same && home != nullptr && !cache.homeItem.isNull())
        same = cache.homeItem->text() == cache.homeWritten;
    if (same)
        return;

    // Withdrawn before the first change and given back after the last, so a half-written menu does
    // not pass for a finished one.
    cache.listed = false;
    cache.home = home;
    cache.models.clear();
    for (s3EventModel* model : qAsConst(s_windowMenuModels)) {
        s3DocWindow* modelFrame = model != nullptr ? model->aktFrame() : nullptr;
        // Every model gets a record, even those that receive no entry, because the loops above and
        // below use the same index for this vector and for s_windowMenuModels.
        cache.models.append({model, modelFrame, modelFrame != nullptr ? QString(modelFrame->title()) : QString()});
    }
    cache.homeWritten.clear();
    cache.homeItem = nullptr;
    if (home != nullptr) {
        static const s3String homeName = s3Literal("WindowActivateHome");
        menu->setItemText(homeName, s3Literal("&1  ") + home->aktFrameTitle());
        // The item may be absent from this menu; then homeItem stays null and its text is left out
        // of later comparisons.
        cache.homeItem = menu->findAction(homeName);
        if (!cache.homeItem.isNull())
            cache.homeWritten = cache.homeItem->text();
    }
    struct Entry
    {
        int id;
        s3String text;
        int tip;
    };
    // Holds at most nine windows and the entry for more, so the inline places are not outgrown and
    // no heap memory is needed.
    QVarLengthArray<Entry, 11> wanted;
    int n = 1;
    for (int i = 0; i < s_windowMenuModels.size(); ++i) {
        s3EventModel* model = s_windowMenuModels.at(i);
        // Skipped before the limits are tested, so that this model or the home model at the end of
        // the list does not bring up the entry for more windows.
        if (model == this || model == s_homeModel)
            continue;
        const int id = kFirstWindowId + i;
        // Either limit can end the list first. With this model at place 0, the home model at 1 and
        // nine others behind them, places 2 to 9 get the ids 9992 to 9999 and the digits 1 to 8;
        // place 10 would need id 10000, so the entry for more windows stands there instead.
        if (id > kLastWindowId || n > 9) {
            wanted.append({kMoreWindowsId, s3GetMessageText(3780) + s3Literal("..."), 3781});
            break;
        }
        // The digit counts the entries shown, the id the places in the list. With this model first
        // and two others after it, the entries are 9991 with &1 and 9992 with &2.
        wanted.append({id, s3Literal("&%1  %2").arg(QString::number(n), s3String(cache.models.at(i).title)), 3782});
        ++n;
    }
    // Entries that already stand as wanted are left alone.
    int present = 0;
    for (int id = kFirstWindowId; id <= kMoreWindowsId; ++id)
        if (menu->findAction(id) != nullptr)
            ++present;
    // Equal counts and every wanted id found with its text prove the two sets equal, since the
    // wanted ids are all different. The count alone would miss an id that moved, the texts alone
    // an entry left over.
    bool unchanged = present == wanted.size();
    for (int k = 0; unchanged && k < wanted.size(); ++k) {
        const s3Action* action = menu->findAction(wanted[k].id);
        unchanged = action != nullptr && action->text() == wanted[k].text;
    }
    if (!unchanged) {
        // One difference replaces the whole list. New items are added one after another, so
        // deleting all of them first keeps the entries in the order of the digits.
        for (int id = kFirstWindowId; id <= kMoreWindowsId; ++id)
            if (menu->findAction(id) != nullptr)
                menu->deleteItem(id);
        for (const Entry& entry : wanted) {
            s3ChildInfo item;
            // This model receives the click. The id is entered twice: recvEvent passes m_s3ID to
            // windowMenuCommand, while m_itemId is the id under which the item is found in the
            // menu.
            item.m_eventModel = this;
            item.m_s3Item.m_s3ID = entry.id;
            item.m_itemId = entry.id;
            menu->addItem(item, entry.text, QStringList(), s3GetMessageText(entry.tip));
        }
    }
    // Written: the items of the window stand as the registry now has them.
    cache.listed = true;
    // Both counters are read after the items were deleted and added. A generation taken before
    // would be out of date at once, and each update would write the list again.
    cache.titleChanges = s3DocWindowTitleChanges();
    cache.listGeneration = m_childGeneration;
}

// --- Menu actions and table actions -----------------------------------------------------------

void s3EventModel::setMenuActionReadOnly(s3Menu* menu, const s3String& actionName, bool readOnly)
{
    if (menu == nullptr)
        return;
    // A name the menu does not have is passed over. The state is set by id so that the window's
    // tool buttons follow.
    if (s3Action* action = menu->findAction(actionName))
        setMenuIdReadOnly(menu, action->id(), readOnly);
}

void s3EventModel::setMenuIdReadOnly(s3Menu* menu, int id, bool readOnly)
{
    // The menu sets the action and, when its state really changes, the
    // window's tool buttons of that id.
    if (menu != nullptr)
        menu->setItemDisabled(id, readOnly);
}

void s3EventModel::setMenuItemChecked(const s3String& name, bool checked)
{
    if (name.isEmpty())
        return;
    NameRange range;
    if (!getS3NameChildIterPair(s3ChildNameKey{name, false}, range))
        return;
    QList<s3ChildInfo> items;
    // One name may stand for several items, in different menus or windows, and all of them are
    // set. They are copied first, so that a change in the registry while setting them cannot spoil
    // the range.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.m_parentMenu != nullptr && it->second.m_menu == nullptr && it->second.m_itemId >= 1)
            items.append(it->second);
    for (const s3ChildInfo& item : items)
        setMenuIdChecked(item.m_parentMenu, item.m_itemId, checked);
}

void s3EventModel::setMenuIdChecked(s3Menu* menu, int id, bool checked)
{
    // Ids below 1 belong to no item, the same limit that isMenuItem draws.
    if (menu == nullptr || id < 1)
        return;
    menu->setItemChecked(id, checked);
}

// Finds the actions if the registry or the menu has changed, sets their states and toggling texts
// from the focused table, and brings the window list up to date last. Without a window menu none
// of this is done.
void s3EventModel::updateMenuActions()
{
    s3Menu* menu = aktFrameWindowMenu();
    if (menu == nullptr)
        return;
    s3DocWindow* frame = aktFrame();
    if (!m_menuCache)
        m_menuCache.reset(new MenuCache);
    MenuCache& cache = *m_menuCache;
    // Must list the names in the order of the MenuItem enum. Built once, since the method runs on
    // every focus change.
    static const s3String names[MenuItemCount] = {
        s3Literal("TabelleKopiereMarkierteZeilen"), s3Literal("TabelleZeileMarkieren"), s3Literal("TabelleSpalteMarkieren"),
        s3Literal("TabelleMarkierteSpalteVerschieben"), s3Literal("TabelleSpalteLock"), s3Literal("TableColOrderResetAll"),
        s3Literal("TabelleSpalteSortieren"), s3Literal("TabelleSpalteSortierenZusaetzlich"),
        s3Literal("TableColWidthMinimize"), s3Literal("TableColWidthReset"), s3Literal("TabelleZeileGeheZu")};
    if (cache.generation != m_childGeneration || cache.menu != menu) {
        // Found through the child registry (one hash probe per name) rather
        // than the menu's walk over all its items.
        for (int item = 0; item < MenuItemCount; ++item) {
            const s3String& name = names[item];
            s3Action* found = nullptr;
            // Children of all windows share the registry, so the first child of the name may
            // belong to another window's menu. The loop goes on until an item's id is found in
            // this menu and its action carries the name as well.
            const auto group = m_nameIndex.constFind(s3ChildNameKey{name, false});
            if (group != m_nameIndex.constEnd())
                for (auto [it, left] = std::make_pair(group->first, group->count); found == nullptr && left > 0;
                     ++it, --left)
                    if (isMenuItem(it->second))
                        if (s3Action* action = menu->findAction(it->second.m_itemId);
                            action && action->actionName() == name)
                            found = action;
            // The menu's own search is the fallback for an action that the registry did not lead
            // to. Setting the message to 0 makes setText write the text of a newly found action in
            // any case.
            cache.actions[item] = found != nullptr ? found : menu->findAction(name);
            cache.message[item] = 0;
        }
        // Replacing the watcher destroys the former one, which ends its connections; otherwise
        // actions no longer cached would go on setting these flags.
        cache.watcher = std::make_unique<QObject>();
        // The function connected here holds a reference to the cache. That holds good because the
        // watcher is a member of the cache and ends with it.
        for (int item = 0; item < MenuItemCount; ++item)
            if (s3Action* action = cache.actions[item].data())
                QObject::connect(action, &QAction::changed, cache.watcher.get(),
                                 [&cache, item] { cache.changed[item] = true; });
        cache.menu = menu;
        cache.generation = m_childGeneration;
    }
    const auto readOnly = [menu, &cache](MenuItem item, bool off) {
        menu->setActionDisabled(cache.actions[item].data(), off);
    };
    const auto setText = [&cache](MenuItem item, int message) {
        s3Action* action = cache.actions[item].data();
        if (action == nullptr)
            return;
        // The changed signal also comes for a new enabled or checked state, so a set flag only
        // means that the text must be compared. If it still stands as written, the flag is cleared
        // and nothing is set.
        if (cache.message[item] == message && (!cache.changed[item] || action->text() == cache.written[item])) {
            cache.changed[item] = false;
            return;
        }
        action->setActionText(s3GetMessageText(message));
        cache.message[item] = message;
        cache.written[item] = action->text();
        // Cleared last, because writing the text can itself raise the flag through the watcher.
        cache.changed[item] = false;
    };
    if (frame->isNormalWindow()) {
        s3Table* table = nullptr;
        // Only a registered table that has the focus counts. With the focus in any other field
        // table stays null, and the items that act on a single table are disabled.
        s3IWidget* focus = frame->newFocus();
        if (focus != nullptr && focus == m_table.m_widget)
            table = m_table.m_widget;
        else if (focus != nullptr && focus == m_table2.m_widget)
            table = m_table2.m_widget;
        // Without a table, row and column become -1, and the tests for column >= 0 below turn the
        // column items off.
        const s3TableCell cell = table != nullptr ? table->currentCell() : s3TableCell(nullptr, -1, -1);
        const int row = cell.m_rowIndex;
        const int column = cell.m_logicalColumnIndex;
        readOnly(CopyRows, !(table != nullptr && table->isLabelRowMarking()));
        const bool canMarkRows = table != nullptr && table->rowCount() >= 1 && table->isRowMarkingEnabled();
        readOnly(MarkRow, !canMarkRows);
        setText(MarkRow, table != nullptr && table->isRowMarked(row) ? 5172 : 3774);
        const bool columnLocked = column >= 0 && table != nullptr && table->isColumnLocked(column);
        // A locked column cannot be marked, and marking comes before moving.
        readOnly(MarkColumn, !(column >= 0 && table != nullptr && !columnLocked));
        setText(MarkColumn, column >= 0 && table != nullptr && table->isColumnMarked(column) ? 4029 : 3965);
        // The first marked column is the one to move and the current column is the target. The
        // reason canMoveColumn gives for a refusal is not needed here, as the item is simply
        // disabled.
        bool canMove = false;
        if (table != nullptr)
            for (int c = 0; c < table->columnCount(); ++c)
                if (table->isColumnMarked(c)) {
                    s3String message;
                    canMove = table->canMoveColumn(column, c, message);
                    break;
                }
        readOnly(MoveColumn, !canMove);
        readOnly(LockColumn, !canMarkRows);
        setText(LockColumn, columnLocked ? 4785 : 4784);
        // Looks at both tables whatever has the focus, since the action can work without a table
        // under the event.
        readOnly(ResetOrder, !((m_table.m_widget != nullptr && m_table.m_widget->hasLockedOrMovedColumn()) ||
                               (m_table2.m_widget != nullptr && m_table2.m_widget->hasLockedOrMovedColumn())));
        // isSortAllowed is asked only after canMarkRows, which already includes that there is a
        // table with at least one row.
        bool canSort = canMarkRows;
        if (canSort) {
            s3String message;
            canSort = isSortAllowed(table, message);
        }
        readOnly(Sort, !canSort);
        readOnly(SortMore, !canSort);
        readOnly(WidthMinimize, table == nullptr);
        readOnly(WidthReset, table == nullptr);
        // The same preference as in recvEvent. One row is enough here because recvEvent then
        // focuses it directly when no row is current.
        s3Table* gotoTable = m_table2.m_widget != nullptr ? m_table2.m_widget : m_table.m_widget;
        readOnly(GotoRow, !((m_tree.m_widget != nullptr && m_tree.m_widget->rowCount() >= 1) ||
                            (gotoTable != nullptr && gotoTable->rowCount() >= 1)));
    } else if (frame->isZoomWindow()) {
        // Two rows are needed in a zoom window, where recvEvent does nothing for a single one. The
        // other table items keep the state they have.
        readOnly(GotoRow, !(m_table.m_widget != nullptr && m_table.m_widget->rowCount() >= 2));
    }
    // Comes after both branches, so the window list is kept up to date for every kind of frame
    // that has a window menu.
    updateWindowListMenu();
}
