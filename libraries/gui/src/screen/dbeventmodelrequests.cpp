// The record screen's requests: what each sender checks and remembers before
// its stub, the arguments in their order, the request codes, and the focus
// that follows an answer.
#include "screen/dbeventmodel.h"

#include "comm/connection.h"
#include "comm/s3callbackeventmodel.h"
#include "comm/s3connectionsetup.h"
#include "comm/s3httpclient.h"
#include "commands/s3commandmanager.h"
#include "dialog/s3messagebox.h"
#include "event/s3func.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "model/dialog/screensearcheventmodel.h"
#include "frame/s3focusfunctions.h"
#include "widget/s3windowfunctions.h"
#include "widget/label/s3statictext.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3objecthistory.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include <shared/s3services.h>

namespace {

s3String self(const void* p) { return s3String::hex(p); }

// Lets a sender pick the newer stub where the server has that function and fall back to the older
// one otherwise.
bool offers(const char* service) { return s3ServerFunctionAvailable(s3String(QString::fromLatin1(service))); }

} // namespace

namespace {

// A label's text as read: without mnemonic marks and the closing colon.
s3String readLabel(s3String text)
{
    // Doubled marks stand for a real ampersand, so they are parked as \x01 while the single marks
    // are removed: "R&&D &name:" becomes "R&D name:" here and "R&D name" at the end.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    // Cutting the colon can leave a blank at the end, so the text is trimmed a second time: "Name
    // :" becomes "Name " and then "Name".
    return text.trimmed();
}

// The name the clerk reads for a field: a table column's heading, else the
// label the layout puts right before it; empty when the screen shows none.
s3String shownFieldName(const s3ChildInfo* child, s3Table* table)
{
    if (child == nullptr)
        return s3String();
    // A column index settles the matter: if the table is missing or the index lies past its
    // columns, the name stays empty and no label is looked for.
    if (child->m_columnIndex >= 0)
        return table != nullptr && child->m_columnIndex < table->columnCount()
                   ? readLabel(table->columnTitle(child->m_columnIndex))
                   : s3String();
    s3IWidget* widget = child->m_win;
    s3IWidget* parent = widget != nullptr ? widget->parentIWidget() : nullptr;
    if (parent == nullptr)
        return s3String();
    const QVector<s3IWidget*> siblings = parent->children();
    const int at = siblings.indexOf(widget);
    // Only the direct predecessor counts as the label. The test at > 0 covers both a first child
    // and a widget that is not in the list (-1).
    s3IWidget* before = at > 0 ? siblings.at(at - 1) : nullptr;
    if (before != nullptr && (dynamic_cast<s3StaticText*>(before) != nullptr || before->toStaticTextWin() != nullptr))
        return readLabel(before->text());
    return s3String();
}

} // namespace

// Turns an input into one readable line for m_pendingInput. The name falls back from the shown one
// to the child's own name and then to the bare id. For a table field headed "Price" with row
// number 3 and the text 12 the line reads Price (3): "12".
s3String dbEventModel::inputLine(const s3MaskFieldRef& field, const s3String& text)
{
    s3ChildInfo* child = nullptr;
    s3Item item = field.item();
    // The type is emptied on a local copy; the caller's reference keeps it, and doMaskeFeldedit
    // still sends that type afterwards.
    item.m_s3Type.clear();
    const bool found = findChildById(item, child);
    s3String name = found ? shownFieldName(child, field.row() >= 0 ? table() : nullptr) : s3String();
    if (name.isEmpty())
        name = found ? child->name() : s3String::number(item.m_s3ID);
    const s3String where = field.row() >= 0 ? s3Literal("%1 (%2)").arg(name).arg(field.rowNumber()) : name;
    return s3Literal("%1: \"%2\"").arg(where, text);
}

// Common steps before a stub is called. The result is false just when the screen is closing
// (m_closeState 2) and the request may be dropped; nothing has been changed by then, and the
// caller must return without sending. A sender that ignores the result has either tested the state
// itself or passed false for droppedWhenClosing.
bool dbEventModel::beginRequest(bool droppedWhenClosing, bool clearStatus, bool resetSort, bool keepWatchSum,
                                bool stop)
{
    if (droppedWhenClosing && m_closeState == 2)
        return false;
    if (clearStatus)
        clearStatusMessage();
    if (resetSort)
        resetSortKeys();
    // The flag is turned round: the watch takes true where the sum is not to be kept. The watch
    // runs under test flag 170 alone, the same flag that markReplyArrived and traceRequestTiming
    // ask for.
    if (glob::testFlag(170))
        m_sendRecvWatch.start(!keepWatchSum);
    if (stop)
        stopEvents();
    return true;
}

