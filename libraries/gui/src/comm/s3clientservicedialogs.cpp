// The dialogs the server asks the client for: each is built over the waiting
// model and returns its model; the communication handler makes it modal and
// answers when it ends.
#include "comm/s3clientservicehost.h"

#include "comm/connection.h"
#include "comm/s3eventmodellist.h"

#include "dialog/s3calendardialog.h"
#include "dialog/s3listboxdialog.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "model/editor/s3htmleditoreventmodel.h"
#include "model/dialog/s3listboxdialogeventmodel.h"
#include "model/dialog/s3modalcallscreeneditoreventmodel.h"
#include "model/editor/s3texteditoreventmodel.h"
#include "model/login/verbindereventmodel.h"
#include "model/output/zuboutputeventmodel.h"
#include "screen/s3screenfactory.h"

#include <core/s3messagedictionary.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QTimer>

namespace {

// A dialog that was not built becomes a null model, which tells the caller that there is nothing
// to wait for.
s3EventModel* modelOf(s3DocWindow* frame)
{
    return frame != nullptr ? frame->eventModel() : nullptr;
}

// The width of a multi-line answer: what is left of the characters once the
// line breaks (two characters each) are taken off, shared by the lines.
int readStringWidth(int lines, int chars)
{
    // A single line, or a line count of zero or less, gets no computed width; this also keeps the
    // division below away from zero.
    if (lines <= 1)
        return 0;
    // The last line has no break, hence two less than two per line. With 3 lines and 64 characters
    // the breaks take 4, and the remaining 60 give a width of 20. With 65 characters 61 remain,
    // which 3 does not divide, so the result is 0.
    const int breaks = 2 * lines - 2;
    if (chars > breaks && (chars - breaks) % lines == 0)
        return (chars - breaks) / lines;
    return 0;
}

// A dialog the server asks for over a list output window comes up centred on
// that window rather than wherever the waiting command request has no window.
s3DocWindow* placedOver(s3DocWindow* dialog, s3DocWindow* parentFrame)
{
    // A null or hidden parent leaves the dialog where it was built. The dialog is returned in
    // every case, so the call can be wrapped around its creation.
    if (dialog != nullptr && parentFrame != nullptr && parentFrame->isVisible())
        s3CenterWindow(dialog, parentFrame->eventModel());
    return dialog;
}

} // namespace

// Finds the list output window that a dialog should be placed over, or null when there is none. It
// also raises that window, so callers fetch the parent before they build the dialog; the other way
// round the output window could come up over the new dialog.
s3DocWindow* s3ServiceDialogParent(s3ServiceEndpoint* con, s3EventModel* waitingModel)
{
    auto* c = static_cast<connection*>(con);
    // Only a request that waits on a verbinderEventModel is redirected to an output window; other
    // waiting models, and a missing connection, get no parent.
    if (c == nullptr || qobject_cast<verbinderEventModel*>(waitingModel) == nullptr)
        return nullptr;
    // Only the last model in the connection's list counts: an output window further back is not
    // found once another model follows it.
    auto* output = qobject_cast<zubOutputEventModel*>(c->eventModelList().lastModel());
    s3DocWindow* frame = output != nullptr ? output->aktFrame() : nullptr;
    if (frame == nullptr)
        return nullptr;
    // A hidden frame is still returned but not raised, and placedOver() then ignores it.
    if (frame->isVisible())
        s3SetForegroundWindow(frame);
    return frame;
}

s3EventModel* s3ClientServiceHost::SERVER_DO_showScreen(s3ServiceEndpoint* con, s3EventModel* model,
                                                        const s3Request_showScreen& request)
{
    s3StopWatch watch;
    watch.start();
    // The values are matched by position, so a field added to or moved in s3ScreenRequest has to
    // be added or moved here as well. The four dynamic screens form one nested group.
    s3ScreenRequest screen{request.id, request.context, request.permissions, request.mode, request.flags, request.properties, {request.dynamicScreen1, request.dynamicScreen2, request.dynamicScreen3, request.dynamicScreen4}, request.headerItemInfos, request.tableItemInfos};
    // The request's properties decide which factory is used. The factory is destroyed on return,
    // while the model it created lives on as the one to wait for.
    std::unique_ptr<s3ScreenFactory> factory(s3ScreenFactory::create(request.properties));
    s3EventModel* screenModel = factory->createScreen(static_cast<connection*>(con), model, screen);
    // The time covers the choice of the factory and the building of the screen, not the time the
    // user spends in it.
    if (glob::testFlags()->contains(203))
        s3TestausProxy::instance()->write(s3Literal("SERVER_DO_showScreen() %1 t=%2 ms")
                                              .arg(request.id.screenFileName(), QString::number(watch.elapsed())));
    return screenModel;
}

