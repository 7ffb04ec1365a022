// The record screen's user events: which of them become a request to the
// server, in a fixed order of decisions (the first that applies wins), and
// which run locally.
#include "screen/dbeventmodel.h"

#include "commands/s3browsermanager.h"
#include "commands/s3commandmanager.h"
#include "comm/connection.h"
#include "dialog/s3messagebox.h"
#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "frame/s3focusfunctions.h"
#include "widget/s3windowfunctions.h"
#include "widget/combo/s3combobox.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3assert.h>
#include <core/s3beeperror.h>
#include <core/s3localconfig.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <shared/s3services.h>

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

namespace {

bool isType(const s3Event& e, s3EventType t) { return e.type() == t; }

bool looksLikeUrl(const s3String& text)
{
    // A scheme of letters, a colon and "/", with at least two characters after the colon.
    const int colon = text.indexOf(QLatin1Char(':'));
    // A colon below 1 covers both a missing colon (-1) and an empty scheme (0). The length test
    // has to come before at(colon + 1), which would otherwise read past the end of a text such as
    // "abc:".
    if (colon < 1 || text.size() - colon - 1 < 2 || text.at(colon + 1) != QLatin1Char('/'))
        return false;
    for (int i = 0; i < colon; ++i)
        if (!(text.at(i) >= QLatin1Char('a') && text.at(i) <= QLatin1Char('z')))
            return false;
    return true;
}

// A rectangle of `size` beside `anchor` in `area`: to its right, its left,
// below or above it, the first side with room; else on the side with the most
// room, a little smaller where that makes it fit (down to three quarters);
// else where it covers the least of the anchor, as far into the area as it goes.
QRect besideRect(const QRect& anchor, const QSize& size, const QRect& area)
{
    // Shifts a rectangle into the area without resizing it. In an area 100 wide starting at 0, a
    // rectangle 30 wide can start at 70 at most. The inner qMax keeps the upper bound from falling
    // below the lower one: a rectangle larger than the area is aligned to its left or top edge and
    // sticks out on the other side.
    const auto into = [&area](QRect r) {
        r.moveLeft(qBound(area.left(), r.left(), qMax(area.left(), area.right() + 1 - r.width())));
        r.moveTop(qBound(area.top(), r.top(), qMax(area.top(), area.bottom() + 1 - r.height())));
        return r;
    };
    // Each side: the room there and the rectangle that fills it from the anchor.
    const int room[] = {area.right() - anchor.right(), anchor.left() - area.left(), area.bottom() - anchor.bottom(),
                        anchor.top() - area.top()};
    // The sides are numbered as in room: 0 right, 1 left, 2 below, 3 above. Every loop below
    // depends on that order, and on sides 0 and 1 using the width and 2 and 3 the height.
    const auto side = [&](int i, const QSize& s) {
        switch (i) {
        case 0: return QRect(QPoint(anchor.right() + 1, anchor.top()), s);
        case 1: return QRect(QPoint(anchor.left() - s.width(), anchor.top()), s);
        case 2: return QRect(QPoint(anchor.left(), anchor.bottom() + 1), s);
        default: return QRect(QPoint(anchor.left(), anchor.top() - s.height()), s);
        }
    };
    const auto needed = [&size](int i) { return i < 2 ? size.width() : size.height(); };
    // The first side that fits wins, even if a later one has more room. The position may still be
    // shifted along the anchor's edge, for instance upwards when the rectangle would reach below
    // the area.
    for (int i = 0; i < 4; ++i)
        if (room[i] >= needed(i))
            return into(side(i, size));
    int most = 0;
    // Compares the shares room/needed by cross-multiplying, so nothing is lost to integer
    // division. For a size of 400x300 with 200 free on the right and 240 below, 240 * 400 = 96000
    // beats 200 * 300 = 60000, so below wins with 80 percent against 50. On a tie the earlier side
    // stays.
    for (int i = 1; i < 4; ++i)
        if (room[i] * needed(most) > room[most] * needed(i))
            most = i;
    // Three quarters is the limit for shrinking, and just the dimension pointing away from the
    // anchor shrinks. In the example above 240 * 4 = 960 reaches 300 * 3 = 900, so the result is
    // 400x240.
    if (room[most] * 4 >= needed(most) * 3)
        return into(side(most, most < 2 ? QSize(room[most], size.height()) : QSize(size.width(), room[most])));
    QRect best;
    // -1 means that no candidate has been rated yet, so side 0 is taken at first whatever it
    // covers. A later side replaces it just when it covers strictly less.
    qint64 covered = -1;
    for (int i = 0; i < 4; ++i) {
        const QRect r = into(side(i, size));
        const QRect common = r.intersected(anchor);
        // The product is computed in 64 bits because the area of two large windows could exceed an
        // int.
        const qint64 cover = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (covered < 0 || cover < covered) {
            best = r;
            covered = cover;
        }
    }
    return best;
}

} // namespace