// Prepares the screen's first request by itself instead of through beginRequest: it also resets
// the charts and starts the watch with false, so that the sum is kept. With the request go the ids
// of the mandatory server fields.
void dbEventModel::sendMaskeInit()
{
    clearStatusMessage();
    resetCharts(false, -2);
    resetSortKeys();
    if (glob::testFlag(170))
        m_sendRecvWatch.start(false);
    QVector<int> mandatory;
    // Two passes, so the ids of fields outside the table come first and those of table items after
    // them. A kind of item the screen does not have is skipped.
    for (bool tableItems : {false, true}) {
        ItemRange range;
        s3Item all;
        all.m_isTableItem = tableItems;
        if (!getS3ItemChildIterPair(all, range))
            continue;
        for (auto it = range.first; it != range.second; ++it) {
            const s3ChildInfo& child = it->second;
            if (!child.m_mandatory || !isPlainServerField(child))
                continue;
            // The same id can occur several times in a row; comparing with the last one added is
            // enough to turn 5, 5, 7 into 5, 7.
            if (mandatory.isEmpty() || mandatory.last() != child.m_s3Item.m_s3ID)
                mandatory.append(child.m_s3Item.m_s3ID);
        }
    }
    // No input of the clerk stands behind this request, so text kept from an earlier one must not
    // be linked with it.
    m_pendingInput.clear();
    do_send_maskeInit(this, 10001, m_anwKontext, evtModelId(), m_priority, tree() != nullptr, mandatory);
}

// Sends an action for the record, with the object taken from the descriptor if there is one, else
// from the text. A closing screen drops the request before m_pendingInput is touched.
void dbEventModel::sendMaskeSatzbearbeiten(const s3String& action, bool withObject, const s3MaskFieldRef& cursor,
                                           bool stopEvents)
{
    if (!beginRequest(true, false, true, false, stopEvents))
        return;
    s3String object = m_object.hasDescriptor() ? m_object.descriptor() : m_object.text();
    // withObject does not decide whether the object is sent; it lets a held Shift key empty it.
    // With false the object goes out whatever keys are down.
    if (withObject && s3IsShiftPressed())
        object.clear();
    m_pendingInput = action;
    do_send_maskeSatzbearbeiten(this, 10002, m_anwKontext, action, object, s3String(), cursor.toRowAndId(),
                                m_screenNumber);
}

// Requests the current record again: modes 1 and 4 use the action for mode 4, the others the one
// for mode 3. withObject is false, so a Shift key that happens to be down cannot empty the object.
void dbEventModel::reloadRecordInMode()
{
    const int mode = screenMode() == 1 || screenMode() == 4 ? 4 : 3;
    sendMaskeSatzbearbeiten(fileActionForMode(mode), false, s3MaskFieldRef::none(), true);
}

// endRow is already the server's row number and is passed on unchanged. The cursor and the name
// are remembered after the closing test, so a dropped request leaves the earlier values standing.
void dbEventModel::sendMaskeSatzbeenden(int endRow, const s3String& endName, const s3MaskFieldRef& cursor,
                                        bool stopEvents)
{
    if (!beginRequest(true, false, true, false, stopEvents))
        return;
    m_lastEndField = cursor;
    m_pendingInput = endName;
    do_send_maskeSatzbeenden(this, 10003, m_anwKontext, endRow, endName, cursor.toRowAndId(), m_screenNumber);
}

void dbEventModel::sendMaskeSatzbeendenFromButton(int endRowIndex, const s3String& endName,
                                                  const s3MaskFieldRef& cursor)
{
    // A row index of a command becomes the server's row number here; callers
    // with the server's own number use sendMaskeSatzbeenden.
    bool closed = false;
    s3DocWindow* frame = aktFrame();
    // A frame that is not a normal window is closed before the request goes out. Whether that
    // worked decides below if the events are still to be stopped.
    if (frame != nullptr && !frame->isNormalWindow())
        closed = closeAktFrame(false);
    // Index 4 is sent as row 5, and -1, no row, as 0. Events are stopped here only if no window
    // was closed.
    sendMaskeSatzbeenden(endRowIndex + 1, endName, cursor, !closed);
}

