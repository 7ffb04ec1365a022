/*
 * Carries a record screen from construction through its start to its close, and handles the loss
 * of its connection. initWidgets prepares the widgets, switches the events off and leaves the
 * first server requests to a timer, so the layout exists before any data is asked for. Closing
 * runs through m_closeState, which canClose reads on each attempt. The overrides of startEvents
 * and startEventsOnError both announce the end of a request cycle, and most other overrides add
 * the record screen's rules around a call to the base class.
 */
#include "screen/dbeventmodel.h"

#include "comm/connection.h"
#include "comm/s3callbackeventmodel.h"
#include "comm/s3connectionlist.h"
#include "comm/s3deleteconnectionerrorbox.h"
#include "event/s3func.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "event/s3shortcut.h"
#include "s3startvalues.h"
#include "widget/combo/s3combobox.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3messagedictionary.h>
#include <core/s3objecthistory.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>
#include <core/s3useroptions.h>

#include <shared/s3services.h>

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// The process-wide value of the login answer "numberCharAllowed".
bool g_numberCharAllowed = true;

} // namespace

// The value reaches a model only through its constructor, so it has to be set before a screen is
// created; models that already exist keep what they took.
void s3SetSessionNumberCharAllowed(bool allowed) { g_numberCharAllowed = allowed; }

dbEventModel::dbEventModel()
{
    // The pane names count from 1 while the arrays count from 0: index 0 holds "parentPane1" and
    // index 3 "parentPane4".
    for (int i = 0; i < 4; ++i) {
        m_parentPanes[i] = s3Literal("parentPane%1").arg(i + 1);
        m_childPanes[i] = s3Literal("childPane%1").arg(i + 1);
    }
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("dbEventModel::dbEventModel(this=%1)").arg(s3String::hex(static_cast<const void*>(this))));
    clearNextCursorPos();
    setNumberCharAllowed(g_numberCharAllowed);
    // The input handlers take a field's read-only state with the rights of the screen.
    setReadOnlyEnforced(true);
}

dbEventModel::~dbEventModel()
{
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("dbEventModel::~dbEventModel(this=%1)").arg(s3String::hex(static_cast<const void*>(this))));
}

void dbEventModel::setScreenFlags(const SSF& flags)
{
    m_autoStart = flags.autoStart();
    m_invisible = flags.invisible();
    m_englishVariables = flags.englishVariables();
    m_emptyState = flags.emptyState();
}

// Replaces both maps completely. Header and table are kept apart so that the same name may occur
// in each; within one list a later entry with the same name replaces the earlier one.
void dbEventModel::takeItemInfos(const QVector<II>& header, const QVector<II>& table)
{
    m_headerItemInfos.clear();
    m_tableItemInfos.clear();
    for (const II& info : header)
        m_headerItemInfos.insert(info.name(), info);
    for (const II& info : table)
        m_tableItemInfos.insert(info.name(), info);
}

bool dbEventModel::itemInfoForChild(const s3ChildInfo& child, II& out) const
{
    const s3String name = child.name();
    if (name.isEmpty())
        return false;
    // An unknown name yields a default-built II, which the next line recognises by id -1 together
    // with an empty name. By then out has been overwritten, so a caller must not use it after
    // false; only a nameless child leaves it untouched.
    out = (child.isTableItem() ? m_tableItemInfos : m_headerItemInfos).value(name);
    return !(out.s3ID() == -1 && out.name().isEmpty());
}

// Returns true only when the window may go at once. Without a working connection nobody can be
// asked, so it closes directly. State 0 sends the request and refuses, state 1 refuses while the
// answer is awaited, and state 2 permits the close. In state 0 with the events off, the close is
// refused and nothing is sent.
bool dbEventModel::canClose(s3DocWindow*)
{
    if (!connection_is_ok(getConnection()))
        return true;
    if (m_closeState == 0 && isAktFrameEventsOn()) {
        // With the state moved to 1, another close attempt before the answer falls through to the
        // last return and sends no second request.
        m_closeState = 1;
        sendMaskeSatzbeenden(0, s3Literal("FileAbort"), s3MaskFieldRef::none(), true);
        return false;
    }
    if (m_closeState == 2) {
        // Both requests of the server that wait on this screen are answered.
        endScreenUpdate(false, s3GetMessageText(1272));
        endWerteSetzen(false, s3GetMessageText(1272));
        return true;
    }
    return false;
}

