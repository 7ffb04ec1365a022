// The record screen's answers, by the request code each request carries: an
// answer is read first, applied, and may start the update pass of its code;
// the cycle ends with the screen's events on and the focus placed.
#include "screen/dbeventmodel.h"

#include "comm/connection.h"
#include "comm/s3answerreader.h"
#include "comm/s3callbackeventmodel.h"
#include "comm/s3connectionsetup.h"
#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "layout/s3layouttext.h"
#include "screen/dbanswersteps.h"
#include "frame/s3docwindow.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3stringtokenizer.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include <shared/s3services.h>

namespace {

// Tells whether the connected server knows a service by that name. The answer handlers use it to
// choose between reading the _v2 answer and the plain one, so the name passed must match the
// answer type read in that branch.
bool offers(const char* service) { return s3ServerFunctionAvailable(s3String(QString::fromLatin1(service))); }
bool mayServerSetPos() { return glob::userOptions()->mayServerSetPos; }

// Lifts a plain field content into the type the _v2 answers carry: value, tip text, both colours
// and the read-only flag. Answers from servers without the _v2 services can then run through the
// same code as the newer ones.
ID_2 toId2(const ID& id)
{
    ID_2 out;
    out.setValue(id.value()).setTipText(id.tipText()).setTextColor(id.textColor()).setBkgndColor(id.bkgndColor()).setReadOnly(id.readOnly());
    return out;
}

// The first comma-separated word of a help text, blanks trimmed.
s3String firstHelpToken(const s3String& text)
{
    s3StringTokenizer tokens(text, s3Literal(","), true);
    return tokens.nextToken();
}

} // namespace

void dbEventModel::takeZubContext(const s3String& text) { setScreenContextZUB(s3ScreenContext(text)); }

// Hands the result to the model waiting for a set-values request and ends it. The member is
// cleared before the model is called, so a second call arriving meanwhile finds nothing and
// returns. Callers need not check whether a model is waiting: with none, or one already destroyed,
// this does nothing.
void dbEventModel::endWerteSetzen(bool ok, const s3String& text)
{
    QPointer<s3CallbackEventModel> model = m_werteSetzenModel;
    m_werteSetzenModel.clear();
    if (model.isNull())
        return;
    model->setCallbackResult(ok, text);
    model->endModel();
}

// Works like endWerteSetzen(), with its own pointer, for the model waiting on a screen update
// started by the server; onUpdateAnswer() calls it when the pass with code 10021 is through.
void dbEventModel::endScreenUpdate(bool ok, const s3String& text)
{
    QPointer<s3CallbackEventModel> model = m_screenUpdateModel;
    m_screenUpdateModel.clear();
    if (model.isNull())
        return;
    model->setCallbackResult(ok, text);
    model->endModel();
}