void s3ClientServiceHost::SERVER_RETURN_showScreen(s3EventModel* model, s3Answer_showScreen& answer)
{
    // Reports only that a screen model was there, not how the user left the screen.
    answer.ok = model != nullptr;
}

s3EventModel* s3ClientServiceHost::SERVER_DO_readString(s3ServiceEndpoint* con, s3EventModel* model,
                                                        const s3Request_readString& request)
{
    // Fetched first because the lookup may bring the output window to the front.
    s3DocWindow* parent = s3ServiceDialogParent(con, model);
    return modelOf(placedOver(s3ReadStringDialog(model, s3Literal("SERVER_DO_readString"), request.titel,
                                                 request.anfText, request.vorbel, request.anzz,
                                                 readStringWidth(request.anzz, request.anzc), request.anzc,
                                                 request.leerErlaubt, false, request.passwdHide,
                                                 request.numberCharAllowed, false, nullptr),
                              parent));
}

void s3ClientServiceHost::SERVER_RETURN_readString(s3EventModel* model, s3Answer_readString& answer)
{
    // Set before the null check, so that a dialog that could not be opened answers as a failure
    // with empty input.
    answer.ok = false;
    answer.eingabe.clear();
    if (model == nullptr)
        return;
    s3String text;
    answer.ok = s3ReadStringDialogModelText(model, text);
    // The text is copied whatever the flag says, unlike the calendar's date, which is passed on
    // only on success.
    answer.eingabe = text;
}

s3EventModel* s3ClientServiceHost::SERVER_DO_dialogBox(s3ServiceEndpoint* con, s3EventModel* model,
                                                       const s3Request_dialogBox& request)
{
    // The button set arrives as a name; a negative number means that the name is not known.
    const int buttonSet = s3ButtonSetFromName(request.buttons);
    if (buttonSet < 0) {
        // A set the client does not know ends only this request: no box, and the
        // answer is that of a cancelled one. The connection and its windows go on.
        s3TestausProxy::instance()->write(
            s3Literal("SERVER_DO_dialogBox() unknown button set '%1'").arg(request.buttons));
        return nullptr;
    }
    s3DocWindow* parent = s3ServiceDialogParent(con, model);
    s3DocWindow* frame = placedOver(s3MessageBox(model, s3Literal("SERVER_DO_dialogBox"), request.titel,
                                                 request.inhalt, buttonSet, s3IconForButtonSet(buttonSet), false,
                                                 nullptr),
                                    parent);
    // Automatic tests answer two known questions without a click.
    int preset = 0;
    // Both the button set and the full text must match, so under this flag other questions with
    // the same buttons still wait for the user. The texts come from the message dictionary and
    // follow its wording.
    if (glob::testFlags()->contains(199)) {
        if (buttonSet == BU_YES_NO_CANCEL && request.inhalt == s3GetMessageText(2378))
            preset = ID_NO;
        else if (buttonSet == BU_YES_NO && request.inhalt == s3GetMessageText(6888))
            preset = ID_YES;
    }
    // Zero stands for "no preset", which relies on ID_YES and ID_NO being other than zero. This is
    // the normal way out, with the user answering the box.
    if (preset == 0)
        return modelOf(frame);
    simpleEventModel* box = nullptr;
    // If the box has a simple model of its own, that model takes the preset and stays the one the
    // request waits for.
    if (s3AsSimpleEventModel(modelOf(frame), box)) {
        box->setResult(preset);
        return box;
    }
    // The automatic test's box is a trace line and no window: its answer is
    // the preset, given as soon as the request is open.
    box = new simpleEventModel;
    box->setResult(preset);
    // The zero timer fires only when control is back in the event loop, after the caller has
    // received the model. Finishing it right here would end the model before anyone waits for it.
    // With the box as context object, the call is dropped if the box is deleted first.
    QTimer::singleShot(0, box, [box] { box->finish(); });
    return box;
}