// A button press ends in one of three ways: it is ignored, it becomes a field edit with "?", or it
// goes to the server as a button request. item and row name the button's own field, cursor the
// place where the clerk was.
void dbEventModel::sendMaskeButton(int eventType, s3Func action, int row, const s3Item& item,
                                   const s3String& fieldName, const s3MaskFieldRef& cursor)
{
    // These two actions need a table row to work on; without a table or with an empty one nothing
    // is sent.
    if ((action == 39 || action == 40) && (table() == nullptr || table()->rowCount() == 0))
        return;
    const s3MaskFieldRef field(row, item);
    // A click on an item with bit 1 set asks for a selection, which travels as an edit with the
    // text "?". This comes before the closing test because doMaskeFeldedit gets its own from
    // beginRequest.
    if ((item.m_flags & 1) != 0 && eventType == s3EventClick) {
        doMaskeFeldedit(s3EventChangedHasFocus, field, s3Literal("?"), false, true);
        return;
    }
    // Tested here and not left to beginRequest, since the field name is stored before that call: a
    // dropped press must not change it. This is also why the result of beginRequest can be ignored
    // below.
    if (m_closeState == 2)
        return;
    setLastSentFieldName(fieldName);
    beginRequest(true, true, true, false, true);
    m_lastButtonField = cursor;
    m_pendingInput = fieldName.isEmpty() ? s3Func2s3String(action) : fieldName;
    const s3String name = s3Func2s3String(action);
    const bool readOnly = isFieldReadOnly(field);
    if (offers("maskeButton_v2"))
        do_send_maskeButton_v2(this, 10004, m_anwKontext, name, field.rowNumber(), item.m_s3ID, item.m_s3Type, readOnly,
                               cursor.toRowAndId());
    else
        do_send_maskeButton(this, 10004, m_anwKontext, name, field.rowNumber(), item.m_s3ID, item.m_s3Type, readOnly,
                            cursor.toRowAndId());
}

// The one way for field edits to the server, also used by sendMaskeButton and
// requestFieldSelection. Checks that can drop the edit come first; m_lastEditType, m_lastEditField
// and m_pendingInput are set after the last of them, so they describe an edit that is really sent.
void dbEventModel::doMaskeFeldedit(int eventType, const s3MaskFieldRef& field, const s3String& rawText,
                                   bool popupMenu, bool stopEvents)
{
    const s3Item& item = field.item();
    // setNextFocus sets m_focusMoving while it moves the focus itself. An edit reported during
    // that time is a side effect of the move and must not go back to the server; it is still
    // traced under flag 125.
    if (glob::testFlag(125) || m_focusMoving) {
        if (glob::testFlag(125))
            glob::traceLine(s3Literal("dbEventModel::doMaskeFeldedit(this=%1) type='%2' rowIndex=%3 isTableItem=%4 id=%5 type='%6' txt='%7'")
                                .arg(self(this), s3EventTypeName(eventType), QString::number(field.row()),
                                     item.m_isTableItem ? QStringLiteral("true") : QStringLiteral("false"),
                                     QString::number(item.m_s3ID), item.m_s3Type, rawText));
        if (m_focusMoving)
            return;
    }
    if (item.m_isTableItem != (field.rowIndex() >= 0)) {
        // A field whose table flag contradicts its row cannot be addressed;
        // the edit is traced and dropped, never sent to the wrong field.
        glob::traceLine(s3Literal("dbEventModel::doMaskeFeldedit(this=%1) item.m_isTableItem == (itemPos.rowIndex() >= 0) "
                                  "fails: type='%2' id=%3 row=%4")
                            .arg(self(this), item.m_s3Type, QString::number(item.m_s3ID), QString::number(field.rowIndex())));
        return;
    }
    s3String text = rawText.withLf();
    // For items with bit 16 the "?" is answered on this side: the file dialog replaces it with the
    // chosen path, which is then sent as ordinary text. If the clerk cancels, nothing is
    // remembered or sent.
    if ((item.m_flags & 16) != 0 && text == QLatin1String("?") && !chooseImageFile(field, text, true))
        return;
    // The request code carries the kind of edit: 10006 for leaving the field by Tab, 10007 while
    // it keeps the focus, 10005 for the rest.
    const int code = eventType == s3EventChangedKillFocusByTab ? 10006 : eventType == s3EventChangedHasFocus ? 10007
                                                                                                             : 10005;
    // The last argument stays false because stopping is the caller's choice; it follows below,
    // once the edit has been remembered.
    if (!beginRequest(true, true, true, false, false))
        return;
    m_lastEditType = eventType;
    m_lastEditField = field;
    m_pendingInput = inputLine(field, text);
    // Names the edited place within this model, as address, row number and item id joined by
    // colons: row number 3 and id 17 end in ":3:17".
    const s3String screenId = s3Literal("%1:%2:%3").arg(self(this)).arg(field.rowNumber()).arg(item.m_s3ID);
    if (stopEvents)
        this->stopEvents();
    const bool readOnly = isFieldReadOnly(field);
    const bool selection = (item.m_flags & 1) != 0;
    armHeaderUpdate();
    if (offers("maskeFeldedit_v2"))
        do_send_maskeFeldedit_v2(this, code, m_anwKontext, field.rowNumber(), item.m_s3ID, item.m_s3Type, text,
                                 readOnly, selection, popupMenu, s3String(), screenId);
    else
        do_send_maskeFeldedit(this, code, m_anwKontext, field.rowNumber(), item.m_s3ID, item.m_s3Type, text, readOnly,
                              selection, popupMenu, s3String(), screenId);
}