// Entry point for the screen's events. Each dispatch method returns true once it has consumed the
// event, even if it decided to do nothing, and the rest is then skipped. The order matters, since
// one event can satisfy several conditions; what nobody consumes goes to the base class at the
// end.
void dbEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        testEvent(s3Literal("dbEventModel"), event);
    m_requestOk = true;
    // Without a working connection the event is dropped here, including commands that would run
    // locally.
    if (!connection_is_ok(getConnection()))
        return;
    // Events of the zoom window leave the remembered row untouched.
    if (!isAktFrameZoomWindow())
        setGotoRowIndex(event.itemIndex());
    // The number field and the tree come before all named actions, so their events are handled by
    // widget and event type, whatever action they carry.
    if (dispatchIdentNumberFieldEvent(event) || dispatchTreeEvent(event))
        return;
    const s3String action = event.actionName();

    // "PopupExtras" on a field becomes a button request of its extras kind.
    if (isType(event, s3EventContext) && action == QLatin1String("PopupExtras")) {
        // The request is built for the widget that has or is about to get the focus, and without
        // one nothing happens. Field kind 30 becomes function 31, any other kind 29.
        s3DocWindow* frame = aktFrame();
        if (frame != nullptr && frame->newFocus() != nullptr) {
            s3ChildInfo extras = event.fieldChildInfo();
            extras.m_function = event.fieldKind() == 30 ? 31 : 29;
            s3Event popup(s3EventContext, frame->newFocus(), extras);
            // The new event passes through the whole chain again, so the popup follows the same
            // rules as an event from the widget itself.
            recvEvent(popup);
        }
        return;
    }
    if (action == QLatin1String("dbObjectID")) {
        if (auto* combo = qobject_cast<s3ComboBox*>(m_identNumberCombo.data()))
            combo->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!action.isEmpty() && s3IsHelpAction(action)) {
        showContextHelp(action, event.fieldName());
        return;
    }
    if (action == QLatin1String("InfoMaske")) {
        sendDbMaskeInfo(event);
        return;
    }
    const s3MaskFieldRef field = fieldRefOf(event);
    if (isType(event, s3EventReadOnlyEdited)) {
        // Row number 0 stands for the header and numbers from 1 for the table rows, so each part
        // is checked against its own edit permission. If that part may not be edited, the status
        // line says so and the server is not asked.
        const bool headerForbidden = field.rowNumber() == 0 && editHeaderForbidden();
        const bool tableForbidden = field.rowNumber() >= 1 && editTableForbidden();
        if (headerForbidden || tableForbidden) {
            setStatusMessage(s3GetMessageText(291), false);
        } else if (isAktFrameEventsOn()) {
            // Events are stopped before the request goes out, as before the other do_send calls
            // here. If the frame's events are already off, the edit is consumed without a request.
            stopEvents();
            do_send_readOnlyInfo(this, 10102, m_anwKontext, field.rowNumber(), field.s3ID(), field.s3Name());
        }
        return;
    }
    if (isType(event, s3EventKillFocus)) {
        // The status line is cleared just when a read-only text is held, so leaving a field does
        // not wipe out an unrelated message.
        if (!m_readOnlyInfoText.isEmpty()) {
            m_readOnlyInfoText.clear();
            clearStatusMessage();
        }
        return;
    }
    // Evaluated from left to right: exact action names first, then double clicks and row stepping,
    // and last the decisions by function kind. Moving a command between these methods can change
    // which rule catches it.
    if (dispatchNamedAction(event) || dispatchRemainingAction(event) || dispatchByFunction(event))
        return;
    if (glob::testFlag(128))
        s3TestausProxy::instance()->write(s3Literal("dbEventModel: unbekannte Message ") + event.toString());
    s3EventModelHistory::recvEvent(event);
}