// Dispatches one answer by its request code. Cases that return leave the final state of
// m_requestOk and m_answerOk to their handler; cases that break reach the common tail, which sets
// both unless a follow-up request or the end of the model has been noted.
void dbEventModel::endServiceUX(int code)
{
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("dbEventModel::endServiceUX(%1)").arg(code));
    // The answer is read before anything else; the request it answered is done.
    // A field edit the server took stays unsaved until the record is saved.
    if (code >= 10005 && code <= 10007 && !m_pendingInput.isEmpty()) {
        // The text before the first colon identifies the field. Older entries for it are dropped
        // before the new one is appended, so a field keeps only its latest input: with "7:a" and
        // "9:b" stored, a pending "7:c" leaves "9:b" and "7:c".
        const s3String field = m_pendingInput.section(QLatin1Char(':'), 0, 0);
        // Runs backwards because removeAt() shifts the entries behind the removed one; those have
        // been looked at already.
        for (int i = m_unsavedInputs.size() - 1; i >= 0; --i)
            if (m_unsavedInputs.at(i).section(QLatin1Char(':'), 0, 0) == field)
                m_unsavedInputs.removeAt(i);
        m_unsavedInputs.append(m_pendingInput);
    }
    // Cleared for any code, not just the field edits, so an input can't be credited to a later
    // answer.
    m_pendingInput.clear();
    bool followUp = false;
    // Passes the result of a send through unchanged and remembers a success in followUp, so it can
    // stand inside a condition.
    auto sent = [&](bool b) {
        followUp = followUp || b;
        return b;
    };
    switch (code) {
    case 1000: {
        R_showContextHelp(this);
        startEvents(false);
        m_requestOk = true;
        break;
    }
    case 10001: {
        markReplyArrived();
        s3Answer_maskeInit a;
        s3RecvAnswer<s3Service_maskeInit>(this, a);
        traceRequestTiming(s3Literal("dbEventModel::send/recv maskeInit"));
        setNextCursorPos(a.nextCursorPos);
        setScreenTitle(a.uebNeu, a.append);
        m_sortErlaubt = a.sortErlaubt;
        // The two favourites entries become read-only when the server reports no matching command.
        // With a table present, the same names are set a second time under the key whose flag is
        // true.
        setChildReadOnlyByName(s3ChildNameKey{s3Literal("KommandoFavoritenMaske"), false}, !a.hatKommandoMaske, -1);
        setChildReadOnlyByName(s3ChildNameKey{s3Literal("KommandoFavoritenMaskeParameter"), false},
                               !a.hatKommandoMaskeParameter, -1);
        if (table() != nullptr) {
            setChildReadOnlyByName(s3ChildNameKey{s3Literal("KommandoFavoritenMaske"), true}, !a.hatKommandoMaske, -1);
            setChildReadOnlyByName(s3ChildNameKey{s3Literal("KommandoFavoritenMaskeParameter"), true},
                                   !a.hatKommandoMaskeParameter, -1);
        }
        // The order of the tests matters: the user file is requested only if none of the three
        // modes applies. Once that request is sent, events and focus wait for its answer, code
        // 10023; otherwise the cycle is finished here.
        if (glob::testFlag(199) || m_invisible || m_screenTest || !sent(sendGetUserFile())) {
            startEvents(false);
            m_requestOk = true;
            if (!m_invisible) {
                if (s3DocWindow* frame = aktFrame())
                    frame->initFocus(Qt::OtherFocusReason);
                setNextFocus(true);
            }
            endWerteSetzen(true, s3String());
            // An invisible screen has nobody to type into it, so its record is ended as soon as
            // initialisation is through. The answer comes back as code 10003.
            if (m_invisible) {
                sendMaskeSatzbeenden(0, s3Literal("FileSaveClose"), s3MaskFieldRef::none(), true);
                followUp = true;
            } else if (glob::testFlag(199)) {
                // followUp is set after ending the model too, so that the tail below leaves the
                // flags alone.
                endModel();
                followUp = true;
            }
        }
        break;
    }
    // This handler and the others that return bypass the tail: they may have started another
    // request or ended the model, and they settle the flags themselves where the cycle really
    // ends.
    case 10002:
    case 10003:
        onRecordAnswer(code);
        return;
    case 10004:
        onButtonAnswer();
        return;
    case 10005:
    case 10006:
    case 10007:
        onFeldeditAnswer(code);
        return;
    case 10008:
        onWerteSetzenAnswer();
        return;
    // The code of an update pass tells which answer started it: 10011 record change, 10012 record
    // end, 10013 button, 10015 to 10017 field edits, 10018 set values, 10019 sorting, 10022 row
    // marks. onUpdateAnswer() needs it to finish the pass in the right way.
    case 10010:
    case 10011:
    case 10012:
    case 10013:
    case 10015:
    case 10016:
    case 10017:
    case 10018:
    case 10019:
    case 10020:
    case 10021:
    case 10022:
    case 20006:
        onUpdateAnswer(code);
        return;
    case 10023: {
        s3Answer_getUserFile a;
        // The frame is noted before the answer is read, and the initial focus goes to that one,
        // whatever aktFrame() would return afterwards.
        s3DocWindow* before = aktFrame();
        s3RecvAnswer<s3Service_getUserFile>(this, a);
        startEvents(false);
        m_requestOk = true;
        s3User::instance()->setSaveSettingsFlag(false);
        if (!m_invisible) {
            if (before != nullptr)
                before->initFocus(Qt::OtherFocusReason);
            setNextFocus(true);
        }
        break;
    }
    case 10100:
        R_dbObjektInfo(this);
        startEvents(false);
        m_requestOk = true;
        break;
    case 10101:
        R_verweisInfo(this);
        startEvents(false);
        m_requestOk = true;
        break;
    case 10108:
        R_zubInfo(this);
        startEvents(false);
        m_requestOk = true;
        break;
    case 10109:
        R_zubAnAus(this);
        startEvents(false);
        m_requestOk = true;
        break;
    case 10115:
        R_zubStartDirectMode(this);
        startEvents(false);
        m_requestOk = true;
        break;
    case 10102: {
        R_readOnlyInfo(this, m_readOnlyInfoText);
        startEvents(false);
        m_requestOk = true;
        setStatusMessage(m_readOnlyInfoText.isEmpty() ? s3GetMessageText(203) : m_readOnlyInfoText, false);
        break;
    }
    case 10103:
        onMarkAnswer();
        return;
    case 10104:
        onSortAnswer();
        return;
    case 10105:
    case 10106:
        onInfoAnswer(code);
        break;
    case 10107: {
        s3String line;
        R_dbVartabInfo(this, line);
        startEvents(false);
        m_requestOk = true;
        // The answer may bring no command line; only a non-empty one is run, and only after events
        // are on again.
        if (!line.isEmpty())
            if (s3CommandManager* manager = s3CommandManager::instance())
                manager->doKommandoNoResult(this, line, s3String());
        break;
    }
    case 10110: {
        s3Answer_zubMode a;
        s3RecvAnswer<s3Service_zubMode>(this, a);
        startEvents(false);
        if (connection* con = getConnection())
            con->setZubModes(a.zubEventTrace, a.zubTrace, a.selectionProtocol, a.zubDebug, a.zubDisabled);
        m_requestOk = true;
        break;
    }
    case 10111:
    case 10112:
        onCommandAnswer(code);
        break;
    case 10113:
    case 10114:
        onFavouriteAnswer(code);
        break;
    default:
        // An unknown code is neither read nor answered with events; it leaves a trace under test
        // flag 128 and then passes through the tail.
        if (glob::testFlag(128))
            glob::traceLine(s3Literal("dbEventModel::endServiceUX(%1): nicht behandelte Server-Antwort").arg(code));
        break;
    }
    // Publishes the verdict of the answer and sets m_answerOk back to true, so that a refusal
    // doesn't leak into the next cycle. With a follow-up under way this is left to the answer that
    // ends the cycle.
    if (!followUp) {
        m_requestOk = m_answerOk;
        m_answerOk = true;
    }
}