// Opens the selection for a field that has bit 1 or bit 2 set, unless it is read-only. It works by
// sending the edit "?" through doMaskeFeldedit.
void dbEventModel::requestFieldSelection(const s3MaskFieldRef& field)
{
    if ((field.item().m_flags & 3) == 0)
        return;
    bool readOnly = false;
    // Outside the table and in the zoom window the field has a widget of its own that knows
    // whether it is read-only. In the grid the current cell is asked, so the field must be the one
    // the cell cursor stands on.
    if (field.row() < 0 || isAktFrameZoomWindow()) {
        s3ChildInfo* child = nullptr;
        s3Item item = field.item();
        item.m_s3Type.clear();
        // A field that is not found or has no widget counts as writable, and the request goes out.
        readOnly = findChildById(item, child, aktFrame(), true) && child->m_win != nullptr && child->m_win->isReadOnly();
    } else if (table() != nullptr) {
        readOnly = table()->isCurrentCellReadOnly();
    }
    if (readOnly)
        return;
    s3Item item = field.item();
    // doMaskeFeldedit reads bit 1 to mark the request as a selection, so a field with bit 2 alone
    // goes from flags 2 to 3. This is done on a copy; the caller's field stays as it is.
    item.m_flags |= 1;
    doMaskeFeldedit(s3EventChangedHasFocus, s3MaskFieldRef(field.row(), item), s3Literal("?"), false, true);
}

// The return value true means that the request was sent, not that the values were accepted; the
// outcome comes later, through endWerteSetzen. With events off nothing is sent, and errorText
// holds the reason.
bool dbEventModel::sendMaskeWerteSetzen(s3CallbackEventModel* callback, const s3String& values, s3String& errorText)
{
    if (!isAktFrameEventsOn()) {
        errorText = s3GetMessageText(5183);
        return false;
    }
    // A waiting set-values request is never left without its answer.
    endWerteSetzen(false, s3GetMessageText(1272));
    // Stored after the waiting request has been ended. The other way round, the new callback would
    // get the refusal meant for the old one.
    m_werteSetzenModel = callback;
    beginRequest(false, false, true, false, true);
    m_pendingInput = values;
    do_send_maskeWerteSetzen(this, 10008, m_anwKontext, values);
    return true;
}

// Asks the server for details of a field. The event is kept because screenInfoText takes the
// field, its row and its names from it when the text is built.
void dbEventModel::sendDbMaskeInfo(const s3Event& event)
{
    m_uxServiceStartEvent = event;
    int row = event.itemIndex();
    // A table field without a row is treated as one in the first row, in the stored event too, so
    // that the request and the later text agree: both give row 1. Outside the table, -1 is sent as
    // 0.
    if (row < 0 && s3IsTableItemKind(event.fieldKind())) {
        row = 0;
        m_uxServiceStartEvent.setItemIndex(0);
    }
    stopEvents();
    const s3Item& item = event.fieldChildInfo().m_s3Item;
    // Unlike the button and edit requests, the two variants here have different request codes.
    if (offers("dbMaskeInfo_v2"))
        do_send_dbMaskeInfo_v2(this, 10106, m_anwKontext, row + 1, item.m_s3ID, event.fieldChildInfo().name());
    else
        do_send_dbMaskeInfo(this, 10105, m_anwKontext, row + 1, item.m_s3ID, event.fieldChildInfo().name());
}