// Handles commands recognised by their action name. A command that cannot run, for lack of a table
// or a connection for example, still returns true, so it does not reach the later, more general
// rules.
bool dbEventModel::dispatchNamedAction(s3Event& event)
{
    const s3String action = event.actionName();
    // A field's own event names no action: none of the commands below.
    if (action.isEmpty())
        return false;
    const s3MaskFieldRef field = fieldRefOf(event);
    // Ties the stop of events to the send, so that no branch can send first. It returns true so
    // that a branch can return its result directly as "consumed".
    auto stoppedSend = [&](auto send) {
        stopEvents();
        send();
        return true;
    };
    if (action == QLatin1String("ObjektVerweisinfo"))
        return stoppedSend([&] { do_send_verweisInfo(this, 10101, m_anwKontext, field.rowNumber(), field.s3ID(), field.s3Name()); });
    if (action == QLatin1String("ZUBEventTrace")) {
        sendZubMode(s3Literal("trace"));
        return true;
    }
    if (action == QLatin1String("ZUBTrace")) {
        sendZubMode(s3GetMessageText(5296));
        return true;
    }
    if (action == QLatin1String("ZUBDebug")) {
        sendZubMode(s3Literal("debug"));
        return true;
    }
    if (action == QLatin1String("ZUBAnAbschalten")) {
        // The switch sends the opposite of the present state: "+" if it is disabled on the
        // connection, otherwise "-".
        if (connection* con = getConnection())
            sendZubMode(con->zubDisabled() ? s3Literal("+") : s3Literal("-"));
        return true;
    }
    if (action == QLatin1String("ZUBReload")) {
        sendZubMode(s3Literal("="));
        return true;
    }
    if (action == QLatin1String("ZUBSelProtocol")) {
        sendZubMode(s3Literal("strace"));
        return true;
    }
    // Here a prefix decides, not the whole name; the full action is passed on, so that
    // sendZubAnAus can tell the variants apart.
    if (action.startsWith(QLatin1String("KonfigZUB_"))) {
        sendZubAnAus(action, field.rowNumber(), field.s3ID());
        return true;
    }
    if (action == QLatin1String("ZUBInfo"))
        return stoppedSend([&] { do_send_zubInfo(this, 10108, m_anwKontext); });
    if (action == QLatin1String("ZUBStartDirectMode"))
        return stoppedSend([&] { do_send_zubStartDirectMode(this, 10115, m_anwKontext, field.rowNumber(), field.s3ID()); });
    if (action == QLatin1String("ShowVartab") || action == QLatin1String("ShowRohling"))
        return stoppedSend([&] { do_send_dbVartabInfo(this, 10107, m_anwKontext, field.rowNumber()); });
    if (action == QLatin1String("ShowInfosystem")) {
        // Screen numbers below 10000 consume the command without effect. Screen 10250 runs
        // "<(Infosystem)>10250<(View)>".
        if (m_screenNumber >= 10000)
            if (s3CommandManager* manager = s3CommandManager::instance())
                manager->doKommandoNoResult(this, s3Literal("<(Infosystem)>%1<(View)>").arg(m_screenNumber), s3String());
        return true;
    }
    if (action == QLatin1String("ShowVerweisdarstellung")) {
        if (s3CommandManager* manager = s3CommandManager::instance())
            manager->doKommandoNoResult(this, s3Literal("<(Company)>$,gruppe=27<(View)>"), s3String());
        return true;
    }
    if (action == QLatin1String("EditScreen")) {
        openScreenEditor();
        return true;
    }
    const bool additional = action == QLatin1String("TabelleSpalteSortierenZusaetzlich");
    if (action == QLatin1String("TabelleSpalteSortieren") || additional) {
        s3Table* t = event.widget() != nullptr ? event.widget()->toTable() : nullptr;
        s3String reason;
        // isSortAllowed fills in a reason when sorting is not permitted on the screen. Its other
        // refusals, such as a table with fewer than two rows, leave the reason empty and pass
        // without a message.
        if (t != nullptr && isSortAllowed(t, reason))
            doSort(t, event.columnIndex(), additional);
        else if (!reason.isEmpty())
            s3ErrorBox(this, s3Literal("sort"), reason, true);
        return true;
    }
    if (action == QLatin1String("TabelleSpalteMarkieren") || action == QLatin1String("TabelleMarkierteSpalteVerschieben") ||
        action == QLatin1String("TabelleSpalteLock")) {
        s3Table* t = event.widget() != nullptr ? event.widget()->toTable() : nullptr;
        if (t == nullptr)
            return true;
        // A command from the context menu applies to the cell the menu was opened on; in other
        // cases the event carries the column. A negative column means there is none to work on.
        const int column = isType(event, s3EventContext) ? t->contextMenuCell().column() : event.columnIndex();
        if (column < 0)
            return true;
        if (action == QLatin1String("TabelleSpalteMarkieren"))
            t->markColumn(column);
        else if (action == QLatin1String("TabelleMarkierteSpalteVerschieben"))
            t->moveMarkedColumn(column);
        else
            t->toggleColumnLock(column);
        return true;
    }
    if (action == QLatin1String("TabelleZeileMarkieren")) {
        // In the zoom window the screen's own table is used in place of the event's widget. The
        // mark is toggled by asking for the opposite of the row's present state.
        s3Table* t = isAktFrameZoomWindow() ? table() : (event.widget() ? event.widget()->toTable() : nullptr);
        if (t != nullptr)
            sendMaskeMarkTableRows(t, event.itemIndex(), -1, !t->isRowMarked(event.itemIndex()), false);
        return true;
    }
    if (action == QLatin1String("TableRowInsert") || action == QLatin1String("TabelleZeileAnfuegen") ||
        action == QLatin1String("TabelleMarkierteZeilenEinfuegen") || action == QLatin1String("TableRowDelete")) {
        rowCommand(event);
        return true;
    }
    if (action == QLatin1String("TableColWidthAutoAdjustAll")) {
        autoAdjustTableColumns(true);
        return true;
    }
    if (action == QLatin1String("ObjektNeu") || action == QLatin1String("ObjektKopieren") ||
        action == QLatin1String("ObjektAendern") || action == QLatin1String("ObjektZeigen") ||
        action == QLatin1String("ObjektInfoAufrufen") || action == QLatin1String("ObjektAktionAusfuehren"))
        return stoppedSend([&] {
            // These commands share one request, and the action name sent along tells the receiver
            // which of them was meant.
            do_send_verweisToKommando(this, 10111, m_anwKontext, field.rowNumber(), field.s3ID(), field.s3Name(), action);
        });
    if (action == QLatin1String("DocumentExtras")) {
        // Runs as an ordinary field edit with "++" as the text; DocumentDelete below does the same
        // with a single blank.
        doMaskeFeldedit(event.type(), field, s3Literal("++"), false, true);
        return true;
    }
    if (action == QLatin1String("DocumentDelete")) {
        doMaskeFeldedit(event.type(), field, s3Literal(" "), false, true);
        return true;
    }
    if (action == QLatin1String("AuswahlOeffnen")) {
        requestFieldSelection(field);
        return true;
    }
    if (action == QLatin1String("TabelleZeileLupe")) {
        // Opened by command, the zoom window reports why it could not open; the double click in
        // dispatchRemainingAction passes false and stays silent. An empty table or a screen
        // without a zoom frame just beeps.
        if (findZoomFrame() != nullptr && table() != nullptr && table()->rowCount() > 0)
            openZoomRow(event.itemIndex(), true);
        else
            s3BeepError(false);
        return true;
    }
    return false;
}