// Handles a record change (10002) and a record end (10003). Both answers are first copied into
// common locals, then the cases are tried in order: close the screen, refusal, agreed close, next
// record, and finally the reload of the current screen through an update pass.
void dbEventModel::onRecordAnswer(int code)
{
    const bool isEnd = code == 10003;
    markReplyArrived();
    s3Answer_maskeSatzbeenden end;
    s3Answer_maskeSatzbearbeiten edit;
    bool holenOk = false, schliessen = false, isNeu = false, isKopie = false, isZeig = false, isAend = false;
    s3String uebZusatz, zub, lastText, lastReference, nextReference, nextAction;
    CP next;
    if (isEnd) {
        s3RecvAnswer<s3Service_maskeSatzbeenden>(this, end);
        m_posteditOk = end.posteditOk;
        holenOk = end.holenOk;
        schliessen = end.schliessen;
        uebZusatz = end.uebZusatz;
        isNeu = end.isNeu, isKopie = end.isKopie, isZeig = end.isZeig, isAend = end.isAend;
        zub = end.maskKontextZUB;
        takeUpdateBlock(end);
        next = end.nextCursorPos;
        lastText = end.lastObjectExternalRepresentation;
        lastReference = end.lastObjectReference;
        // Only a record end can name a next record. For a record change both strings stay empty.
        nextReference = end.nextObjectReference;
        nextAction = end.nextScreenAction;
    } else {
        s3RecvAnswer<s3Service_maskeSatzbearbeiten>(this, edit);
        m_posteditOk = edit.posteditOk;
        holenOk = edit.holenOk;
        schliessen = edit.schliessen;
        uebZusatz = edit.uebZusatz;
        isNeu = edit.isNeu, isKopie = edit.isKopie, isZeig = edit.isZeig, isAend = edit.isAend;
        zub = edit.maskKontextZUB;
        takeUpdateBlock(edit);
        next = edit.nextCursorPos;
        lastText = edit.lastObjectExternalRepresentation;
        lastReference = edit.lastObjectReference;
    }
    traceRequestTiming(isEnd ? s3Literal("dbEventModel::send/recv maskeSatzbeenden")
                             : s3Literal("dbEventModel::send/recv maskeSatzbearbeiten"));
    // The server has accepted the record, so the remembered inputs no longer count as unsaved, the
    // descriptor of the saved object is taken over and the table rows lose their marks.
    if (m_posteditOk) {
        m_unsavedInputs.clear();
        takeObjectDescriptor(s3DbObjectDescriptor(lastText, lastReference));
        if (table() != nullptr)
            table()->setRowMarks(0, table()->lastRowIndex(), false, true, false);
    }
    setNextCursorPos(next);
    if (schliessen) {
        if (!isEnd)
            closeAktFrame(false);
        // State 2 is set before endModel() on both closing paths of this method; 1 is tested below
        // as a close still waiting for the server's consent, and 0 allows a new attempt.
        m_closeState = 2;
        endModel();
        return;
    }
    takeZubContext(zub);
    if (!m_posteditOk) {
        // A refused end or record change keeps the screen and what was typed,
        // and opens it for the next attempt to close.
        m_closeState = 0;
        // A refused end leaves the record open. An invisible screen must be shown now, or it would
        // stay open without anyone seeing it.
        if (isEnd && m_invisible) {
            m_invisible = false;
            if (s3DocWindow* frame = aktFrame())
                frame->show();
        }
    } else if (isEnd) {
        if (m_closeState == 1) {
            // The close the server agreed to goes first, before any further record.
            m_closeState = 2;
            endModel();
            return;
        }
        if (!nextReference.isEmpty()) {
            // The next record is known only by its reference, so the descriptor text starts empty.
            // Returning here skips the update pass for the finished record; the answer to the new
            // request, code 10002, starts one of its own.
            m_object = s3DbObjectDescriptor(s3String(), nextReference);
            sendMaskeSatzbearbeiten(nextAction, false, m_lastEndField, false);
            return;
        }
    }
    if (m_posteditOk) {
        if (!isEnd) {
            if (s3DocWindow* normal = findNormalFrame()) {
                if (!uebZusatz.isEmpty())
                    normal->setTitleDetail(s3Literal(" - ") + uebZusatz);
                copyTitleToAllFrames(normal);
            }
            // A zoom window shows a table row. If the new record has none, the window closes;
            // otherwise it is set up again on row index 0.
            if (isAktFrameZoomWindow()) {
                if (m_updateAnzZeilen < 1)
                    closeAktFrame(false);
                else
                    initUpdateTableRowSubScreen(0, false);
            }
        } else if (aktFrame() != nullptr && !uebZusatz.isEmpty()) {
            aktFrame()->setTitleDetail(s3Literal(" - ") + uebZusatz);
        }
        // The first flag that is set wins: isNeu together with isAend gives mode 1, not 4. Without
        // any flag, holenOk decides between 0 and 5. Modes 1 and 2 matter later, as
        // onUpdateAnswer() then keeps the present object descriptor.
        setScreenMode(isNeu ? 1 : isKopie ? 2
                              : isZeig    ? 3
                              : isAend    ? 4
                              : holenOk   ? 0
                                          : 5);
        // After a record change the server says which parts may be edited. After an end that
        // fetched no record, both header and table are locked, as there is nothing to edit.
        if (!isEnd) {
            setEditHeaderForbidden(edit.noAendKopf);
            setEditTableForbidden(edit.noAendTab);
        } else if (!holenOk) {
            setEditHeaderForbidden(true);
            setEditTableForbidden(true);
        }
        // Asks for a full reload, contents and protection alike. The row list {-1} stands for the
        // whole table or tree and is left empty on a screen that has neither.
        m_updateKopfInhalt = m_updateKopfSchutz = true;
        if (table() != nullptr || tree() != nullptr) {
            m_updateZeilen = {-1};
            m_updateTabInhalt = m_updateTabSchutz = true;
        } else {
            m_updateZeilen.clear();
        }
        // Must be empty here: onUpdateAnswer() takes a non-empty list as a request for single
        // fields and would skip header and rows.
        m_updateFelder.clear();
    }
    // True means an update pass is under way, and onUpdateAnswer() will turn events on and place
    // the focus. Only without a pass is that done right here. The other handlers use this call in
    // the same way.
    if (requestUpdates(isEnd ? 10012 : 10011))
        return;
    startEvents(false);
    m_requestOk = true;
    // Back to the neutral value, so that a refusal handled here has no effect on the next record
    // answer.
    m_posteditOk = true;
    setNextFocus(true);
    if (isEnd)
        endWerteSetzen(true, s3String());
}