void dbEventModel::sendZubMode(const s3String& mode)
{
    stopEvents();
    do_send_zubMode(this, 10110, mode);
}

// Takes the command text apart: the first line is the event with a prefix for on or off, and
// further lines, if there are some, replace s3ID and row. "KonfigZUB_an_abc\n17\ntrue" sends event
// "abc", on, id 17, row 1.
void dbEventModel::sendZubAnAus(const s3String& actionText, int row, int s3ID)
{
    const QStringList parts = QString(actionText).split(QLatin1Char('\n'));
    s3String event = parts.value(0);
    bool on = false;
    if (event.startsWith(QLatin1String("KonfigZUB_an_"))) {
        // 13 is the length of this prefix and 14 that of the one below; a changed prefix needs its
        // number changed too. Text with neither prefix goes out whole, as off.
        event.remove(0, 13);
        on = true;
    } else if (event.startsWith(QLatin1String("KonfigZUB_aus_"))) {
        event.remove(0, 14);
    }
    if (parts.size() > 1) {
        // An id that is no number becomes 0, and a missing third line gives row 0.
        s3ID = parts.value(1).toInt();
        row = parts.value(2) == QLatin1String("true") ? 1 : 0;
    } else {
        // Without further lines the caller's row stands, except for these events, which belong to
        // a table row and set it to 1.
        static const QStringList rowEvents = {"zeileeinvor", "zeileeinnach", "zeileloevor", "zeileloenach",
                                              "zeilebewvor", "zeilebewnach", "zeilemark"};
        if (rowEvents.contains(event))
            row = 1;
    }
    stopEvents();
    do_send_zubAnAus(this, 10109, m_anwKontext, row, s3ID, event, on);
}

void dbEventModel::showContextHelp(const s3String& helpAction, const s3String& fieldName)
{
    bool isExtern = false;
    s3String type = s3HelpContextOfAction(helpAction, isExtern);
    s3String object;
    if (type == QLatin1String("HELP_CONTEXT_MASK")) {
        object = s3String::number(m_screenNumber);
    } else if (type == QLatin1String("HELP_CONTEXT_FIELD")) {
        object = fieldName;
        // Help for a field without a name turns into help for the whole screen, so the server does
        // not get an empty field name.
        if (fieldName.isEmpty()) {
            type = s3Literal("HELP_CONTEXT_MASK");
            object = s3String::number(m_screenNumber);
        }
    } else {
        // An unknown context is sent as undefined with an empty object; the request goes out all
        // the same.
        type = s3Literal("HELP_CONTEXT_UNDEF");
    }
    stopEvents();
    do_send_showContextHelp(this, 1000, m_anwKontext, type, s3String(), object, helpText(), helpTextCust(), isExtern);
}

// Starts saving the user's settings if an interval has passed or an option was changed, but not
// from a dynamic screen. The return value tells whether a request was sent.
bool dbEventModel::sendGetUserFile()
{
    s3ObjectHistory* history = s3ObjectHistory::instance();
    const bool due = history->saveIntervalReached() || glob::userOptions()->isChanged();
    // The save flag must stay last in this condition: it is set as a side effect and should be set
    // only when the request really follows. If setting it fails, nothing is sent.
    if (!due || !m_typeOfDynamicScreen.isEmpty() || !s3User::instance()->setSaveSettingsFlag(true))
        return false;
    do_send_getUserFile(this, 10023, s3Literal("userfile1"), s3Literal("winvyx::saveSettingsDontWait"), false);
    return true;
}

void dbEventModel::openScreenEditor()
{
    s3CommandManager* manager = s3CommandManager::instance();
    if (manager == nullptr)
        return;
    // The screen editor can be opened many times from the same model. Without the unique
    // connection, a single failure would then bring up several message boxes.
    connect(manager, &s3CommandManager::signalFinishedCallScreenEditor, this, &dbEventModel::screenEditorFinished,
            Qt::UniqueConnection);
    auto* client = new s3HttpClient;
    const bool standardFrame = aktFrame() != nullptr && aktFrame()->isStandardLayout();
    // Screens below 10000 are opened by number, the others as infosystems by workspace and search
    // word. The last argument splits those again: true for 12000, false for 120000.
    if (m_screenNumber < 10000)
        manager->openScreenEditorScreen(client, m_screenNumber, m_priority, standardFrame);
    else
        manager->openScreenEditorInfosystem(client, m_workspace, m_searchWord, m_priority, m_screenNumber < 100000);
}