bool dbEventModel::openFrame(s3DocWindow* frame, s3String& errorText)
{
    return s3EventModelHistory::openFrame(frame, errorText);
}

bool dbEventModel::closeAktFrame(bool startEventsOnPrevious)
{
    // The zoom test asks the current frame, so it has to run before the base class closes that
    // frame.
    if (isAktFrameZoomWindow() && table() != nullptr)
        table()->setCurrentRow(-1);
    return s3EventModelHistory::closeAktFrame(startEventsOnPrevious);
}

bool dbEventModel::insertRow(s3Table* t, int rowIndex)
{
    const bool inserted = s3EventModel::insertRow(t, rowIndex);
    // A row added while the zoom window is in front is loaded into that window at once, with its
    // charts reset in any case.
    if (inserted && isAktFrameZoomWindow() && t == table())
        initUpdateTableRowSubScreen(rowIndex, true);
    return inserted;
}

void dbEventModel::initWidgets()
{
    s3EventModelHistory::initWidgets();
    s3ChildInfo* child = nullptr;
    if (findChild(s3ChildNameKey{s3Literal("dbObjectID"), false}, child) && child->m_win != nullptr) {
        s3ComboBox* combo = child->m_win->toComboBox();
        // The field may be the combo box itself or a container whose first child is the combo box.
        if (combo == nullptr && child->m_win->firstChild() != nullptr)
            combo = child->m_win->firstChild()->toComboBox();
        m_identNumberCombo = combo;
        if (combo != nullptr) {
            combo->setDescriptorColumns();
            s3ObjectList objects;
            // The history is offered only when the user option is on and the screen has a number.
            // Its entries go in sorted by text, and the empty descriptor is inserted after them
            // even when there was no history.
            if (glob::userOptions()->useObjectHistory && m_screenNumber >= 0 &&
                s3ObjectHistory::instance()->objectHistory(m_screenNumber, objects)) {
                std::sort(objects.begin(), objects.end(),
                          [](const s3DbObjectDescriptor& a, const s3DbObjectDescriptor& b) { return a.text() < b.text(); });
                for (const s3DbObjectDescriptor& object : objects)
                    combo->insertDbObjectDescriptorItem(object);
            }
            combo->insertDbObjectDescriptorItem(s3DbObjectDescriptor());
        }
    }
    if (s3Table* t = table()) {
        if (table2() == nullptr)
            t->setShowRowCount(true);
        // Dynamic screens skip this block; panesReloaded restores the column configuration after
        // their panes have been read.
        if (m_typeOfDynamicScreen.isEmpty()) {
            t->setScreenRowMarking(true);
            restoreColumnConfiguration();
            t->showLabelColumn(glob::userOptions()->useRowTableNumbersInDBMask, true);
            if (glob::userOptions()->useTableBkgndColor2InDBMask)
                t->useEvenRowColors();
        }
    }
    if (s3Tree* t = tree())
        t->setShowSelectionAlways(true);
    if (m_showAsDialog)
        deleteChildren(s3ChildNameKey{s3Literal("menueokay"), false});
    // The column lock entry stays if the feature was switched on by name or if the native windows
    // are not in use.
    if (!glob::experimentalFeatures()->contains(s3Literal("lockedColumns")) && useNativeWindows())
        deleteChildren(s3ChildNameKey{s3Literal("TabelleSpalteLock"), false});
    // The screen starts after the window has come up: its first updates, then maskeInit.
    stopEvents();
    // The zero timer fires only when control is back in the event loop. The model may have been
    // destroyed by then, hence the context object and the guarded pointer.
    QPointer<dbEventModel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self.isNull())
            return;
        if (!connection_is_ok(self->getConnection())) {
            // A screen without a server to ask shows its layout and takes input.
            self->startEvents(false);
            return;
        }
        if (s3Tree* t = self->tree())
            t->setItemEventsOn(false);
        // The first cycle asks for contents and protection of both header and table. Since the
        // field list is empty and the header flags are set, updateStart answers Header. The row
        // list gets its -1 entry only if there is a table or a tree to fill.
        self->m_updateKopfInhalt = self->m_updateKopfSchutz = true;
        self->m_updateTabInhalt = self->m_updateTabSchutz = true;
        self->m_updateZeilen.clear();
        self->m_updateFelder.clear();
        if (self->table() != nullptr || self->tree() != nullptr)
            self->m_updateZeilen = {-1};
        self->m_initialUpdate = true;
        if (glob::testFlag(170))
            self->m_sendRecvWatch.start();
        if (!self->requestUpdates(10010)) {
            // Nothing to fetch: the screen goes on as after its first update.
            self->m_posteditOk = true;
            self->sendMaskeInit();
        }
    });
}