void dbEventModel::applyFieldAnswer(const ID_2& content, int rowOut, int s3IDOut, const s3String& s3TypeOut,
                                    bool setReadOnly)
{
    // The server counts rows from 1 and uses 0 for a field outside the table. So 3 becomes row
    // index 2, while 0 becomes -1 and the item is not marked as a table item.
    const int row = rowOut - 1;
    s3Item item;
    item.m_s3ID = s3IDOut;
    item.m_s3Type = s3TypeOut;
    item.m_isTableItem = row >= 0;
    setChildText(item, s3WidgetDataItem::fromRecord(content, row));
    // A button answer sets the protection as well; a field edit does so only when the change was
    // accepted.
    if (setReadOnly)
        setItemReadOnly(item, content.readOnly(), row);
}

// The part that button and field-edit answers share after the field itself is updated: marks, next
// cursor position, zoom window and the panes of a dynamic screen. The caller still has to request
// the updates.
void dbEventModel::afterFieldAnswer(const CP& next, const s3String& d1, const s3String& d2, const s3String& d3,
                                    const s3String& d4, const QVector<II>& header, const QVector<II>& tableInfos)
{
    // The list {-1} means that the whole table is reloaded, so marks on the old rows are dropped
    // first.
    if (m_updateZeilen == QVector<int>{-1} && table() != nullptr)
        table()->setRowMarks(0, table()->lastRowIndex(), false, true, false);
    setNextCursorPos(next);
    if (isAktFrameZoomWindow() && table() != nullptr) {
        // No rows left means nothing to zoom, so the window closes. Otherwise, if the row to go to
        // exists but is not active and the cursor position is row -1 with ID -1, the ID is changed
        // to 0.
        if (m_updateAnzZeilen == 0)
            closeAktFrame(false);
        else if (gotoRowIndex() >= 0 && !gotoRowActive() && m_nextCursorPos.row() == -1 && m_nextCursorPos.s3ID() == -1)
            m_nextCursorPos.setRow(-1).setS3ID(0);
    }
    readScreenDescriptions(d1, d2, d3, d4, header, tableInfos);
}