void dbEventModel::setNextCursorPos(const CP& cp)
{
    // Row -1 together with id -1 means no position. Row -1 with another id is kept: setNextFocus
    // then looks in the row it is already in.
    if (cp.row() == -1 && cp.s3ID() == -1)
        clearNextCursorPos();
    else
        m_nextCursorPos = cp;
}

void dbEventModel::clearNextCursorPos() { m_nextCursorPos.setRow(-1).setS3ID(-1); }

// Returns the row of the hit, or -2 without a frame or a hit. -1 is not a failure: it is a hit for
// which followFoundInZoom changes no row.
int dbEventModel::focusChild(const s3FindCriterion& criterion, int row)
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return -2;
    // The search starts after the widget with the focus and wraps round: a
    // field the server names before it (a refused save leaves the focus on
    // the button) is found as one after it.
    int found = -1;
    return S3SetFocusChild(this, criterion, frame->newFocus(), row, found) ? found : -2;
}

// Places the focus after an answer. The position set by setNextCursorPos is used once: each way
// through here clears it, so that a later answer does not jump back to it.
void dbEventModel::setNextFocus(bool serverMayPosition)
{
    s3DocWindow* frame = aktFrame();
    if (m_setForeground && frame != nullptr)
        s3SetForegroundWindow(frame);
    // The wish to come to the front also holds for one answer only.
    m_setForeground = false;
    const int nextRow = m_nextCursorPos.row();
    const int nextId = m_nextCursorPos.s3ID();
    if (!isAktFrameEventsOn()) {
        // With events off no field is looked up; just the table's current row follows. Server rows
        // count from 1, so row 3 becomes index 2.
        if (!glob::testFlag(286) && table() != nullptr && nextRow > 0 && nextRow <= table()->rowCount())
            table()->setCurrentCell(nextRow - 1, -1);
        clearNextCursorPos();
        return;
    }
    // Row -1 with id 0 names no field; in the zoom window it means showing the current row afresh.
    if (isAktFrameZoomWindow() && nextRow == -1 && nextId == 0) {
        goToRow(gotoRowIndex(), true);
        clearNextCursorPos();
        return;
    }
    bool search = serverMayPosition;
    // Both values are taken before the search, because moving the focus can change the row and the
    // kind of window; followFoundInZoom compares against them.
    const int gotoBefore = gotoRowIndex();
    const bool wasZoom = isAktFrameZoomWindow();
    clearNextCursorPos();
    if (search) {
        if (glob::testFlag(125))
            glob::traceLine(s3Literal("dbEventModel::setNextFocus(this=%1) nextRow=%2, nextS3ID=%3")
                                .arg(self(this))
                                .arg(nextRow)
                                .arg(nextId));
        // No position, or a row beyond the end such as row 6 of 5, cancels the search without a
        // message, and the focus stays where it is.
        if (nextRow == -1 && nextId < 0)
            search = false;
        else if (nextRow > 0 && ((tree() != nullptr && nextRow > tree()->rowCount()) ||
                                 (table() != nullptr && nextRow > table()->rowCount())))
            search = false;
    }
    if (search) {
        // Turns the server's row into an index: 3 becomes 2, 0 becomes -1 for a field outside the
        // table, and -1 becomes -2, which is replaced by the row shown before.
        int index = nextRow - 1;
        if (index == -2)
            index = gotoBefore;
        if (index < 0 || table() != nullptr || tree() != nullptr) {
            // While this is set, doMaskeFeldedit drops edits that the focus change sets off. It
            // must be cleared straight after the call, or the clerk's next inputs would be lost.
            m_focusMoving = true;
            s3FindCriterion criterion;
            criterion.what = s3FindCriteria::ServerId;
            criterion.pattern = s3String::number(nextId);
            const int found = focusChild(criterion, index);
            m_focusMoving = false;
            if (found != -2)
                followFoundInZoom(wasZoom, gotoBefore, found);
        } else {
            s3ErrorBox(this, s3String(), s3GetMessageText(5762) + QLatin1Char('\n') + s3GetMessageText(4938), true);
        }
    }
    // Read again, since the search may have moved the focus. It must not rest below a flagged
    // ancestor or in a hidden column; from there it moves on as if Tab had been pressed.
    frame = aktFrame();
    s3IWidget* focus = frame != nullptr ? frame->newFocus() : nullptr;
    if (focus != nullptr) {
        if (s3HasFlaggedAncestor(focus)) {
            s3ProcessTabKeyPressed(focus, false);
        } else if (table() != nullptr && focus == table() && table()->isColumnHidden(table()->currentCell().column())) {
            m_focusMoving = true;
            // A visible column of the same table is tried first; Tab comes in only when there is
            // none to go to.
            const bool moved = table()->leaveHiddenColumn();
            m_focusMoving = false;
            if (!moved)
                s3ProcessTabKeyPressed(focus, false);
        }
    }
    showZoomRowStatus();
}

