/*
 * Binds an event model to one text editor in its frames and routes the edit commands to it.
 * editorInit stores either an s3EditorWin or an s3Editor, never both, and the commands then call
 * whichever pointer is set. recvEvent picks the command by action name and leaves other actions to
 * s3EventModel. The pointers are plain and are not cleared when an editor is destroyed, so
 * forgetEditors has to run before that and before a second editorInit.
 */
#include "model/s3editoreventmodel.h"

#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"

#include <core/s3beeperror.h>
#include <core/s3assert.h>

s3EditorEventModel::s3EditorEventModel(connection* con, QObject* parent) : s3EventModel(con, parent) {}

s3EditorEventModel::~s3EditorEventModel() = default;

bool s3EditorEventModel::editorInit()
{
    ASSERT(1111, !editorExists(), s3Literal("! editorExists()\ns3EditorEventModel::editorInit"));
    for (s3DocWindow* frame : allFrames()) {
        QObject* root = frame != nullptr ? frame->qObject() : nullptr;
        if (root == nullptr)
            continue;
        // The search goes frame by frame, so a Qt editor in the first frame wins over a native one
        // in the second.
        if (auto* win = root->findChild<s3EditorWin*>()) {
            m_editorWin = win;
            // The model is the context of the connection, which therefore ends with the model or
            // the editor; forgetEditors does not cut it.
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
    // No editor counts as read-only, so replacing and inserting a tab answer with a beep instead
    // of going on without a target.
    const s3IWidget* widget = editorWidget();
    return widget == nullptr || widget->isReadOnly();
}

int s3EditorEventModel::lineCount() const
{
    if (m_editorWin != nullptr)
        return m_editorWin->lineCount();
    return m_editor != nullptr ? m_editor->lineCount() : 0;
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
    s3EventModel::initWidgets();
}

// The editor is asked first, while the frame still exists, because the base class deletes it. The
// base runs on each path, whatever the editor answers.
void s3EditorEventModel::modalEnd(s3DocWindow* frame)
{
    if (frame != nullptr) {
        if (m_editorWin != nullptr && m_editorWin->modalEnd(frame))
            return s3EventModel::modalEnd(frame);
        if (m_editor != nullptr && m_editor->modalEnd(frame))
            return s3EventModel::modalEnd(frame);
    }
    s3EventModel::modalEnd(frame);
}

void s3EditorEventModel::find(bool replace)
{
    // Only replacing needs a writable editor; a plain find also works on read-only text.
    if (replace && isEditorReadOnly()) {
        s3BeepError(false);
        return;
    }
    if (m_editorWin != nullptr)
        m_editorWin->showFindDialog(replace);
    if (m_editor != nullptr)
        m_editor->showFindReplaceBar(replace);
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

void s3EditorEventModel::recvEvent(s3Event& event)
{
    const s3String action = event.actionName();
    if (action == QLatin1String("EditFind")) {
        find(false);
    } else if (action == QLatin1String("EditReplace")) {
        find(true);
    } else if (action == QLatin1String("EditFindNext") || action == QLatin1String("EditFindPrev")) {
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
    } else if (action == QLatin1String("EditDeleteAll")) {
        deleteAll();
    } else if (action == QLatin1String("EditInsertTab")) {
        insertTab();
    } else {
        s3EventModel::recvEvent(event);
    }
}
