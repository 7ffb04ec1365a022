/*
 * Runs edit and format commands on a text editor that can be of two kinds, s3EditorWin or
 * s3Editor. editorInit stores the first one found in the matching pointer and leaves the other
 * null, so the methods act on whichever pointer is set. Until it has succeeded, queries answer 0
 * or false, isEditorReadOnly answers true, and commands do nothing or beep. recvEvent turns action
 * names into commands and passes unknown ones to the base class. Changing the margin takes two
 * steps: formatMargin opens the dialog and modalEnd applies the answer.
 */
#include "model/editor/s3editoreventmodel.h"

#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"
#include "widget/filedialog/s3filedialog.h"

#include <core/s3assert.h>
#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QPointer>

namespace {

// Names the margin dialog when it is opened and identifies it again in modalEnd, so both places
// must use this constant.
const char kMarginDialog[] = "ftext::formatRand";

} // namespace

s3EditorEventModel::s3EditorEventModel(connection* con, QObject* parent) : s3EventModelHistory(con, parent) {}

s3EditorEventModel::~s3EditorEventModel() = default;

bool s3EditorEventModel::editorInit()
{
    // Expects that no editor is held yet. A second search could set the other pointer as well, and
    // commands that test both pointers would then run twice; forgetEditors clears them first.
    ASSERT(1111, !editorExists(), s3Literal("! editorExists()\ns3EditorEventModel::editorInit"));
    // The order of frames counts before the kind of editor: an s3Editor in the first frame is
    // taken even if the second frame has an s3EditorWin.
    for (s3DocWindow* frame : allFrames()) {
        QObject* root = frame != nullptr ? frame->qObject() : nullptr;
        if (root == nullptr)
            continue;
        if (auto* win = root->findChild<s3EditorWin*>()) {
            m_editorWin = win;
            connect(win, &s3EditorWin::textChanged, this, [this] { editorTextChanged(); });
            return true;
        }
        if (auto* editor = root->findChild<s3Editor*>()) {
            m_editor = editor;
            connect(editor, &QPlainTextEdit::textChanged, this, [this] { editorTextChanged(); });
            return true;
        }
    }
    return false;
}

void s3EditorEventModel::forgetEditors()
{
    // These are plain pointers that do not become null when the widget is destroyed, so they must
    // be dropped before a destroyed editor could be used again. The textChanged connections are
    // left as they are.
    m_editorWin = nullptr;
    m_editor = nullptr;
}

s3IWidget* s3EditorEventModel::editorWidget() const
{
    if (m_editorWin != nullptr)
        return m_editorWin;
    return m_editor;
}

bool s3EditorEventModel::isEditorReadOnly() const
{
    const s3IWidget* widget = editorWidget();
    // No editor counts as read-only, so one test covers both cases in the commands that change
    // text.
    return widget == nullptr || widget->isReadOnly();
}

bool s3EditorEventModel::collapseSelection(int, int)
{
    if (m_editorWin != nullptr) {
        int start = 0;
        int end = 0;
        m_editorWin->getSelection(start, end);
        // A selection from 3 to 8 becomes 8 to 8. An s3Editor keeps its selection, and the result
        // is true all the same.
        m_editorWin->setSelection(end, end);
    }
    return true;
}

bool s3EditorEventModel::insertFile(const s3String&, bool)
{
    if (!editorExists())
        return false;
    if (m_editorWin != nullptr) {
        int start = 0;
        int end = 0;
        m_editorWin->getSelection(start, end);
        // A selection from 3 to 8 becomes 3 to 3, so text inserted afterwards does not replace the
        // selected part. The file is not read here, and both arguments are ignored.
        m_editorWin->setSelection(start, start);
    }
    return true;
}

bool s3EditorEventModel::readFile(const s3String& fileName, bool insert, s3String& errorText)
{
    if (m_editorWin != nullptr)
        return m_editorWin->readFile(fileName, insert, errorText);
    // Without an editor the result is false and errorText stays as it was, so a caller cannot rely
    // on a message being there.
    return m_editor != nullptr && m_editor->readFile(fileName, insert, errorText);
}