// Brings the zoom window to the row of a hit. A window that was not zoomed before, or another row,
// needs the row loaded; the same row is loaded again only if no go-to row is active.
void dbEventModel::followFoundInZoom(bool wasZoom, int gotoRowBefore, int foundRow)
{
    if (!isAktFrameZoomWindow() || foundRow < 0)
        return;
    if (!wasZoom || foundRow != gotoRowBefore)
        goToRow(foundRow, true);
    else if (!gotoRowActive())
        goToRow(gotoRowBefore, true);
}

void dbEventModel::showZoomRowStatus()
{
    s3DocWindow* frame = aktFrame();
    if (table() == nullptr || frame == nullptr || !frame->isZoomWindow())
        return;
    // The clerk counts rows from 1: index 4 in a table of 20 rows gives the numbers 5 and 20.
    frame->setStatusText(5, s3GetMessageText(6292).arg(gotoRowIndex() + 1).arg(table()->rowCount()));
}

// Takes the time between sending and answer. It must run before traceRequestTiming, which splits
// the whole time at this point.
void dbEventModel::markReplyArrived()
{
    if (glob::testFlag(170))
        m_recvMs = m_sendRecvWatch.elapsed(false);
}

void dbEventModel::traceRequestTiming(const s3String& caller)
{
    if (!glob::testFlag(170))
        return;
    // The total is split into waiting for the answer and the work after it: 120 ms at arrival and
    // 150 ms now are traced as 120 + 30 = 150.
    const qint64 all = m_sendRecvWatch.elapsed(true);
    const s3String head = (caller + s3Literal("(this=%1)").arg(self(this))).leftJustified(70, QLatin1Char(' '));
    auto n = [](qint64 v) { return QString::number(v).leftJustified(4, QLatin1Char(' ')); };
    glob::traceLine(s3Literal("%1 t = %2 + %3 = %4 sumSendRecv     = %5")
                        .arg(head, n(m_recvMs), n(all - m_recvMs), n(all), n(m_sendRecvWatch.total())));
}

// Opens the dialog with the criterion used last. The answer does not come back here but in
// modalEnd, which stores the new criterion and starts the search.
void dbEventModel::openScreenSearch()
{
    s3ScreenSearchSettings settings;
    settings.where = m_findCriterion.what;
    settings.pattern = m_findCriterion.pattern;
    settings.wholeWord = m_findCriterion.wholeWord;
    settings.matchCase = m_findCriterion.matchCase;
    s3ShowScreenSearchDialog(this, settings, m_englishVariables, gotoRowIndex(), table() == nullptr && tree() == nullptr);
}

void dbEventModel::findNextInScreen(const s3FindCriterion& criterion, int startRow)
{
    if (criterion.pattern.isEmpty())
        return;
    // As in setNextFocus, the row and the window kind must be noted before focusChild can change
    // them.
    const int gotoBefore = gotoRowIndex();
    const bool wasZoom = isAktFrameZoomWindow();
    const int found = focusChild(criterion, startRow);
    if (found != -2) {
        followFoundInZoom(wasZoom, gotoBefore, found);
        return;
    }
    const int message = criterion.what == 1 ? 4859 : criterion.what == 2 ? 4860
                                                                         : 2821;
    s3ErrorBox(this, s3String(), criterion.pattern + QLatin1Char('\n') + s3GetMessageText(message), true);
}