void s3ClientServiceHost::SERVER_RETURN_dialogBox(s3EventModel* model, s3Answer_dialogBox& answer)
{
    // The answer has three values: 1 for OK or Yes, 0 for No, and -1 for everything else, such as
    // a cancelled box or an unknown button set. A preset of ID_NO therefore reaches the server as
    // 0.
    answer.termButton = -1;
    switch (s3SimpleDialogResult(model)) {
    case ID_OK:
    case ID_YES:
        answer.termButton = 1;
        break;
    case ID_NO:
        answer.termButton = 0;
        break;
    default:
        break;
    }
}

s3EventModel* s3ClientServiceHost::SERVER_DO_errorMessage(s3ServiceEndpoint* con, s3EventModel* model,
                                                          const s3Request_errorMessage& request)
{
    s3DocWindow* parent = s3ServiceDialogParent(con, model);
    // The box has a single OK button, so the user has no choice to make and the request only waits
    // until the box is closed.
    return modelOf(placedOver(s3MessageBox(model, s3Literal("SERVER_DO_errorMessage"), request.titel,
                                           request.inhalt, BU_OK, s3Literal("IDI_WARNING"), false, nullptr),
                              parent));
}

s3EventModel* s3ClientServiceHost::SERVER_DO_listboxDialog(s3ServiceEndpoint* con, s3EventModel* model,
                                                           const s3Request_listboxDialog& request)
{
    // Headings and alignments are parallel lists: entry n of both describes column n, so each
    // column must add one entry to each. A right-aligned column is marked "+", any other "-".
    QStringList headings;
    QStringList alignments;
    for (const LBCI& column : request.columnInfos) {
        headings.append(column.heading());
        alignments.append(column.alignRight() ? QStringLiteral("+") : QStringLiteral("-"));
    }
    QList<s3ListBoxDialogRow> rows;
    // Rows keep the server's order, because the answer later names the selected ones by number.
    for (const LBII& item : request.itemInfos) {
        s3ListBoxDialogRow row;
        for (const s3String& text : item.columnTextList())
            row.columns.append(text);
        row.selected = item.selected();
        row.spanned = item.firstColumnSpanned();
        rows.append(row);
    }
    s3DocWindow* parent = s3ServiceDialogParent(con, model);
    return modelOf(placedOver(s3ListBoxDialog(model, s3Literal("SERVER_DO_listboxDialog"), request.title, headings,
                                              alignments, rows, request.multiSelection, request.readOnly, -1, false,
                                              nullptr),
                              parent));
}