bool s3EditorEventModel::writeFile(const s3String& fileName, s3String& errorText)
{
    if (m_editorWin != nullptr)
        return m_editorWin->writeFile(fileName, errorText);
    return m_editor != nullptr && m_editor->writeFile(fileName, errorText);
}

bool s3EditorEventModel::isModified() const
{
    if (m_editorWin != nullptr)
        return m_editorWin->isModified();
    return m_editor != nullptr && m_editor->isModified();
}

void s3EditorEventModel::setModified(bool modified)
{
    if (m_editorWin != nullptr)
        m_editorWin->setModified(modified);
    if (m_editor != nullptr)
        m_editor->setModified(modified);
}

int s3EditorEventModel::lineCount() const
{
    if (m_editorWin != nullptr)
        return m_editorWin->lineCount();
    return m_editor != nullptr ? m_editor->lineCount() : 0;
}

void s3EditorEventModel::setEditorText(const s3String& text, bool modified)
{
    if (m_editorWin != nullptr)
        m_editorWin->setText(text);
    if (m_editor != nullptr)
        static_cast<s3IWidget*>(m_editor)->setText(text);
    // Comes last because replacing the text can itself change the modified flag; the caller's
    // value has to win.
    setModified(modified);
}

int s3EditorEventModel::margin() const
{
    if (m_editorWin != nullptr)
        return m_editorWin->rightMargin();
    return m_editor != nullptr ? m_editor->rightMargin() : 0;
}

void s3EditorEventModel::setMargin(int columns)
{
    // Besides refusing 0 and negative margins, this catches unusable dialog input, which modalEnd
    // converts to 0.
    if (columns <= 0)
        return;
    if (m_editorWin != nullptr)
        m_editorWin->setRightMargin(columns);
    if (m_editor != nullptr)
        m_editor->setRightMargin(columns);
}

void s3EditorEventModel::setEditorFocus()
{
    if (m_editorWin != nullptr)
        m_editorWin->setFocus(Qt::OtherFocusReason);
    if (m_editor != nullptr)
        m_editor->setFocus(Qt::OtherFocusReason);
}

void s3EditorEventModel::initWidgets()
{
    s3EventModelHistory::initWidgets();
    if (m_editorWin != nullptr)
        m_editorWin->updateStatusLine();
    if (m_editor != nullptr)
        m_editor->updateStatusLine();
}

void s3EditorEventModel::modalEnd(s3DocWindow* frame)
{
    if (frame != nullptr) {
        // The editor is asked first whether the ended dialog was its own. If so, the margin check
        // is skipped, but the base class still gets the call.
        if ((m_editorWin != nullptr && m_editorWin->modalEnd(frame)) ||
            (m_editor != nullptr && m_editor->modalEnd(frame)))
            return s3EventModelHistory::modalEnd(frame);
        s3String text;
        // An answer of " 72 " sets margin 72; "abc" converts to 0, which setMargin ignores.
        if (frame->dialogName() == QLatin1String(kMarginDialog) && s3ReadStringDialogText(frame, text))
            setMargin(text.trimmed().toInt());
    }
    s3EventModelHistory::modalEnd(frame);
}

void s3EditorEventModel::find(bool replace)
{
    // Only replacing needs a writable editor; a plain search also works on a read-only text.
    if (replace && isEditorReadOnly()) {
        s3BeepError(false);
        return;
    }
    if (m_editorWin != nullptr)
        m_editorWin->showFindDialog(replace);
    if (m_editor != nullptr)
        m_editor->showFindReplaceBar(replace);
}

