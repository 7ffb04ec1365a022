/*
 * Edits a plain text in the editor widget, with one temporary file as the way in and out. The file
 * is read when the widgets start and written before each save or handover; the server call that
 * follows gets just the file's name. The answers of the server come back by request code in
 * endServiceUX(), those of the dialogs by name in modalEnd(). A save's answer and the insertion of
 * a server file both delete the file, so closing after a commit writes it again. If that write
 * fails, the screen stays open.
 */
#include "model/editor/s3texteditoreventmodel.h"

#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "dialog/simpleeventmodel.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "model/s3enddialog.h"
#include "model/s3sessionstatusline.h"
#include "widget/filedialog/s3filedialog.h"

#include <shared/s3services.h>

#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3stopwatch.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QPointer>

namespace {

const char kTextControl[] = "TextControl";
const char kExitQuery[] = "ftext::exitQuery";
const char kSaveAsDialog[] = "ftext::saveAsMandant";
const char kInsertDialog[] = "ftext::insertFileMandant";

// The children a read-only text takes no change through.
const char* const kReadOnlyChildren[] = {kTextControl, "FileSave", "EditUndo", "EditRedo",
                                         "EditCut", "EditPaste", "EditDelete", "EditInsertTab",
                                         "EditInsertFileClient", "EditInsertFileLocal", "EditReplace", "FormatRand",
                                         "FormatAbsatzumbruch"};

} // namespace

s3TextEditorEventModel::s3TextEditorEventModel(connection* con, QObject* parent) : s3EditorEventModel(con, parent) {}

s3TextEditorEventModel::~s3TextEditorEventModel()
{
    m_text.removeFileUnlessHandedOver();
}

void s3TextEditorEventModel::setModified(bool modified)
{
    // The flag is kept beside the base editor's own state: editorTextChanged() compares the two,
    // and result() reads this one.
    m_text.modified = modified;
    s3EditorEventModel::setModified(modified);
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FileSave"), false}, !modified, -1);
    if (s3DocWindow* frame = aktFrame())
        frame->setTitleDetail(modified ? s3Literal(" * ") : s3String());
}

void s3TextEditorEventModel::editorTextChanged()
{
    const bool modified = isModified();
    // Runs on each text change, so title and save entry are touched just when the state flips.
    if (modified != m_text.modified)
        setModified(modified);
    const int count = lineCount();
    // The goto entry needs at least two lines. Going from 1 to 2 lines opens it, from 2 to 3
    // changes nothing; -1 stands for no count yet and forces the first setting.
    if (m_lineCount == -1 || (count >= 2) != (m_lineCount >= 2))
        setChildReadOnlyByName(s3ChildNameKey{s3Literal("EditGoto"), false}, count < 2, -1);
    m_lineCount = count;
}

void s3TextEditorEventModel::initWidgets()
{
    s3EditorEventModel::initWidgets();
    s3ShowSessionInStatusLine(getConnection(), this);
    if (m_text.readOnly)
        for (const char* name : kReadOnlyChildren)
            setChildReadOnlyByName(s3ChildNameKey{s3String(QString::fromLatin1(name)), false}, true, -1);
    if (s3DocWindow* frame = aktFrame())
        frame->show();
    s3StopWatch watch;
    watch.start();
    // After a failed read the text is neither marked clean nor focused; without an editor widget
    // that happens silently.
    if (!readTempFile())
        return;
    if (glob::testFlag(203))
        glob::traceLine(s3Literal("s3TextEditorEventModel::initFrames() t=%1 ms").arg(watch.elapsed()));
    // Follows the read, so that filling the editor does not count as the clerk's change.
    setModified(false);
    setEditorFocus();
}

bool s3TextEditorEventModel::readTempFile()
{
    if (editorWidget() == nullptr)
        return false;
    s3String error;
    const s3String path = tempFilePath();
    if (path.isEmpty())
        error = s3Literal("%1: not a file of the temporary folder").arg(m_text.tempFileName);
    // A refused path has already set error, so the file is not tried and one box serves both
    // failures.
    if (error.isEmpty() && readFile(path, false, error))
        return true;
    s3ErrorBox(this, s3Literal("Freitext-lesen"), error, true);
    return false;
}