// Double clicks and row stepping. It runs after dispatchNamedAction, so a double click that
// carries one of the names handled there does not get here.
bool dbEventModel::dispatchRemainingAction(s3Event& event)
{
    const s3String action = event.actionName();
    // In a dialog a double click counts as pressing Return. This test has to precede the next one,
    // or a double click on a table row would open the zoom window instead of confirming the
    // dialog.
    if (isType(event, s3EventDblClick) && m_showAsDialog) {
        s3ProcessReturnKeyPressed(event.widget());
        return true;
    }
    if (isType(event, s3EventDblClick) && event.itemIndex() >= 0 && table() != nullptr && findZoomFrame() != nullptr) {
        openZoomRow(event.itemIndex(), false);
        return true;
    }
    if (action == QLatin1String("TableRowPrev")) {
        if (isAktFrameZoomWindow())
            gotoNeighbourRow(false);
        return true;
    }
    if (action == QLatin1String("TableRowNext")) {
        if (!isAktFrameZoomWindow())
            return true;
        s3Table* t = table();
        // Stepping on from the last row of an editable table asks for a new row: code 38 is the
        // one rowCommand uses for inserting and appending. With 5 rows the request carries row 5,
        // one past the last zero-based index.
        if (!editTableForbidden() && t != nullptr && event.itemIndex() == t->lastRowIndex())
            sendMaskeButton(event.type(), 38, t->rowCount(), s3Item(), s3String(), s3MaskFieldRef::none());
        else
            gotoNeighbourRow(true);
        return true;
    }
    // Ends the screen locally for action kind 1 alone. With kinds 21 to 23 the same name goes on
    // to dispatchByFunction and becomes a request to end the record.
    if (action == QLatin1String("FileCancelClose") && event.actionKind() == 1) {
        endModel();
        return true;
    }
    return false;
}