// Rebuilds the panes of a dynamic screen from up to four descriptions and tells whether any pane
// was read. A screen without a dynamic type, or an answer without descriptions, is left untouched.
bool dbEventModel::readScreenDescriptions(const s3String& d1, const s3String& d2, const s3String& d3,
                                          const s3String& d4, const QVector<II>& header, const QVector<II>& tableInfos)
{
    if (m_typeOfDynamicScreen.isEmpty() || !dbAnswerSteps::anyPane(d1, d2, d3, d4))
        return false;
    // The preparation and the item infos come before the first pane is read; panesReloaded()
    // follows only if at least one pane was really rebuilt.
    beforePanesReload();
    takeItemInfos(header, tableInfos);
    const s3String descriptions[4] = {d1, d2, d3, d4};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        // An empty description leaves its pane as it is. The second pane is also left alone on the
        // screen type OBJEKTWAHL_NURSEL.
        if (descriptions[i].isEmpty() || (i == 1 && m_typeOfDynamicScreen == QLatin1String("OBJEKTWAHL_NURSEL")))
            continue;
        // readPane() has to stand on the left of the "or": the other way round, the first pane
        // read with success would keep the following ones from being read.
        any = readPane(this, m_parentPanes[i], m_childPanes[i], descriptions[i]) || any;
    }
    if (any)
        panesReloaded(true);
    return any;
}

// Applies the answer to a button: the changed field first, then either the end of the record, or
// panes and update pass. m_answerOk carries the server's verdict through a pass and is turned into
// m_requestOk at the end.
void dbEventModel::onButtonAnswer()
{
    markReplyArrived();
    s3Answer_maskeButton_v2 a;
    if (offers("maskeButton_v2")) {
        s3RecvAnswer<s3Service_maskeButton_v2>(this, a);
    } else {
        s3Answer_maskeButton plain;
        s3RecvAnswer<s3Service_maskeButton>(this, plain);
// Expands to one assignment per field in the shared list. Fields that are not in the list are
// copied by hand below, and the content goes through toId2(), so the rest of the method handles
// only the _v2 form.
#define DB_COPY(codec, name, secrecy, dflt) a.name = plain.name;
        S3_BUTTON_ANS_DESCRIPTION(DB_COPY)
#undef DB_COPY
        a.ok = plain.ok, a.rowOut = plain.rowOut, a.s3IDOut = plain.s3IDOut, a.s3TypeOut = plain.s3TypeOut;
        a.inhaltNeu = toId2(plain.inhaltNeu);
        a.endeButtonZnr = plain.endeButtonZnr, a.endeButtonName = plain.endeButtonName;
        a.screenID = plain.screenID, a.menuInfo = plain.menuInfo;
    }
    traceRequestTiming(s3Literal("dbEventModel::send/recv maskeButton"));
    m_answerOk = a.ok;
    m_englishVariables = a.englvar;
    m_menuInfo = a.menuInfo;
    takeUpdateBlock(a);
    m_requestOk = true;
    // When the server moves the connection to another screen ID, the new ID is stored and the
    // reuse of windows is switched off. An empty ID means no change.
    if (connection* con = getConnection())
        if (!a.screenID.isEmpty() && con->currentScreenId() != a.screenID) {
            con->setCurrentScreenId(a.screenID);
            con->setReuseWindows(false);
        }
    takeZubContext(a.maskKontextZUB);
    // Row, ID and type must all be usable before a field is written; a button that changed no
    // field fails this test.
    if (a.rowOut >= 0 && a.s3IDOut > 0 && !a.s3TypeOut.isEmpty())
        applyFieldAnswer(a.inhaltNeu, a.rowOut, a.s3IDOut, a.s3TypeOut, true);
    // The server wants the record ended: the frame closes first, then the end request goes out
    // with the field of the last button. Panes and updates are skipped, and the cycle continues
    // with the answer 10003.
    if (dbAnswerSteps::closesRecord(a)) {
        closeAktFrame(false);
        sendMaskeSatzbeenden(a.endeButtonZnr, a.endeButtonName, m_lastButtonField, false);
        return;
    }
    afterFieldAnswer(a.nextCursorPos, a.screenDescription1, a.screenDescription2, a.screenDescription3,
                     a.screenDescription4, a.itemInfosKopf, a.itemInfosTab);
    if (requestUpdates(10013))
        return;
    startEvents(false);
    setNextFocus(true);
    showServerMenu();
    m_requestOk = m_answerOk;
    m_answerOk = true;
}