bool s3TextEditorEventModel::writeTempFile()
{
    // No editor or no file name gives false without a box; other failures show one. Either way the
    // caller must not go on as if the file were written.
    if (editorWidget() == nullptr || m_text.tempFileName.isEmpty())
        return false;
    s3String error;
    const s3String path = tempFilePath();
    if (path.isEmpty())
        error = s3Literal("%1: not a file of the temporary folder").arg(m_text.tempFileName);
    if (error.isEmpty() && writeFile(path, error))
        return true;
    s3ErrorBox(this, s3Literal("Freitext-schreiben"), error, true);
    return false;
}

bool s3TextEditorEventModel::saveOnServer(const s3String& serverFileName, bool force)
{
    // Written first, because the call passes the file's name and not the text.
    if (!writeTempFile() || getConnection() == nullptr)
        return false;
    // Saving a text named A under B gives same=false: the call is SaveOtherCall, sent without
    // translation, and its success does not commit the text. Under A it is SaveOwnCall, which
    // does.
    const bool same = serverFileName == m_text.fileName;
    do_send_saveTextFile(this, same ? SaveOwnCall : SaveOtherCall, m_text.tempFileName, serverFileName, !same, force,
                         same && m_translate);
    return true;
}

bool s3TextEditorEventModel::loadFromServer(const s3String& serverFileName)
{
    if (editorWidget() == nullptr || getConnection() == nullptr || serverFileName.isEmpty() ||
        m_text.tempFileName.isEmpty() || tempFilePath().isEmpty())
        return false;
    // The loaded file takes the temporary name of the edited text; that is possible because the
    // edited text lives in the widget and is written out anew before each use.
    do_send_loadTextFile(this, LoadCall, m_text.tempFileName, serverFileName, true);
    return true;
}

bool s3TextEditorEventModel::insertFile(const s3String& fileName, bool temporary)
{
    if (editorWidget() == nullptr || fileName.isEmpty())
        return false;
    s3EditorEventModel::insertFile(fileName, temporary);
    // A temporary name must stay inside the temporary folder, while a file the clerk picked is
    // used with the path as given.
    const s3String path = temporary ? s3ConfinedTempFilePath(fileName) : fileName;
    s3String error;
    if (path.isEmpty())
        error = s3Literal("%1: not a file of the temporary folder").arg(fileName);
    const bool read = error.isEmpty() && readFile(path, true, error);
    // The temporary file goes whether the read worked or not; the clerk's own file is never
    // removed.
    if (temporary && !path.isEmpty())
        QFile::remove(path);
    if (!read)
        s3ErrorBox(this, s3Literal("fText:insertFile"), error, true);
    return read;
}

void s3TextEditorEventModel::fileSave()
{
    // The call itself switches the window's events off until the answer.
    if (!m_text.readOnly)
        saveOnServer(m_text.fileName, true);
}

void s3TextEditorEventModel::fileSaveClose()
{
    // Unmodified but committed still writes: the save's answer deleted the file the server is to
    // take. Modified and not committed needs no commit flag, since modified=true and
    // cancelled=false already give ok=true.
    if (!m_text.committed && !m_text.modified) {
        endModel();
        return;
    }
    if (writeTempFile())
        endModel();
}

void s3TextEditorEventModel::fileCancelClose()
{
    if (m_text.modified) {
        s3QuestionBox(this, s3Literal(kExitQuery), s3GetMessageText(2378), BU_YES_NO_CANCEL);
        return;
    }
    // A failed write returns before cancelled is set, so the flags stay true to the open screen.
    if (m_text.committed && !writeTempFile())
        return;
    m_text.cancelled = true;
    endModel();
}

void s3TextEditorEventModel::askServerFileName(const char* dialogName, int titleMessage)
{
    s3ReadStringDialog(this, s3String(QString::fromLatin1(dialogName)), s3GetMessageText(titleMessage),
                       s3GetMessageText(430), s3String(), 1, 30, 199, false, true, false, false, false, nullptr);
}