// Decides by function kind where the name alone does not settle it. The numbers in the comments
// continue the order of decisions; an event that matches none of them returns false and ends up in
// the base class.
bool dbEventModel::dispatchByFunction(s3Event& event)
{
    const s3String action = event.actionName();
    const s3MaskFieldRef field = fieldRefOf(event);
    const s3Func actionKind = event.actionKind();
    const s3Func fieldKind = event.fieldKind();
    // 16: on an empty screen the record-end commands only close it.
    if (screenMode() == 5 && isRecordEndAction(action)) {
        // This has to come before the test for kinds 21 to 23, which would send a record end for a
        // screen that has no record.
        endModel();
        return true;
    }
    // 17: the record ends by its command.
    if (actionKind >= 21 && actionKind <= 23) {
        s3String name = action;
        // Shift turns a command of kind 21 into FileSaveClose; kinds 22 and 23 keep their name.
        if (actionKind == 21 && s3IsShiftPressed())
            name = s3Literal("FileSaveClose");
        sendMaskeSatzbeendenFromButton(-1, name, field);
        return true;
    }
    // 18: commands of the FINISH and DO groups.
    if (s3IsFinishFunc(actionKind) || s3IsDoFunc(actionKind)) {
        // -1 means "no row" and remains for commands that do not act on a table item. For those
        // that do, the event's row counts, and if it has none, the row selected in the tree.
        int row = -1;
        if (s3IsTableItemKind(actionKind)) {
            row = event.itemIndex();
            if (row < 0 && tree() != nullptr && tree()->getSelectionRowIndex() >= 0)
                row = tree()->getSelectionRowIndex();
        }
        // A kind belonging to both groups ends the record, because FINISH is asked first.
        if (s3IsFinishFunc(actionKind))
            sendMaskeSatzbeendenFromButton(row, action, field);
        else
            sendMaskeButton(event.type(), actionKind, row, event.actionChildInfo().m_s3Item, s3String(), field);
        return true;
    }
    // 19 and 20: buttons of the screen.
    if (isType(event, s3EventClick) && s3IsFinishFunc(fieldKind)) {
        // A button is identified by its field name, where a menu command is identified by its
        // action name.
        sendMaskeSatzbeendenFromButton(event.itemIndex(), event.fieldName(), field);
        return true;
    }
    if (isType(event, s3EventClick) && s3IsDoFunc(fieldKind)) {
        const s3String& type = field.s3Name();
        // Link buttons are opened on the client from the field's text and send no button request.
        // Any other type goes to the server.
        if (type == QLatin1String("DVZ") || type == QLatin1String("DVZ0")) {
            openDocumentLink(event.fieldText());
        } else if (type == QLatin1String("URL") || type == QLatin1String("URL0") || type == QLatin1String("URL1") ||
                   type == QLatin1String("URL2")) {
            s3BrowserManager::load(s3String(), event.fieldText().withSemicolons(), CURRENT_BROWSER);
        } else {
            sendMaskeButton(event.type(), fieldKind, event.itemIndex(), field.item(), event.fieldName(), field);
        }
        return true;
    }
    // 21: another record.
    if (actionKind == 20) {
        sendMaskeSatzbearbeiten(action, true, field, true);
        return true;
    }
    // 22: a part of the screen of its own.
    if (isType(event, s3EventClick) && fieldKind == 6) {
        openSubScreen(field.s3ID());
        return true;
    }
    // 23: the screen as a favourite command.
    const bool withParameter = action == QLatin1String("KommandoFavoritenMaskeParameter");
    if (withParameter || action == QLatin1String("KommandoFavoritenMaske")) {
        // With the parameter, a screen numbered below 10000 sends nothing in modes 1 and 5. The
        // variant without the parameter is sent in every mode.
        if (withParameter && m_screenNumber < 10000 && (screenMode() == 1 || screenMode() == 5))
            return true;
        stopEvents();
        do_send_maskeToKommando(this, withParameter ? 10114 : 10113, m_anwKontext, withParameter);
        return true;
    }
    // 24: the window-reuse switch.
    if (action == QLatin1String("FensterWiederverwenden")) {
        if (connection* con = getConnection()) {
            // The check mark is read back from the connection after the change, so it shows the
            // state now in force. Switching the reuse off also makes the command itself read-only.
            con->setReuseWindows(!con->reuseWindows());
            setMenuItemChecked(action, con->reuseWindows());
            if (!con->reuseWindows())
                setChildReadOnlyByName(s3ChildNameKey{action, false}, true, -1);
        }
        return true;
    }
    // 25: information on the object.
    if (action == QLatin1String("InfoObjekt")) {
        stopEvents();
        do_send_dbObjektInfo(this, 10100, m_anwKontext);
        return true;
    }
    // 26: the search in the screen.
    if (action == QLatin1String("EditFind") && fieldKind != 7) {
        openScreenSearch();
        return true;
    }
    if (action == QLatin1String("EditFindNext")) {
        findNextInScreen(m_findCriterion, event.itemIndex());
        return true;
    }
    // 27: a field edit.
    if ((fieldKind == 24 || fieldKind == 25) &&
        (isType(event, s3EventChangedHasFocus) || isType(event, s3EventChangedKillFocusByTab) ||
         isType(event, s3EventChangedKillFocusByOther) || isType(event, s3EventSelection) ||
         isType(event, s3EventChartChanged) || isType(event, s3EventChecked))) {
        // A field with neither an ID nor a type cannot be named in a request, so its change is
        // consumed without one.
        const s3Item& item = field.item();
        if (item.m_s3ID == -1 && item.m_s3Type.isEmpty())
            return true;
        s3String text = event.fieldText();
        bool popupMenu = false;
        // With this flag on, a question mark at the end of an object field asks for a selection
        // menu: "abc?" is sent as "abc" with popupMenu set. The mark is cut off so that it does
        // not become part of the value.
        if (glob::testFlag(136) && s3IsDbObjectFieldType(item.m_s3Type) && text.endsWith(QLatin1Char('?'))) {
            text.chop(1);
            popupMenu = true;
        }
        doMaskeFeldedit(event.type(), field, text, popupMenu, true);
        return true;
    }
    return false;
}