// Applies the answer to a field edit. It follows the path of the button answer, but a refusal also
// decides where the cursor goes, and the update pass runs under the request code plus 10, for
// instance 10016 for 10006.
void dbEventModel::onFeldeditAnswer(int code)
{
    markReplyArrived();
    s3Answer_maskeFeldedit_v2 a;
    if (offers("maskeFeldedit_v2")) {
        s3RecvAnswer<s3Service_maskeFeldedit_v2>(this, a);
    } else {
        s3Answer_maskeFeldedit plain;
        s3RecvAnswer<s3Service_maskeFeldedit>(this, plain);
#define DB_COPY(codec, name, secrecy, dflt) a.name = plain.name;
        S3_BUTTON_ANS_DESCRIPTION(DB_COPY)
#undef DB_COPY
        a.ok = plain.ok, a.rowOut = plain.rowOut, a.s3IDOut = plain.s3IDOut, a.s3TypeOut = plain.s3TypeOut;
        a.inhaltNeu = toId2(plain.inhaltNeu);
        a.endeButtonZnr = plain.endeButtonZnr, a.endeButtonName = plain.endeButtonName, a.searchUrl = plain.searchUrl;
    }
    traceRequestTiming(s3Literal("dbEventModel::send/recv maskeFeldedit"));
    m_answerOk = a.ok;
    m_englishVariables = a.englvar;
    takeUpdateBlock(a);
    m_requestOk = m_answerOk;
    takeZubContext(a.maskKontextZUB);
    // The content is written back even after a refusal, so the field shows what the server
    // returned; its protection changes only on success.
    if (a.rowOut >= 0)
        applyFieldAnswer(a.inhaltNeu, a.rowOut, a.s3IDOut, a.s3TypeOut, m_answerOk);
    if (dbAnswerSteps::opensSearch(a)) {
        // The full-text search runs in the browser windows, which are not built
        // here: the screen takes input again and the field keeps its text.
        startEvents(false);
        m_answerOk = true;
        return;
    }
    if (dbAnswerSteps::closesRecord(a)) {
        closeAktFrame(false);
        sendMaskeSatzbeenden(a.endeButtonZnr, a.endeButtonName, m_lastEditField, false);
        return;
    }
    afterFieldAnswer(a.nextCursorPos, a.screenDescription1, a.screenDescription2, a.screenDescription3,
                     a.screenDescription4, a.itemInfosKopf, a.itemInfosTab);
    if (requestUpdates(code + 10))
        return;
    // Kept aside because m_requestOk is set back to true before the focus is placed, and the focus
    // still depends on the verdict.
    const bool ok = m_requestOk;
    if (!m_requestOk) {
        // A refused change takes the cursor back to its field, unless the
        // field kept the focus as it sent the change (10007).
        if (code == 10007)
            startEvents(false);
        else
            startEventsOnError(true);
        m_requestOk = true;
    } else {
        startEvents(false);
    }
    // Outside the test run, the position sent by the server is followed only for code 10006, and
    // then only if the user option allows it and the change was accepted.
    if (glob::testFlag(199))
        endModel();
    else
        setNextFocus(mayServerSetPos() && ok && code == 10006);
    m_requestOk = m_answerOk;
    m_answerOk = true;
}

void dbEventModel::onWerteSetzenAnswer()
{
    markReplyArrived();
    s3Answer_maskeWerteSetzen a;
    s3RecvAnswer<s3Service_maskeWerteSetzen>(this, a);
    traceRequestTiming(s3Literal("dbEventModel::send/recv maskeWerteSetzen"));
    m_answerOk = a.ok;
    m_setForeground = a.setForground;
    takeUpdateBlock(a);
    m_requestOk = m_answerOk;
    takeZubContext(a.maskKontextZUB);
    // The result is stored early, before the branches below. The waiting model is ended later, by
    // endWerteSetzen() here, after the pass 10018, or once a record end has been handled.
    if (!m_werteSetzenModel.isNull())
        m_werteSetzenModel->setCallbackResult(true, s3String());
    if (dbAnswerSteps::closesRecord(a)) {
        closeAktFrame(false);
        sendMaskeSatzbeenden(a.endeButtonZnr, a.endeButtonName, s3MaskFieldRef::none(), false);
        return;
    }
    setNextCursorPos(a.nextCursorPos);
    if (requestUpdates(10018))
        return;
    const bool ok = m_requestOk;
    if (!m_requestOk) {
        startEventsOnError(true);
        m_requestOk = true;
    } else {
        startEvents(false);
    }
    setNextFocus(mayServerSetPos() && ok);
    endWerteSetzen(true, s3String());
    m_requestOk = m_answerOk;
    m_answerOk = true;
}