void dbEventModel::updateMenuActions()
{
    s3Menu* menu = aktFrameWindowMenu();
    if (menu != nullptr) {
        // A screen without a table counts as having no rows. In the zoom window an empty but
        // editable table therefore still allows inserting a row, while deleting, pasting and
        // marking are read-only.
        const bool noRows = table() == nullptr || table()->rowCount() == 0;
        const bool tableForbidden = editTableForbidden();
        s3DocWindow* frame = aktFrame();
        if (frame != nullptr && frame->isZoomWindow()) {
            setMenuActionReadOnly(menu, s3Literal("TableRowInsert"), tableForbidden);
            setMenuActionReadOnly(menu, s3Literal("TableRowDelete"), tableForbidden || noRows);
            setMenuActionReadOnly(menu, s3Literal("TabelleMarkierteZeilenEinfuegen"), tableForbidden || noRows);
            setMenuActionReadOnly(menu, s3Literal("TabelleZeileMarkieren"), noRows);
        } else if (frame != nullptr && frame->isNormalWindow()) {
            // In the normal window, pasting marked rows also needs the focus in the table, because
            // the focus may just as well be in a header field.
            const bool tableHasFocus = table() != nullptr && frame->newFocus() == table();
            setMenuActionReadOnly(menu, s3Literal("TabelleMarkierteZeilenEinfuegen"),
                                  tableForbidden || noRows || !tableHasFocus);
            setMenuActionReadOnly(menu, s3Literal("TabelleZeileLupe"), noRows || findZoomFrame() == nullptr);
        }
    }
    s3EventModelHistory::updateMenuActions();
}

// In mode 5 a shortcut that belongs to a record-ending action is run here directly on the current
// frame; all other keys and modes go to the base class.
bool dbEventModel::translateShortcut(const s3KeyCombination& key)
{
    if (screenMode() != 5)
        return s3EventModelHistory::translateShortcut(key);
    s3Menu* menu = aktFrameWindowMenu();
    s3Action* action = nullptr;
    if (menu != nullptr)
        for (s3Action* candidate : menu->actionsById())
            if (candidate->hasShortcut(key)) {
                // The first action with this shortcut decides: if it does not end the record, the
                // base class gets the key even if a later action would.
                action = candidate;
                break;
            }
    if (action == nullptr || !isRecordEndAction(action->actionName()))
        return s3EventModelHistory::translateShortcut(key);
    if (s3DocWindow* frame = aktFrame())
        frame->processMenuAction(action, true);
    return true;
}