void s3TextEditorEventModel::insertFileLocal()
{
    if (m_text.readOnly) {
        s3BeepError(false);
        return;
    }
    if (editorWidget() == nullptr)
        return;
    stopEvents();
    s3DocWindow* frame = aktFrame();
    // The dialog runs an event loop of its own: the server may end the screen meanwhile.
    QPointer<s3TextEditorEventModel> self(this);
    const s3String name = s3FileDialog::getOpenFileName(frame != nullptr ? frame->qWidget() : nullptr,
                                                        s3GetMessageText(3650), s3String(), s3String(), s3String(), {});
    if (!self)
        return;
    // Given back before the name is tested, so leaving the file dialog without a choice does not
    // keep the window locked.
    startEvents(false);
    if (name.isEmpty())
        return;
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("s3TextEditorEventModel::insertFileLocal() '%1'").arg(name));
    insertFile(name, false);
}

void s3TextEditorEventModel::recvEvent(s3Event& event)
{
    const s3String action = event.actionName();
    if (action == QLatin1String("FileSave")) {
        fileSave();
    } else if (action == QLatin1String("FileSaveClose")) {
        fileSaveClose();
    } else if (action == QLatin1String("FileCancelClose")) {
        fileCancelClose();
    } else if (action == QLatin1String("FileSaveAsClient")) {
        askServerFileName(kSaveAsDialog, 3647);
    } else if (action == QLatin1String("EditInsertFileClient")) {
        if (m_text.readOnly)
            s3BeepError(false);
        else
            askServerFileName(kInsertDialog, 3650);
    } else if (action == QLatin1String("EditInsertFileLocal")) {
        insertFileLocal();
    } else if (s3IsHelpAction(action)) {
        showHelp(action, event.fieldName());
    } else {
        s3EditorEventModel::recvEvent(event);
    }
}

void s3TextEditorEventModel::modalEnd(s3DocWindow* frame)
{
    const s3String name = frame != nullptr ? frame->dialogName() : s3String();
    if (name == QLatin1String(kExitQuery)) {
        // No has set cancelled in the helper. Yes ends the screen just if the file could be
        // written; otherwise, and on Cancel, the clerk stays in the editor.
        const int answer = s3FreeTextExitAnswer(frame, m_text);
        if (answer == ID_NO) {
            endModel();
        } else if (answer == ID_YES && writeTempFile()) {
            m_text.committed = true;
            endModel();
        }
    } else if (name == QLatin1String(kSaveAsDialog) || name == QLatin1String(kInsertDialog)) {
        // The dialog ends first and gives the window its events back; the
        // call then takes them until the server answers.
        s3String text;
        // The entry is read while the dialog still exists, before the base class finishes it.
        const bool entered = s3ReadStringDialogText(frame, text) && !text.isEmpty();
        s3EditorEventModel::modalEnd(frame);
        if (entered) {
            if (name == QLatin1String(kSaveAsDialog))
                saveOnServer(text, false);
            else
                loadFromServer(text);
        }
        // The base class has had its turn above; falling through would end the dialog twice.
        return;
    }
    s3EditorEventModel::modalEnd(frame);
}

void s3TextEditorEventModel::endServiceUX(int requestCode)
{
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("s3TextEditorEventModel::endServiceUX(%1)").arg(requestCode));
    if (getConnection() == nullptr) {
        startEvents(false);
        return;
    }
    switch (requestCode) {
    case HelpCall:
        R_showContextHelp(this);
        startEvents(false);
        break;
    case SaveOwnCall:
    case SaveOtherCall: {
        const bool ok = s3FreeTextSaveAnswered(this, m_text);
        // A copy under another name leaves both flags as they were, so a changed text still brings
        // the exit question.
        if (ok && requestCode == SaveOwnCall) {
            m_text.committed = true;
            setModified(false);
        }
        break;
    }
    case LoadCall: {
        bool ok = false;
        R_loadTextFile(this, ok);
        // The insertion comes before the events are back, so the clerk cannot type in between. It
        // also deletes the loaded file.
        if (ok)
            insertFile(m_text.tempFileName, true);
        startEvents(true);
        break;
    }
    default:
        if (glob::testFlag(128))
            glob::traceLine(s3Literal("s3TextEditorEventModel::endServiceUX() unknown request %1").arg(requestCode));
        // The call that ended took the window's events: they come back.
        startEvents(false);
        break;
    }
}