// Turns the row commands into one button request, distinguished by code: 38 inserts or appends, 39
// deletes, 40 inserts the marked rows. If the table may not be edited, nothing is sent.
void dbEventModel::rowCommand(s3Event& event)
{
    s3Table* t = table();
    if (editTableForbidden() || t == nullptr)
        return;
    const s3String action = event.actionName();
    const bool fromTable = event.fieldChildInfo().isTableItem();
    // Inserting, deleting and moving rows need an event from the table, which names the row.
    // Appending works from anywhere because its row is computed, and so does inserting into an
    // empty table, where the row can just be 0.
    const bool allowed = fromTable || action == QLatin1String("TabelleZeileAnfuegen") ||
                         (action == QLatin1String("TableRowInsert") && t->rowCount() == 0);
    if (!allowed)
        return;
    s3Func code = 38;
    if (action == QLatin1String("TableRowDelete"))
        code = 39;
    else if (action == QLatin1String("TabelleMarkierteZeilenEinfuegen"))
        code = 40;
    // Appending ignores the event's row: with 5 rows it uses 5, just behind the last. A missing
    // row in an empty table becomes 0.
    int row = event.itemIndex();
    if (action == QLatin1String("TabelleZeileAnfuegen"))
        row = t->rowCount();
    else if (row < 0 && t->rowCount() == 0)
        row = 0;
    sendMaskeButton(event.type(), code, row, s3Item(), s3String(),
                    s3MaskFieldRef(row, event.fieldChildInfo().m_s3Item));
}