// Header fields, and any field while the zoom window is in front, are judged by their input
// handler; other table fields are judged by their cell. A field that cannot be found counts as
// writable, but a missing or non-editable table makes its fields read-only.
bool dbEventModel::isFieldReadOnly(const s3MaskFieldRef& field)
{
    if (field.row() == -1 || isAktFrameZoomWindow()) {
        s3Item item = field.item();
        // The type is cleared on a copy, so the lookup does not depend on it and the caller's
        // reference stays unchanged.
        item.m_s3Type.clear();
        s3ChildInfo* child = nullptr;
        if (!findChildById(item, child, aktFrame(), true) || child->m_win == nullptr)
            return false;
        const s3InputHandlerBase* handler = child->m_win->inputHandler();
        return handler != nullptr && handler->isLayoutReadOnly();
    }
    s3Table* t = table();
    if (t == nullptr || !t->isEditable())
        return true;
    s3Item item = field.item();
    item.m_s3Type.clear();
    s3ChildInfo* child = nullptr;
    if (!findChildById(item, child) || child->m_columnIndex < 0)
        return false;
    return t->isCellReadOnly(s3TableCell(t, field.row(), child->m_columnIndex));
}

s3MaskFieldRef dbEventModel::fieldRefOf(const s3Event& event)
{
    const s3Item& item = event.fieldChildInfo().m_s3Item;
    return s3MaskFieldRef(item.m_isTableItem ? event.itemIndex() : -1, item);
}

// A child names a column but no row, so the row comes from gotoRowIndex, whereas fieldRefOf takes
// it from the event. The result is always true.
bool dbEventModel::fieldRefOfChild(const s3ChildInfo& child, s3MaskFieldRef& ref)
{
    ref = s3MaskFieldRef(child.isTableItem() ? gotoRowIndex() : -1, child.m_s3Item);
    return true;
}

void dbEventModel::stopEvents()
{
    // Without a current frame the call still goes to the base class; only a frame whose events are
    // already off ends it here.
    if (aktFrame() != nullptr && !aktFrame()->eventsOn())
        return;
    s3EventModelHistory::stopEvents();
}

void dbEventModel::startEvents(bool discardSavedEvents)
{
    s3EventModelHistory::startEvents(discardSavedEvents);
    // Emitted after the base call, so that a receiver connected directly finds the restart already
    // done and may begin a new request.
    emit cycleEnded();
}

void dbEventModel::startEventsOnError(bool restoreOldFocus)
{
    s3EventModelHistory::startEventsOnError(restoreOldFocus);
    emit cycleEnded();
}

void dbEventModel::panesReloaded(bool changed)
{
    // The flag is only ever set here; a call with false leaves an earlier true standing. The
    // columns are restored in both cases.
    if (changed)
        m_panesReloaded = true;
    restoreColumnConfiguration();
}

// Returns true only if the error box has come up with the lost input. The two input records are
// cleared only then, so after false they are still complete.
bool dbEventModel::connectionKilled()
{
    updateWaitCursor(3);
    // The clerk learns which input is lost: what the request under way
    // carried, and the changes the server held but had not saved.
    QStringList lost = m_unsavedInputs;
    if (!m_pendingInput.isEmpty())
        lost.append(m_pendingInput);
    connection* con = getConnection();
    // The list is asked before con is used, since a connection that is no longer listed must not
    // be dereferenced. With two unsaved inputs and one pending, the message shows three lines, the
    // pending one last.
    if (lost.isEmpty() || con == nullptr || !s3ConnectionList::contains(con))
        return false;
    const s3String text = con->lostText() + s3Literal("\n\n") + s3GetMessageText(9801).arg(lost.join(QLatin1Char('\n')));
    auto* box = new s3DeleteConnectionErrorBox(this, con, text);
    // A box without a frame was never shown and is deleted here; otherwise it stays alive after
    // this method returns.
    if (!box->hasFrame()) {
        delete box;
        return false;
    }
    m_unsavedInputs.clear();
    m_pendingInput.clear();
    return true;
}

// Of the shared steps only the stop of the events is asked for, so status, sort and closing state
// play no part. If beginRequest refuses, nothing is sent.
void dbEventModel::requestHelp(const s3String& key)
{
    // The screen's own help goes over its own connection.
    if (!beginRequest(false, false, false, false, true))
        return;
    do_send_showContextHelp(this, 1000, s3String(), s3Literal("HELP_CONTEXT_EGAL"), s3String(), s3String(), key,
                            s3String(), false);
}