void s3EditorEventModel::fileSaveLocal()
{
    if (!editorExists())
        return;
    // Events stay stopped while the file dialog is open; startEvents below is the counterpart.
    stopEvents();
    s3DocWindow* frame = aktFrame();
    // The dialog runs an event loop of its own: the server may end the screen meanwhile.
    QPointer<s3EditorEventModel> self(this);
    const s3String name = s3FileDialog::getSaveFileName(frame != nullptr ? frame->qWidget() : nullptr,
                                                        s3GetMessageText(3647), true, m_saveFileName, s3String(),
                                                        s3String(), {});
    // Once the model is gone no member may be touched, so this test has to come before
    // startEvents.
    if (!self)
        return;
    // Comes before the test for an empty name, so that a cancelled dialog resumes events too.
    startEvents(false);
    if (name.isEmpty())
        return;
    // Remembered before writing, so the next save dialog proposes this name even if the write
    // fails. A cancelled dialog keeps the earlier name.
    m_saveFileName = name;
    // The trace shows the low 32 bits of the object's address as eight hex digits, so 0x1a2b
    // appears as 0x00001a2b.
    if (glob::testFlags()->contains(125))
        s3TestausProxy::instance()->write(
            s3Literal("s3EditorEventModel::fileSaveLocal() this=0x%1, getSaveFileName='%2'")
                .arg(QString::number(quintptr(this) & 0xffffffffu, 16).rightJustified(8, QLatin1Char('0')), name));
    s3String error;
    if (!writeFile(name, error))
        s3ErrorBox(this, s3Literal("ErrorDateiSpeichernUnter"), error, true);
}

void s3EditorEventModel::deleteAll()
{
    if (m_editorWin != nullptr)
        m_editorWin->deleteAll();
    if (m_editor != nullptr)
        m_editor->clear();
}

void s3EditorEventModel::insertTab()
{
    if (isEditorReadOnly()) {
        s3BeepError(false);
        return;
    }
    if (m_editorWin != nullptr)
        m_editorWin->insertTab();
    if (m_editor != nullptr)
        m_editor->insertTab();
}

void s3EditorEventModel::formatMargin()
{
    const int columns = margin();
    // The command needs an existing margin to change: with margin 0 it beeps just as for a
    // read-only editor.
    if (isEditorReadOnly() || columns <= 0) {
        s3BeepError(false);
        return;
    }
    // The current margin is the proposed text. The answer is not evaluated here but in modalEnd,
    // which recognises the dialog by its name.
    s3ReadStringDialog(this, s3Literal(kMarginDialog), s3GetMessageText(4458), s3GetMessageText(509),
                       s3String::number(columns), 1, 0, 4, false, true, false, false, false, nullptr);
}

void s3EditorEventModel::wrapParagraphs()
{
    if (isEditorReadOnly()) {
        s3BeepError(false);
        return;
    }
    if (m_editorWin != nullptr)
        m_editorWin->wrapParagraph();
    else if (m_editor != nullptr)
        m_editor->wrapParagraph();
}

void s3EditorEventModel::recvEvent(s3Event& event)
{
    // Commands are chosen by action name alone, and a handled action does not reach the base
    // class.
    const s3String action = event.actionName();
    if (action == QLatin1String("EditFind")) {
        find(false);
    } else if (action == QLatin1String("EditReplace")) {
        find(true);
    } else if (action == QLatin1String("EditFindNext") || action == QLatin1String("EditFindPrev")) {
        // Both directions share this branch; previous selects the call for whichever editor is
        // set.
        const bool previous = action == QLatin1String("EditFindPrev");
        if (m_editorWin != nullptr)
            previous ? m_editorWin->findPrevious() : m_editorWin->findNext();
        if (m_editor != nullptr)
            previous ? m_editor->findPrevious() : m_editor->findNext();
    } else if (action == QLatin1String("EditGoto")) {
        if (m_editorWin != nullptr)
            m_editorWin->showGotoDialog();
        if (m_editor != nullptr)
            m_editor->showGotoDialog();
    } else if (action == QLatin1String("FileSaveAsLocal") || action == QLatin1String("FileSaveAs")) {
        // Both save actions open the same local file dialog.
        fileSaveLocal();
    } else if (action == QLatin1String("EditDeleteAll")) {
        deleteAll();
    } else if (action == QLatin1String("EditInsertTab")) {
        insertTab();
    } else if (action == QLatin1String("FormatRand")) {
        formatMargin();
    } else if (action == QLatin1String("FormatAbsatzumbruch")) {
        wrapParagraphs();
    } else {
        // Anything that is not an editor command is left to the base class; without this call
        // those events would be lost.
        s3EventModelHistory::recvEvent(event);
    }
}