// Takes one answer of an update pass. A pass covers either single fields, or header and rows in
// several steps; as long as updateZeilen() sends another request, "more" is true and the finishing
// part waits. The code then decides how the cycle ends.
void dbEventModel::onUpdateAnswer(int code)
{
    s3DbObjectDescriptor object;
    QVector<ID> contents;
    QVector<ID_2> contents2;
    QVector<s3String> meanings;
    // Both conditions are noted early: this one before the answer is read, wholeTree before the
    // row steps run, so later changes to the lists can't switch the branch.
    const bool wasFieldRequest = !m_updateFelder.isEmpty();
    recvMaskeUpdate(object, contents, contents2, meanings);
    const bool wholeTree = m_updateZeilen == QVector<int>{-1} && tree() != nullptr;
    bool more = false;
    if (!wasFieldRequest) {
        if (!meanings.isEmpty()) {
            setColumnMeanings(table(), meanings);
            setColumnMeanings(table2(), meanings);
        }
        // With both header flags off, the answer holds rows only. The first argument is true just
        // for a single numbered row: {3} gives true, {-1} and {3, 4} give false.
        if (!m_updateKopfInhalt && !m_updateKopfSchutz) {
            if (!m_updateZeilen.isEmpty()) {
                auswerteUpdateZeilen(m_updateZeilen.size() == 1 && m_updateZeilen.first() >= 1, code, contents, contents2);
                // The step counter moves on before the next rows are requested; otherwise the same
                // step would be asked for again.
                ++m_updateAktZeile;
                more = updateZeilen(code, true);
            }
        } else {
            // In modes 1 and 2 the descriptor from the answer is not taken over.
            if (screenMode() != 1 && screenMode() != 2)
                takeObjectDescriptor(object);
            auswerteUpdateZeilen(true, code, contents, contents2);
            // The header has now been handled. Clearing both flags sends the following answers of
            // this pass into the rows-only branch above.
            m_updateKopfInhalt = m_updateKopfSchutz = false;
            ++m_updateAktZeile;
            more = updateZeilen(code, false);
        }
    } else {
        if (screenMode() != 1 && screenMode() != 2)
            takeObjectDescriptor(object);
        auswerteUpdateFelder(contents, contents2);
    }
    if (!more) {
        if (code == 10010 || code == 10011 || code == 10012) {
            // Once a record is loaded, the screen is initialised next, and the answer 10001 ends
            // the cycle. After a refused change or end there is nothing to initialise, so the
            // screen simply takes input again.
            if (code == 10010 || m_posteditOk) {
                sendMaskeInit();
                more = true;
            } else {
                startEvents(false);
                setNextFocus(true);
                // A record end that led to no new record: a set-values request
                // behind it gets its answer here.
                endWerteSetzen(true, s3String());
            }
            m_posteditOk = true;
        } else if (code == 10022) {
            // The marks wait until the rows are up to date, so they are set on the reloaded table.
            startEvents(false);
            applyRowMarks();
        } else if (code != 20006) {
            // Code 20006 does not come here: it ends without touching events or focus. The verdict
            // is kept in ok because m_requestOk is reset before the focus is placed.
            const bool ok = m_requestOk;
            if (code == 10021) {
                // The server's update of an idle screen leaves it as it was.
                if (m_eventsOnBeforeScreenUpdate)
                    startEvents(false);
            } else if (!m_requestOk) {
                // After a refusal, codes 10017 and 10019 turn events on in the ordinary way; the
                // others go through the error start.
                if (code == 10017 || code == 10019)
                    startEvents(false);
                else
                    startEventsOnError(true);
                m_requestOk = true;
            } else {
                startEvents(false);
            }
            setNextFocus(mayServerSetPos() && ok && code != 10015);
            if (code == 10013)
                showServerMenu();
            if (code == 10018)
                endWerteSetzen(true, s3String());
            if (code == 10021)
                endScreenUpdate(true, s3String());
        }
        // After a record load the flags stay as they are; the answer to the initialisation, or the
        // next cycle, settles them.
        if (code != 10010 && code != 10011 && code != 10012) {
            m_requestOk = m_answerOk;
            m_answerOk = true;
        }
    }
    // A fully reloaded tree may have another row selected, so the selection is reported to the
    // server like one made by the user. Nothing is sent while the frame's events are off or no row
    // is selected.
    if (wholeTree && isAktFrameEventsOn() && tree() != nullptr) {
        const int row = tree()->getSelectionRowIndex();
        if (row >= 0)
            sendMaskeButton(s3EventSelection, 41, row, s3Item(), s3String(), s3MaskFieldRef::none());
    }
}

void dbEventModel::onMarkAnswer()
{
    markReplyArrived();
    QVector<int> marked;
    int rowErr = 0;
    if (offers("maskeMarkTableRows_v2")) {
        s3Answer_maskeMarkTableRows_v2 a;
        s3RecvAnswer<s3Service_maskeMarkTableRows_v2>(this, a);
        marked = a.markRowNumbers;
        rowErr = a.rowErr;
        takeUpdateBlock(a);
        // The context is optional among the extra parameters, and the present one is kept if it is
        // missing. The plain answer has no such parameter.
        const auto it = a.extraParametersOut.constFind(s3Literal("maskKontextZUB"));
        if (it != a.extraParametersOut.constEnd())
            takeZubContext(it.value().text());
    } else {
        s3Answer_maskeMarkTableRows a;
        s3RecvAnswer<s3Service_maskeMarkTableRows>(this, a);
        marked = a.markRowNumbers;
        rowErr = a.rowErr;
        takeUpdateBlock(a);
    }
    traceRequestTiming(s3Literal("dbEventModel::send/recv maskeMarkTableRows"));
    m_requestOk = true;
    m_markedRows.clear();
    // The server counts rows from 1, the table from 0: the answer 1 and 4 is stored as 0 and 3. An
    // error row of 0 becomes -1, which matches no row.
    for (int n : marked)
        m_markedRows.append(n - 1);
    m_markErrorRow = rowErr - 1;
    // With a pass under way, the marks are applied when it ends under code 10022.
    if (requestUpdates(10022))
        return;
    startEvents(false);
    applyRowMarks();
}

