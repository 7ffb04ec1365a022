/*
 * Carries out the editor work that needs only a few virtuals from the derived class: line count,
 * caret position, overwrite state, appending and jumping. The goto-line dialog runs in two halves:
 * showGotoDialog opens it under a fixed dialog name, and modalEnd recognises the ending window by
 * that same name and calls gotoLine. The dialog opener is one pointer shared by both
 * instantiations.
 */
#include "widget/edit/s3editorcommon.h"

#include "dialog/s3readstringdialog.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3messagedictionary.h>
#include <core/s3session.h>

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// The built-in read-string dialog, modal over the controller.
void openReadStringDialog(s3EventModel* model, const s3String& dialogName, const s3String& title,
                          const s3String& prompt, const s3String& text, int maxChars)
{
    if (model != nullptr)
        s3ReadStringDialog(model, dialogName, title, prompt, text, 1, 0, maxChars, false, true, false, false, false,
                           nullptr);
}

s3ReadStringDialogOpener g_readStringDialog = openReadStringDialog;

} // namespace

s3ReadStringDialogOpener s3SetReadStringDialogOpener(s3ReadStringDialogOpener opener)
{
    // The previous opener goes back to the caller, who can pass it in again to restore it.
    const s3ReadStringDialogOpener old = g_readStringDialog;
    g_readStringDialog = opener;
    return old;
}

template <class T>
s3EditorCommon<T>::s3EditorCommon(s3IWidget* parent)
    : T(parent), m_docWindow(s3DocWindowOfWidget(parent)), m_rightMargin(glob::session()->editZLge())
{
}

template <class T>
s3EditorCommon<T>::~s3EditorCommon()
{
    s3EventModel* model = m_childInfo.m_eventModel;
    m_childInfo.m_eventModel = nullptr;
    // The stored pointer is looked up among the existing models before it is dereferenced, so a
    // model that is no longer listed is left alone.
    if (model && s3EventModel::allModels().contains(model))
        model->unregisterWidget(this, m_childInfo);
}

template <class T>
void s3EditorCommon<T>::setChildInfo(const s3ChildInfo& child)
{
    m_childInfo = child;
    // The copy is bound to this editor and its column, menu and item id are reset before
    // registerWidget receives it.
    m_childInfo.m_win = this;
    m_childInfo.m_columnIndex = -1;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = 0;
    if (m_childInfo.m_eventModel)
        m_childInfo.m_eventModel->registerWidget(this, m_childInfo);
    this->setName(child.name());
}

template <class T>
void s3EditorCommon<T>::setRightMargin(int columns)
{
    if (columns > 0)
        m_rightMargin = columns;
}

template <class T>
void s3EditorCommon<T>::showGotoDialog()
{
    // With one line or none there is nowhere to go, so no dialog opens.
    const int n = lineCount();
    if (n <= 1)
        return;
    if (g_readStringDialog)
        g_readStringDialog(m_childInfo.m_eventModel, s3String("s3EditorGotoDialog"), s3GetMessageText(4559),
                           s3GetMessageText(4558).arg(n), s3String::number(currentLine() + 1), 10);
}

template <class T>
bool s3EditorCommon<T>::modalEnd(s3DocWindow* window)
{
    if (!window || window->dialogName() != QLatin1String("s3EditorGotoDialog"))
        return false;
    s3String text;
    if (!s3ReadStringDialogText(window, text))
        return true; // cancelled
    s3String error;
    // Lines are counted from 1 here, while currentLine() counts from 0: a caret at index 4 is
    // offered as 5. A failure without an error text or without a model stays silent.
    if (!gotoLine(text.toInt(), error) && !error.isEmpty() && m_childInfo.m_eventModel) {
        // Shown after the dialog has gone.
        QMetaObject::invokeMethod(m_childInfo.m_eventModel, "slotErrorString", Qt::QueuedConnection, Q_ARG(s3String, error));
    }
    return true;
}

template <class T>
void s3EditorCommon<T>::updateStatusLine()
{
    showLineColumn();
    showMode();
}

template <class T>
void s3EditorCommon<T>::showLineColumn()
{
    if (m_docWindow)
        m_docWindow->setStatusText(6, s3GetMessageText(4569).arg(currentLine() + 1).arg(currentColumn() + 1));
}

template <class T>
void s3EditorCommon<T>::showMode()
{
    // A field read-only by its layout shows no mode at all.
    if (const s3InputHandlerBase* handler = this->inputHandler(); handler && handler->isLayoutReadOnly())
        return;
    if (m_docWindow)
        m_docWindow->setStatusText(7, modeText());
}

template <class T>
s3String s3EditorCommon<T>::modeText() const
{
    // Read-only takes precedence over the overwrite state.
    if (this->isReadOnly())
        return s3GetMessageText(4570);
    return s3GetMessageText(overwriteMode() ? 4572 : 4571);
}

template <class T>
void s3EditorCommon<T>::setWidgetData(const s3WidgetDataItem& data)
{
    this->setTipText(data.tipText());
    // The value is appended, so a second record adds to the text already there.
    appendText(data.value(), false);
}

// The template bodies live in this source file, so another base class needs its instantiation
// here.
template class s3EditorCommon<s3PlainTextEditBase>;
template class s3EditorCommon<s3EditorControlBase>;