void dbEventModel::openDocumentLink(const s3String& text)
{
    // The empty text has to be caught first: it contains as many asterisks as characters, namely
    // none, and would get the wrong message from the next test.
    if (text.isEmpty()) {
        s3ErrorBox(this, s3Literal("Link-oeffnen"), s3GetMessageText(4301), true);
        return;
    }
    // True for a text made up of nothing but asterisks, which is no usable link.
    if (text.count(QLatin1Char('*')) == text.size()) {
        s3ErrorBox(this, s3Literal("Link-oeffnen"), s3GetMessageText(5267), true);
        return;
    }
    shellOpen(looksLikeUrl(text) ? text : s3ClientFilePath(text), s3String());
}

// Events of the number field. Typing just stores the object, Return requests it, and a selection
// requests it if that changes anything. Other event types return false and take the normal path
// through recvEvent.
bool dbEventModel::dispatchIdentNumberFieldEvent(s3Event& event)
{
    if (event.fieldName() != QLatin1String("dbObjectID"))
        return false;
    switch (event.type()) {
    case s3EventChanged:
        m_object = s3DbObjectDescriptor(event.fieldText());
        return true;
    case s3EventReturn:
        m_object = s3DbObjectDescriptor(event.fieldText());
        if (event.fieldText() == QLatin1String("JetztDiagnosemeldungAusgeben"))
            s3AssertFailed(99999, "false", s3Literal("Testweise Stacktrace erzeugen"), __FILE__, __LINE__,
                           "dbEventModel::dispatchIdentNumberFieldEvent");
        requestIdentObject();
        return true;
    case s3EventSelection: {
        const s3DbObjectDescriptor chosen(event.fieldText());
        // Has to be computed before m_object is overwritten, or the comparison would find no
        // difference. In mode 5 even the same object is requested, since no record is on the
        // screen yet.
        const bool request = screenMode() == 5 || chosen != m_object;
        m_object = chosen;
        showObjectInIdentField();
        if (request)
            requestIdentObject();
        return true;
    }
    default:
        return false;
    }
}

void dbEventModel::requestIdentObject()
{
    // Modes 1 and 4 request the object in mode 4, all others in mode 3; initScreenMode ties these
    // two to editAllowed and showAllowed.
    const int mode = screenMode() == 1 || screenMode() == 4 ? 4 : 3;
    sendMaskeSatzbearbeiten(fileActionForMode(mode), false, s3MaskFieldRef::none(), true);
}