void s3ClientServiceHost::SERVER_RETURN_listboxDialog(s3EventModel* model, s3Answer_listboxDialog& answer)
{
    answer.termOk = false;
    // Stays -1 when the model is missing or is not a list box, so that it cannot be taken for row
    // 0.
    answer.selection = -1;
    answer.selectedRows.clear();
    auto* list = dynamic_cast<s3ListBoxDialogEventModel*>(model);
    if (list == nullptr)
        return;
    QList<int> rows;
    // The list's return value becomes termOk, while the current row and the selected rows are
    // filled in through the arguments. The rows are copied even when termOk is false.
    answer.termOk = list->selectedRows(answer.selection, rows);
    for (int row : rows)
        answer.selectedRows.append(row);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_textEditorDialog(s3ServiceEndpoint*, s3EventModel* model,
                                                              const s3Request_textEditorDialog& request)
{
    // The editor opens over the waiting model itself; no output window is looked up and nothing is
    // centred on one.
    return s3OpenTextEditorDialog(model, request.fileName, request.tempFileName, request.tempLayoutFileName,
                                  request.titel, request.readOnly, request.saveAsClientFileAllowed, request.randRechts,
                                  request.translate);
}

void s3ClientServiceHost::SERVER_RETURN_textEditorDialog(s3EventModel* model, s3Answer_textEditorDialog& answer)
{
    // Two flags, so that a cancelled editor can be told from a failed one; both stay false when
    // there was no text editor model.
    answer.ok = false;
    answer.cancel = false;
    if (auto* editor = qobject_cast<s3TextEditorEventModel*>(model))
        editor->result(answer.ok, answer.cancel);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_htmlEditorDialog(s3ServiceEndpoint*, s3EventModel* model,
                                                              const s3Request_htmlEditorDialog& request)
{
    // Under this test flag a message box with the request's main values takes the editor's place,
    // and the request waits for that box instead.
    if (glob::testFlags()->contains(516)) {
        const s3String text = s3Literal("htmlEditorDialog fileName='%1' titel='%2' readOnly=%3")
                                  .arg(request.fileName, request.titel, request.readOnly ? "true" : "false");
        s3TestausProxy::instance()->write(text);
        return modelOf(s3QuestionBox(model, s3Literal("open_htmlEditorDialog"), text, BU_OK));
    }
    // Unlike the text editor, this one gets no settings for saving on the client, the right margin
    // or translation.
    return s3OpenHtmlTextWindow(model, request.fileName, request.tempFileName, request.tempLayoutFileName,
                                request.titel, request.readOnly);
}

void s3ClientServiceHost::SERVER_RETURN_htmlEditorDialog(s3EventModel* model, s3Answer_htmlEditorDialog& answer)
{
    // Both stay false unless the model that ended is an HTML editor.
    answer.ok = false;
    answer.cancel = false;
    if (auto* editor = qobject_cast<s3HtmlEditorEventModel*>(model))
        editor->result(answer.ok, answer.cancel);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_calendarDialog(s3ServiceEndpoint* con, s3EventModel* model,
                                                            const s3Request_calendarDialog& request)
{
    // As with the other small dialogs, the parent is looked up before the calendar is created.
    s3DocWindow* parent = s3ServiceDialogParent(con, model);
    return modelOf(placedOver(s3CalendarDialog(model, s3Literal("SERVER_DO_calendarDialog"), request.titel,
                                               request.startdatum, false, nullptr),
                              parent));
}

void s3ClientServiceHost::SERVER_RETURN_calendarDialog(s3EventModel* model, s3Answer_calendarDialog& answer)
{
    answer.ok = false;
    answer.datum.clear();
    // The date is read into a local first, so that whatever a failed or cancelled dialog leaves
    // there does not reach the answer; datum is then empty.
    s3String date;
    answer.ok = s3CalendarDialogText(model, date);
    if (answer.ok)
        answer.datum = date;
}

s3EventModel* s3ClientServiceHost::SERVER_DO_callScreenEditorVartab(s3ServiceEndpoint*, s3EventModel*,
                                                                    const s3Request_callScreenEditorVartab& request)
{
    // A model is returned in every case, without a check of the call. How the call went is read
    // from the model's callback result once it has ended.
    auto* call = new s3ModalCallScreenEditorEventModel;
    call->callScreenEditorForScreen(request.maskNr, request.maskPrio, request.std);
    return call;
}

void s3ClientServiceHost::SERVER_RETURN_callScreenEditorVartab(s3EventModel* model,
                                                               s3Answer_callScreenEditorVartab& answer)
{
    answer.ok = false;
    answer.errText.clear();
    // The text goes straight into errText while the return value becomes ok, so both come from the
    // same result. A model of another type keeps the failure set above.
    if (auto* call = qobject_cast<s3ModalCallScreenEditorEventModel*>(model))
        answer.ok = call->callbackResult(answer.errText);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_callScreenEditorInfosystem(
    s3ServiceEndpoint*, s3EventModel*, const s3Request_callScreenEditorInfosystem& request)
{
    // Works like the request by screen number and uses the same model class; only the values that
    // pick the screen differ.
    auto* call = new s3ModalCallScreenEditorEventModel;
    call->callScreenEditorForArea(request.arb, request.such, request.maskPrio, request.std);
    return call;
}

void s3ClientServiceHost::SERVER_RETURN_callScreenEditorInfosystem(s3EventModel* model,
                                                                   s3Answer_callScreenEditorInfosystem& answer)
{
    answer.ok = false;
    answer.errText.clear();
    // The same reading of the result as for the other screen editor request, so a change to one
    // usually belongs in both.
    if (auto* call = qobject_cast<s3ModalCallScreenEditorEventModel*>(model))
        answer.ok = call->callbackResult(answer.errText);
}