void s3SendFreeTextHelp(s3EventModel* model, int requestCode, const s3String& actionName, const s3String& fieldName,
                        const char* textControl)
{
    bool isExtern = false;
    s3String context = s3HelpContextOfAction(actionName, isExtern);
    // Help on a field needs a field name. With none, or with the text control itself, the context
    // becomes the mask and the object ftext; for a field FileSave the context stays and the object
    // is FileSave. The HTML screen passes its own control's name here.
    if (context == QLatin1String("HELP_CONTEXT_FIELD") && (fieldName.isEmpty() || fieldName == QLatin1String(textControl)))
        context = s3Literal("HELP_CONTEXT_MASK");
    const s3String object = context == QLatin1String("HELP_CONTEXT_MASK") ? s3Literal("ftext") : fieldName;
    do_send_showContextHelp(model, requestCode, s3String(), context, s3Literal("ftext"), object, model->helpText(),
                            model->helpTextCust(), isExtern);
}

void s3SendFreeTextHelpText(s3EventModel* model, int requestCode, const s3String& text)
{
    do_send_showContextHelp(model, requestCode, s3String(), s3Literal("HELP_CONTEXT_EGAL"), s3String(), s3String(), text,
                            s3String(), false);
}

void s3TextEditorEventModel::showHelp(const s3String& actionName, const s3String& fieldName)
{
    if (getConnection() != nullptr)
        s3SendFreeTextHelp(this, HelpCall, actionName, fieldName, kTextControl);
}

void s3TextEditorEventModel::helpContext(const s3String& text)
{
    if (getConnection() != nullptr)
        s3SendFreeTextHelpText(this, HelpCall, text);
}

void s3TextEditorEventModel::autotestHook()
{
    // Ends without cancelled set, so a run that changed nothing yields ok=false and cancel=false.
    endModel();
}

s3TextEditorEventModel* s3OpenTextEditorDialog(s3EventModel* parent, const s3String& fileName,
                                               const s3String& tempFileName, const s3String& tempLayoutFileName,
                                               const s3String& titel, bool readOnly, bool saveAsClientFileAllowed,
                                               int randRechts, bool translate)
{
    // The server writes both files into the temporary folder; a name leading
    // out of it opens nothing.
    const s3String layoutPath = s3ConfinedTempFilePath(tempLayoutFileName);
    if (layoutPath.isEmpty() || s3ConfinedTempFilePath(tempFileName).isEmpty())
        return nullptr;
    auto* editor = new s3TextEditorEventModel(parent != nullptr ? parent->getConnection() : nullptr);
    bool storesPositions = false;
    s3DocWindow* frame = s3BuildFreeTextWindow(editor, parent, layoutPath, "text", "ftext.lay", storesPositions);
    // The helper has ended the model in this case, so it must not be used again.
    if (frame == nullptr)
        return nullptr;
    if (!editor->editorInit()) {
        // Here the window was built and the model still lives, so it has to be ended explicitly.
        s3EndDialog(editor);
        return nullptr;
    }
    editor->setFileName(fileName);
    editor->setTempFileName(tempFileName);
    editor->setReadOnly(readOnly);
    editor->setTranslate(translate);
    if (!saveAsClientFileAllowed)
        editor->setChildReadOnlyByName(s3ChildNameKey{s3Literal("FileSaveAsClient"), false}, true, -1);
    editor->setMargin(randRechts);
    s3ShowFreeTextWindow(editor, frame, parent, titel, storesPositions);
    return editor;
}