bool dbEventModel::dispatchTreeEvent(s3Event& event)
{
    // Test flag 199 switches this special treatment off. Events of other widgets go on to the
    // named actions, as do tree events other than the two types below.
    if (glob::testFlag(199) || tree() == nullptr || event.widget() != static_cast<s3IWidget*>(tree()))
        return false;
    if (isType(event, s3EventSelection)) {
        sendMaskeButton(event.type(), 41, event.itemIndex(), s3Item(), s3String(), s3MaskFieldRef::none());
        return true;
    }
    if (isType(event, s3EventExpandingOrCollapsing)) {
        sendMaskeButton(event.type(), 25, event.itemIndex(), event.fieldChildInfo().m_s3Item, s3String(),
                        s3MaskFieldRef::none());
        return true;
    }
    return false;
}

// Closes the current frame and opens the one with the given ID. The old frame is closed before the
// result is known, so it stays closed even if the new one cannot be opened.
void dbEventModel::openSubScreen(int s3ID)
{
    closeAktFrame(false);
    s3String error;
    s3DocWindow* frame = findSubFrame(s3ID);
    const bool opened = frame != nullptr && openFrame(frame, error);
    if (frame == nullptr)
        error = s3GetMessageText(7487).arg(s3ID);
    if (opened) {
        stopEvents();
        // The call runs later from the event loop, with the application as its context, so Qt does
        // not cancel it when this model is destroyed. The QPointer turns null in that case, which
        // is why it is checked inside.
        QPointer<dbEventModel> self(this);
        QMetaObject::invokeMethod(
            QApplication::instance(), [self] {
                if (!self.isNull())
                    self->updateCurrentRow(false);
            },
            Qt::QueuedConnection);
        return;
    }
    // After a failure the screen has to react to events again before the message appears.
    if (!isAktFrameEventsOn())
        startEventsOnError(false);
    s3ErrorBox(this, s3String(), error, true);
}

// The zoom window opens beside the screen's window the first time, unless it
// has a place the clerk gave it in an earlier session; later it opens where
// it was closed.
void dbEventModel::placeZoomFrame()
{
    s3DocWindow* zoom = findZoomFrame();
    s3DocWindow* screen = findNormalFrame();
    if (zoom == nullptr || screen == nullptr || m_zoomPlaced || zoom->isVisible())
        return;
    // Set before the stored position is read, so the decision is made once per model, whichever
    // way it goes.
    m_zoomPlaced = true;
    QVector<int> stored;
    // All that counts here is whether a position is stored; its values are not used in this
    // method.
    if (storePositions() && widgetSettingsStore()->readScreenPosition(frameSettingsKey(zoom, false), stored))
        return;
    // A window shown for the first time gets the frame the screen's window has.
    const QSize size = zoom->frameSize().grownBy(screen->windowManagerFrame());
    const QRect place = besideRect(screen->globalFrameGeometry(), size, s3GetWorkArea());
    // besideRect worked with the size including the window's border, so just its reduction is
    // carried over. If 416x339 was cut to 416x300, the difference is 0x39 and a frame size of
    // 400x300 becomes 400x261. Without a reduction the size stays as it was.
    zoom->setFrameGeometry(QRect(place.topLeft(), zoom->frameSize() - (size - place.size())));
}

// Opens the zoom window and then goes to the given row. While the frame's events are off it does
// nothing, and reports nothing either, even with reportErrors set.
void dbEventModel::openZoomRow(int row, bool reportErrors)
{
    if (!isAktFrameEventsOn())
        return;
    closeAktFrame(false);
    // Without a row the first one is used, and the table's focus is moved there as well so that
    // both show the same row.
    if (row < 0) {
        row = 0;
        if (table() != nullptr)
            S3SetFocusTableCell(table(), 0, -1);
    }
    s3String error;
    // Has to happen before the window opens, because placeZoomFrame leaves a visible window where
    // it is.
    placeZoomFrame();
    if (openZoomFrame(error)) {
        stopEvents();
        QPointer<dbEventModel> self(this);
        QMetaObject::invokeMethod(
            QApplication::instance(), [self, row] {
                // Deferred in the same way as in openSubScreen; the row is captured by value
                // because this method has returned by then.
                if (!self.isNull())
                    self->goToRow(row, false);
            },
            Qt::QueuedConnection);
        return;
    }
    if (error.isEmpty())
        error = s3GetMessageText(3776);
    if (reportErrors)
        s3ErrorBox(this, s3String(), error, true);
}