void dbEventModel::onSortAnswer()
{
    markReplyArrived();
    s3Answer_maskeSortTable a;
    s3RecvAnswer<s3Service_maskeSortTable>(this, a);
    traceRequestTiming(s3Literal("dbEventModel::send/recv maskeSortTable"));
    takeUpdateBlock(a);
    m_requestOk = true;
    if (glob::testFlag(139))
        glob::traceLine(s3Literal("dbEventModel::endServiceUX(this=%1) SORTSERVER sortOk=%2")
                            .arg(s3String::hex(static_cast<const void*>(this)), s3String::fromBool(a.ok)));
    setNextCursorPos(a.nextCursorPos);
    // A refused sort drops the sort keys. The headings are refreshed at the very end, whether or
    // not a pass was started, so they show the keys as they stand after this step.
    if (!a.ok)
        resetSortKeys();
    if (!requestUpdates(10019)) {
        startEvents(false);
        setNextFocus(true);
    }
    if (table() != nullptr)
        table()->updateHeadings();
}

void dbEventModel::onInfoAnswer(int code)
{
    s3Answer_dbMaskeInfo_v2 a;
    // Here the code itself tells the form of the answer, so the server's functions are not asked
    // again. The plain form is copied into the newer one, and both share the text building below.
    if (code == 10106) {
        s3RecvAnswer<s3Service_dbMaskeInfo_v2>(this, a);
    } else {
        s3Answer_dbMaskeInfo plain;
        s3RecvAnswer<s3Service_dbMaskeInfo>(this, plain);
#define DB_COPY(codec, name, secrecy, dflt) a.name = plain.name;
        S3_ANS_dbMaskeInfo(DB_COPY)
#undef DB_COPY
    }
    startEvents(false);
    m_requestOk = true;
    if (m_uxServiceStartEvent.actionName() != QLatin1String("InfoMaske")) {
        // An answer no "InfoMaske" asked for is the server's fault: traced and dropped.
        glob::traceLine(s3Literal("dbEventModel::endServiceUX(%1) actionName = \"%2\"").arg(code).arg(m_uxServiceStartEvent.actionName()));
        return;
    }
    const s3String text = screenInfoText(a.aktionStr, a.vtPuffer, a.vtKopf, a.vtTab, a.refKopfStr, a.refZeileStr,
                                         a.nameHaupteintrag, a.laenge, a.feldArt, a.bezugsArt, a.bedeutung, a.vtSchutz,
                                         a.klassenname, a.isSkip, code == 10106, a.isMandatory);
    // The box opens only if the frame really takes events after the start above.
    if (isAktFrameEventsOn())
        s3InfoBox(this, s3Literal("screenInfo"), text, true);
}

// Turns a reference (10111) or a row of an object selection (10112) into a command line and runs
// it. Events are on before the command starts, and an empty line runs nothing.
void dbEventModel::onCommandAnswer(int code)
{
    s3String command;
    if (code == 10111)
        R_verweisToKommando(this, command);
    else
        R_objektwahlZeileToKommando(this, command);
    startEvents(false);
    m_requestOk = true;
    if (!command.isEmpty())
        if (s3CommandManager* manager = s3CommandManager::instance())
            manager->doKommandoNoResult(this, command, s3String());
}

void dbEventModel::onFavouriteAnswer(int code)
{
    s3String command;
    // Read before the checks below, so the answer is taken and events are on even when no dialog
    // follows.
    R_maskeToKommando(this, command);
    startEvents(false);
    m_requestOk = true;
    if (command.isEmpty() || commandOverviewEventModel::instance() == nullptr)
        return;
    // The new favourite, prepared for the clerk to name and confirm.
    s3LayoutText fields;
    // Adds one labelled input line to the dialog layout: a static text, then an edit field with
    // its name and starting value.
    auto field = [&](const char* name, const s3String& label, const s3String& value) {
        fields.add(QStringLiteral("STATIC"));
        fields.addQuoted(QStringLiteral("TEXT"), label);
        fields.endStatement(false);
        fields.add(QStringLiteral("EDIT DIM 50 1 FILL_HORIZONTAL"));
        fields.addQuoted(QStringLiteral("NAME"), QString::fromLatin1(name));
        fields.addQuoted(QStringLiteral("TEXT"), value);
        fields.endStatement(true);
    };
    field("EditName", s3GetMessageText(1791), screenTitle(code == 10114));
    field("EditCmd", s3GetMessageText(1764), command);
    // Only the first entry of the help list is offered: "Order, Invoice" proposes "Order".
    field("EditHelp", s3GetMessageText(6342), firstHelpToken(helpText()));
    field("EditHelpCust", s3GetMessageText(6341), firstHelpToken(helpTextCust()));
    s3ReadMultiStringDialog(this, s3Literal("KommandoFavoriten"), s3GetMessageText(9802), fields, true, true,
                            false, nullptr);
}
