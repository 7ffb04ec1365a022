// The standard context menu of a widget: its handler's request decides which
// groups of entries fit, one builder adds them in their fixed order, and the
// chosen entry's name goes to the window as a context-menu command. The
// customisers' block (scripting-facility switches and viewers) follows the
// session's permissions.
#include "event/s3inputhandlerbase.h"

#include "comm/connection.h"
#include "event/s3contextmenurequest.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "menu/s3popupmenu.h"
#include "model/s3eventmodel.h"
#include "s3startvalues.h"
#include "widget/s3iwidget.h"

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QPointer>

namespace {

s3String message(int number)
{
    return s3GetMessageText(number);
}

// Number 0 stands for an entry without text, which is how marker() builds its structural entries.
// The action name is read as Latin-1, so it must stay within that character set.
void add(s3ContextMenu* menu, int number, const char* action, bool disabled = false, bool checked = false)
{
    menu->addItem(number ? message(number) : s3String(), s3String(QString::fromLatin1(action)), disabled, checked);
}

// The structure travels as entries whose action is a sign: "-" for a separator, "+-" for the end
// of a submenu. A submenu begun with openSub() must be closed by its own "+-", otherwise the
// entries that follow would land inside it.
void marker(s3ContextMenu* menu, const char* marker)
{
    add(menu, 0, marker);
}

void openSub(s3ContextMenu* menu, const s3String& title)
{
    menu->addItem(title, s3String("++"), false, false);
}

bool startsWithNoCase(const s3String& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

// The position is in the widget's coordinates and is mapped to the screen first; without a widget,
// or when the mapping fails, no menu appears. The virtual initContextMenu() fills the menu, so a
// derived handler decides on its content while opening and sending stay here.
void s3InputHandlerBase::showContextMenu(const s3Point& pos)
{
    // While a menu of this handler is open, a further request is dropped instead of stacking a
    // second menu on the first.
    if (m_contextMenuBusy || !m_IWidget)
        return;
    QPoint global(pos.x(), pos.y());
    if (!s3MapToGlobal(m_IWidget, global))
        return;
    // Watches the handler itself. If it is destroyed while exec() runs, the pointer turns null and
    // no member may be touched any more, not even the busy flag.
    QPointer<s3InputHandlerBase> self(this);
    s3ContextMenu menu(m_IWidget, s3String());
    initContextMenu(&menu);
    m_contextMenuBusy = true;
    s3String chosen;
    menu.exec(global, chosen);
    // The widget may have gone while the menu was open.
    if (self.isNull())
        return;
    // Cleared before the command is sent, so a command that leads back to this method finds the
    // way free. An empty name means that nothing is sent.
    m_contextMenuBusy = false;
    if (!chosen.isEmpty())
        s3ProcessMenuCommand(m_IWidget, chosen);
}

// The default for handlers without entries of their own: the request asks for the screen
// information alone. Help and file entries can still appear, because they depend on the window and
// the model rather than on a flag that is set here.
void s3InputHandlerBase::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_screenInfo = true;
    doInitContextMenu(menu, request);
}

// Turns the request's flags into entries, strictly from top to bottom, so the order of the blocks
// is the order in the menu. Flags ask for groups; read-only state, model and window menu then lock
// or drop single entries. A null menu is ignored, and model and window menu may be null, so they
// are tested before use.
void s3InputHandlerBase::doInitContextMenu(s3ContextMenu* menu, const s3ContextMenuRequest& r)
{
    if (!menu)
        return;
    const s3ChildInfo* child = childInfo();
    // Needed as the output argument of the cast below; only the cast's success counts.
    s3Tree* tree = nullptr;
    // The file submenus need a child that has an item type, or whose window is a table or a tree.
    const bool hasItem = child && (!child->m_s3Item.m_s3Type.isEmpty() ||
                                   (child->m_win && (child->m_win->toTable() || s3CastToTree(child->m_win, tree))));
    s3StopWatch watch(true);
    watch.start();
    const s3Menu* windowMenu = s3GetWindowMenu(m_IWidget);
    const bool readOnly = isEditReadOnly();
    s3EventModel* model = eventModel();

    if (r.m_commandOverview) {
        openSub(menu, message(3593));
        add(menu, 3594, "NeuOrdner");
        add(menu, 3595, "NeuKommando");
        marker(menu, "+-");
        marker(menu, "-");
        add(menu, 3772, "SeitenUeberschrift");
        marker(menu, "-");
        add(menu, 3773, "KommandosSpeichern");
        if (r.m_commandsSaveAs)
            add(menu, 3597, "KommandosSpeichernUnter");
        if (r.m_commandsFileRead)
            add(menu, 3596, "KommandosDateiEinlesen");
        marker(menu, "-");
    }
    // The three variants exclude one another and the first flag set wins: a request with both
    // m_edit and m_copyOnly gets the full edit group, not a second copy entry.
    if (r.m_edit) {
        add(menu, 3599, "EditUndo", readOnly);
        marker(menu, "-");
        add(menu, 3600, "EditCut", readOnly);
        add(menu, 3601, "EditCopy");
        add(menu, 3602, "EditPaste", readOnly);
        add(menu, 3603, "EditDelete", readOnly);
        marker(menu, "-");
        // A table cell gets no entry for selecting everything.
        if (!r.m_tableCell) {
            add(menu, 3604, "EditSelectAll");
            marker(menu, "-");
        }
    } else if (r.m_editWithoutUndo) {
        add(menu, 3600, "EditCut");
        add(menu, 3601, "EditCopy");
        add(menu, 3602, "EditPaste");
        add(menu, 3603, "EditDelete");
        marker(menu, "-");
    } else if (r.m_copyOnly) {
        add(menu, 3601, "EditCopy");
        marker(menu, "-");
    }
    if (r.m_folder) {
        openSub(menu, message(3594));
        add(menu, 3605, "OrdnerAufklappen");
        add(menu, 3606, "OrdnerZuklappen");
        marker(menu, "+-");
        marker(menu, "-");
    }
    if (r.m_findAccept) {
        add(menu, 3601, "EditCopy");
        marker(menu, "-");
        add(menu, 3607, "FindAcceptObject");
        marker(menu, "-");
    }
    // The action is the same in both cases, only the text differs. With object commands no
    // separator follows, because the object group comes directly below and ends with one of its
    // own.
    if (r.m_openSelection) {
        if (r.m_objectCommands) {
            add(menu, 4430, "AuswahlOeffnen", readOnly);
        } else {
            add(menu, 4431, "AuswahlOeffnen", readOnly);
            marker(menu, "-");
        }
    }
    if (r.m_objectReference || r.m_objectCommands) {
        add(menu, 3608, "ObjektNeu");
        add(menu, 3609, "ObjektKopieren");
        add(menu, 3611, "ObjektZeigen");
        add(menu, 3610, "ObjektAendern");
        add(menu, 8236, "ObjektInfoAufrufen");
        add(menu, 9196, "ObjektAktionAusfuehren");
        if (r.m_objectReference)
            add(menu, 7393, "ObjektVerweisinfo");
        marker(menu, "-");
    }
    if (r.m_openShow)
        add(menu, 4299, "OeffnenAnzeigen");
    if (r.m_openEdit)
        add(menu, 3612, "OeffnenBearbeiten");
    if (r.m_openShow || r.m_openEdit)
        marker(menu, "-");
    if (r.m_documentDelete || r.m_documentExtras) {
        // Read-only wins at once, and without a model nothing can be permitted. Otherwise a table
        // cell or a zoom window's frame follows the table's edit rule, and the rest follows the
        // header's.
        bool forbidden = readOnly;
        if (!forbidden) {
            if (!model)
                forbidden = true;
            else if (r.m_tableCell || model->isAktFrameZoomWindow())
                forbidden = model->editTableForbidden();
            else
                forbidden = model->editHeaderForbidden();
        }
        if (r.m_documentDelete)
            add(menu, 3603, "DocumentDelete", r.m_documentLocked || forbidden);
        // Deleting is locked when either condition holds, the extras only when both do. With
        // m_documentLocked set in an editable field, deletion is locked but the extras stay open;
        // the same goes for an unlocked document in a read-only field.
        if (r.m_documentExtras)
            menu->addItem(message(9343), s3String("DocumentExtras"), s3String(), s3String("icon:screen_extras"), s3String(),
                          r.m_documentLocked && forbidden);
        marker(menu, "-");
    }

    // Remembers that something was added since the last separator. The separator is drawn later
    // and only if this is set, so a group that adds nothing leaves no stray line.
    bool separator = false;
    const auto row = [&](int number, const char* action) {
        add(menu, number, action);
        separator = true;
    };
    // m_rowEditing is tested twice because the entries for appending and marking belong between
    // its two parts; merging the blocks would change the order of the menu.
    if (r.m_rowEditing) {
        row(3614, "TableRowInsert");
        row(3615, "TableRowDelete");
    }
    if (r.m_rowAppend)
        row(3613, "TabelleZeileAnfuegen");
    // The mark state selects the text; the action name sent to the window is the same.
    if (r.m_rowMarking)
        row(r.m_rowMarked ? 5172 : 3774, "TabelleZeileMarkieren");
    if (r.m_rowEditing)
        row(3775, "TabelleMarkierteZeilenEinfuegen");
    if (r.m_copyMarkedRows)
        row(2613, "TabelleKopiereMarkierteZeilen");
    if (r.m_tableCell && windowHasZoomFrame(m_IWidget))
        row(3616, "TabelleZeileLupe");
    if (separator) {
        marker(menu, "-");
        separator = false;
    }
    // Sorting entries stay visible but locked on a column that cannot be sorted. The submenu below
    // holds marking, moving, locking and the reset of the column order, which is enabled only once
    // the order has been changed.
    if (r.m_tableCell || r.m_tableHeading) {
        add(menu, 4782, "TabelleSpalteSortieren", !r.m_sortable);
        add(menu, 4783, "TabelleSpalteSortierenZusaetzlich", !r.m_sortable);
        marker(menu, "-");
        openSub(menu, message(7902));
        add(menu, r.m_columnMarked ? 4029 : 3965, "TabelleSpalteMarkieren", r.m_columnLocked);
        add(menu, 9241, "TabelleMarkierteSpalteVerschieben", !r.m_columnMovable);
        marker(menu, "-");
        // Both entries send the same action; the flags choose the text that fits the column's
        // present state.
        if (m_IWidget->offersColumnLocking()) {
            if (r.m_columnUnlocked)
                add(menu, 4784, "TabelleSpalteLock");
            if (r.m_columnLocked)
                add(menu, 4785, "TabelleSpalteLock");
            marker(menu, "-");
        }
        add(menu, 7901, "TableColOrderResetAll", !hasChangedColumnOrder());
        marker(menu, "+-");
        separator = true;
    }
    if (r.m_columnWidths) {
        openSub(menu, message(991));
        add(menu, 7475, "TableColWidthAutoAdjustAll");
        if (r.m_singleColumnWidths) {
            add(menu, 992, "TableColWidthMinimize");
            add(menu, 993, "TableColWidthReset");
        }
        add(menu, 994, "TableColWidthMinimizeAll");
        add(menu, 995, "TableColWidthResetAll");
        marker(menu, "+-");
        separator = true;
    }
    if (separator) {
        marker(menu, "-");
        separator = false;
    }
    // The order of the conditions matters: addFileMenuEntries() changes the menu, so it must come
    // last and run only when the others hold. Its result keeps the separator flag unset when no
    // submenu was added.
    if (hasItem && model && model->screenMode() != 5 && addFileMenuEntries(menu, false, message(3617), s3String()))
        separator = true;
    // The table's file submenu is offered in a cell, in a screen tree or while the current frame
    // is a zoom window; the tree gets its own title.
    if (hasItem && (r.m_tableCell || r.m_screenTree || (model && model->isAktFrameZoomWindow())) &&
        addFileMenuEntries(menu, true, message(r.m_screenTree ? 4971 : 3618), s3String()))
        separator = true;
    if (r.m_contextCommands && addContextCommands(menu, r))
        separator = true;
    if (separator)
        marker(menu, "-");
    if (r.m_properties)
        add(menu, 3988, "Properties");
    if (r.m_popupExtras) {
        menu->addItem(message(9343), s3String("PopupExtras"), s3String(), s3String("icon:screen_extras"), s3String(),
                      model && model->screenMode() == 5);
        marker(menu, "-");
    }
    // These entries mirror the window's own menu: where it lacks the action, the context menu
    // leaves the entry out as well. The screen information must also be requested.
    if (r.m_screenInfo && windowMenu && windowMenu->findAction(s3String("InfoMaske")))
        add(menu, 3619, "InfoMaske");
    if (windowMenu && windowMenu->findAction(s3String("HelpContents")))
        add(menu, 3621, "HelpField");
    if (windowMenu && windowMenu->findAction(s3String("HelpFieldExtern"))) {
        marker(menu, "-");
        add(menu, 8226, "HelpFieldExtern");
    }
    if (glob::testFlags()->contains(148))
        s3TestausProxy::instance()->write(s3String("s3InputHandlerBase::doInitContextMenu") +
                                          s3String("(this=%1) t = %2 µs").arg(s3String::hex(this), QString::number(watch.elapsed())));
}

// Adds one submenu with the commands of the window's file menu and returns whether there was at
// least one. With a namePrefix the entries do not run the command but carry the prefix in their
// name, which the event configuration below uses.
bool s3InputHandlerBase::addFileMenuEntries(s3ContextMenu* menu, bool tableMenu, const s3String& title,
                                            const s3String& namePrefix)
{
    s3EventModel* model = eventModel();
    s3DocWindow* window = s3DocWindowOfWidget(m_IWidget);
    if (!menu || !model || !window)
        return false;
    int count = 0;
    // The submenu is opened by the first entry, so an empty result leaves the menu untouched and
    // the closing marker is needed only when count is above zero.
    const auto entry = [&](const s3String& entryText, const s3ChildInfo* child) {
        if (count++ == 0)
            openSub(menu, title);
        addChildEntry(menu, entryText, child, namePrefix);
    };
    s3ChildNameKey key;
    key.m_name = s3String(tableMenu ? "DateiTabelle" : "DateiAusfuehren");
    key.m_isTableItem = window->isZoomWindow();
    s3ChildInfo* found = nullptr;
    if (model->findChild(key, found) && found && found->m_menu) {
        const s3Menu* sub = found->m_menu;
        // Only the part behind the last separator is taken: with the separator at index 3, the
        // entries from index 4 on. Actions without text are skipped.
        for (int i = sub->lastSeparatorIndex() + 1; i < sub->itemCount(); ++i) {
            const s3Action* action = sub->actionAt(i);
            if (action && !action->plainText().isEmpty())
                entry(action->plainText(), &action->childInfo());
        }
    }
    // The print child is added for configuration names alone, so the ordinary file submenus never
    // show it through this branch.
    if (startsWithNoCase(namePrefix, "KonfigZUB_")) {
        s3ChildNameKey print;
        print.m_name = s3String("budruck");
        print.m_isTableItem = tableMenu;
        s3ChildInfo* printChild = nullptr;
        if (model->findChild(print, printChild) && printChild)
            entry(message(tableMenu ? 984 : 985), printChild);
    }
    if (count == 0)
        return false;
    marker(menu, "+-");
    return true;
}

// Builds the name that is sent when the entry is chosen. Normally it is the prefix and the child's
// name. For a configuration prefix, the item's number and its table flag follow on separate lines:
// "KonfigZUB_an_buttonvor" with item 17 gives that word, then 17, then the flag as text.
void s3InputHandlerBase::addChildEntry(s3ContextMenu* menu, const s3String& entryText, const s3ChildInfo* child,
                                       const s3String& namePrefix)
{
    if (!menu || !child)
        return;
    s3String name = namePrefix;
    if (startsWithNoCase(namePrefix, "KonfigZUB_"))
        name += QLatin1Char('\n') + s3String::number(child->m_s3Item.m_s3ID) + QLatin1Char('\n') +
                s3String::fromBool(child->isTableItem());
    else
        name += child->name();
    menu->addItem(entryText, name, false, false);
}

// The handler's menu name selects the block and must match exactly, including case. An unknown
// name, or a session with none of the five permissions, adds nothing and returns false.
bool s3InputHandlerBase::addContextCommands(s3ContextMenu* menu, const s3ContextMenuRequest& r)
{
    if (!menu)
        return false;
    const s3String& kind = m_contextMenuName;
    const bool db = kind == QLatin1String("DB");
    const bool infoSystem = kind == QLatin1String("DBINFOSYS");
    const bool scripts = kind == QLatin1String("SML") || kind == QLatin1String("SEL") || kind == QLatin1String("RESERVE");
    const bool prompt = kind == QLatin1String("PROMPT");
    if (!db && !infoSystem && !scripts && !prompt)
        return false;
    const s3Session* session = glob::session();
    const bool zub = session->commandZUBAllowed();
    const bool vartab = session->commandViewTableOfVariablesAllowed();
    const bool infosys = session->commandViewInfosystemAllowed();
    const bool barTemplate = session->commandViewBarTemplateAllowed();
    const bool reference = session->commandViewReferenceRepresentationAllowed();
    if (!zub && !vartab && !infosys && !barTemplate && !reference)
        return false;
    s3EventModel* model = eventModel();
    // The connection supplies just the check marks, the session's permissions decide on the
    // entries. Without a connection the marks are simply off.
    const connection* con = model ? model->getConnection() : nullptr;
    const bool eventTrace = con && con->zubEventTrace();
    const bool trace = con && con->zubTrace();
    const bool debug = con && con->zubDebug();
    const bool selProtocol = con && con->selectionProtocol();
    const bool onOff = con && con->zubDisabled();

    if (scripts) {
        if (zub) {
            openSub(menu, message(3622));
            add(menu, 5302, "ZUBEventTrace", false, eventTrace);
            add(menu, 5303, "ZUBTrace", false, trace);
            add(menu, 6392, "ZUBDebug", false, debug);
            add(menu, 5250, "ZUBSelProtocol", false, selProtocol);
            add(menu, 6364, "ZUBAnAbschalten", false, onOff);
            marker(menu, "+-");
        }
        if (barTemplate)
            add(menu, 5262, "ShowRohling");
        return true;
    }
    if (prompt) {
        if (reference)
            add(menu, 5263, "ShowVerweisdarstellung");
        return true;
    }
    if (zub) {
        openSub(menu, message(3622));
        if (db) {
            // The rows of group 3 must stay together at the end, because the first loop below
            // stops at the first of them; a row of another group placed behind them would never be
            // shown.
            static const struct
            {
                const char* word;
                int text;
                int group; // 0 always, 1 field, 2 button, 3 table
            } events[] = {
                {"maskein", 1782, 0},
                {"maskpruef", 1832, 0},
                {"maskaus", 1783, 0},
                {"workflow", 2026, 0},
                {"maskabbr", 1784, 0},
                {"maskende", 3729, 0},
                {"feldfuell", 1947, 1},
                {"feldpruef", 1846, 1},
                {"feldaus", 1785, 1},
                {"buttonvor", 2543, 2},
                {"buttonnach", 2544, 2},
                {"zeileeinvor", 2547, 3},
                {"zeileeinnach", 2548, 3},
                {"zeileloevor", 2545, 3},
                {"zeileloenach", 2546, 3},
                {"zeilemark", 5219, 3},
                {"zeilebewvor", 5260, 3},
                {"zeilebewnach", 5261, 3},
            };
            const bool hasTable = model && model->table();
            // Two submenus of the same shape, one per prefix. The entry's name is prefix plus
            // word, so "KonfigZUB_an_" and "maskein" give "KonfigZUB_an_maskein"; the ending "an_"
            // also picks the title.
            for (const char* on : {"KonfigZUB_an_", "KonfigZUB_aus_"}) {
                const s3String prefix(QString::fromLatin1(on));
                openSub(menu, message(prefix.endsWith(QLatin1String("an_")) ? 3623 : 3628));
                for (const auto& e : events) {
                    if (e.group == 3)
                        break;
                    if ((e.group == 1 && !r.m_fieldEvents) || (e.group == 2 && !r.m_buttonEvents))
                        continue;
                    menu->addItem(message(e.text), prefix + QLatin1String(e.word), false, false);
                }
                // Before and after a button, first for the header's commands, then for the
                // table's. The results can be ignored, since these submenus open and close
                // themselves.
                addFileMenuEntries(menu, false, message(3624), prefix + QLatin1String("buttonvor"));
                addFileMenuEntries(menu, false, message(3625), prefix + QLatin1String("buttonnach"));
                addFileMenuEntries(menu, true, message(3626), prefix + QLatin1String("buttonvor"));
                addFileMenuEntries(menu, true, message(3627), prefix + QLatin1String("buttonnach"));
                if (hasTable)
                    for (const auto& e : events)
                        if (e.group == 3)
                            menu->addItem(message(e.text), prefix + QLatin1String(e.word), false, false);
                marker(menu, "+-");
            }
        }
        add(menu, 5302, "ZUBEventTrace", false, eventTrace);
        add(menu, 5303, "ZUBTrace", false, trace);
        add(menu, 6392, "ZUBDebug", false, debug);
        add(menu, 5250, "ZUBSelProtocol", false, selProtocol);
        add(menu, 9226, "ZUBStartDirectMode");
        // Still inside the submenu opened above; the marker behind this block closes it for both
        // kinds.
        if (db) {
            add(menu, 6364, "ZUBAnAbschalten", false, onOff);
            add(menu, 6396, "ZUBReload");
            add(menu, 4415, "ZUBInfo");
        }
        marker(menu, "+-");
    }
    // Each of these views depends on its own permission, so it can appear even when the submenu
    // above was left out. Script and prompt menus have returned before this point.
    if (db && vartab)
        add(menu, 4433, "ShowVartab");
    if (infoSystem && infosys)
        add(menu, 4557, "ShowInfosystem");
    if (zub)
        add(menu, 4128, "EditScreen");
    return true;
}
