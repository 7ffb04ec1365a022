/*
 * Gives text editors their edit context menu and handles the keys that need special treatment in
 * the native editor. A menu called by keyboard is placed at the text cursor and goes through the
 * base's showContextMenu(), which comes back to initContextMenu() for the entries. The Qt variant
 * asks the widget for the cursor, the native one asks its window by rich edit messages and so
 * depends on a window handle.
 */
#include "event/s3inputhandlereditor.h"

#include "event/s3contextmenurequest.h"
#include "gdi/s3reffont.h"
#include "s3shortcut.h"
#include "zapp/system.h"
#include "widget/s3iwidget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/richedit.h>
#include <platform/winuser.h>

#include <QPlainTextEdit>

#include <algorithm>

s3InputHandlerEditor::s3InputHandlerEditor(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                                           s3ChildInfo* childInfo)
    : s3InputHandlerBase(editor, font, readOnly, readOnlyAendern, childInfo)
{
    setPageKeysToWindow(false);
}

s3InputHandlerEditor::~s3InputHandlerEditor() = default;

s3String s3InputHandlerEditor::text() const
{
    return widget() ? widget()->text() : s3String();
}

// Works for a QPlainTextEdit only. The menu opens at the cursor's lower corner on the side where
// writing continues, and not at all when that corner is scrolled out of the editor.
void s3InputHandlerEditor::showContextMenuByKeyboard()
{
    auto* editor = qobject_cast<QPlainTextEdit*>(widget() ? widget()->qWidget() : nullptr);
    if (!editor)
        return;
    const QRect cursor = editor->cursorRect();
    const QPoint corner = editor->layoutDirection() == Qt::RightToLeft ? cursor.bottomLeft() : cursor.bottomRight();
    if (QRect(0, 0, editor->width(), editor->height()).contains(corner))
        showContextMenu(s3Point(corner));
}

void s3InputHandlerEditor::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_edit = true;
    request.m_screenInfo = true;
    doInitContextMenu(menu, request);
}

s3InputHandlerEditorWin::s3InputHandlerEditorWin(s3IWidget* editor, s3RefFontDescriptor* font, bool readOnly,
                                                 bool readOnlyAendern, s3ChildInfo* childInfo)
    : s3InputHandlerEditor(editor, font, readOnly, readOnlyAendern, childInfo)
{
    // The native editor's default text colour follows the font reference.
    if (editor)
        if (const s3RefFont* ref = editor->refFont(true); s3IsValidRefFont(ref) && ref->color().isValid())
            editor->setTextColor(ref->color());
}

s3InputHandlerEditorWin::~s3InputHandlerEditorWin() = default;

s3MessageResult s3InputHandlerEditorWin::keyDownHandler(const s3NativeMessage& msg)
{
    // Serves the log alone; the decisions below use the key combination.
    const int key = LOWORD(msg.wParam);
    if (glob::testFlags()->contains(148) || glob::testFlags()->contains(131))
        s3TestausProxy::instance()->write(s3String("s3InputHandlerEditorWin::keyDownHandler") +
                                          s3String("(this=%1) ch=%2").arg(s3String::hex(this), QString(QChar(ushort(key)))));
    if (!eventsOn())
        return 1;
    const s3KeyCombination combination = s3KeyCombination::fromWinMsg(&msg);
    // Tab or Delete with a modifier skips these special cases and goes to the base handler.
    if (combination.modifiers() == 0) {
        if (combination.key() == Qt::Key_Tab && !isReadOnly())
            return 0;
        if (combination.key() == Qt::Key_Delete && widget() && widget()->winId()) {
            CHARRANGE range{0, 0};
            winMsg(widget(), EM_EXGETSEL, 0, LPARAM(&range)).send();
            // Equal ends mean a bare cursor: 4 and 4 return here, while 4 and 7 are a selection
            // and go on to the base handler.
            if (range.cpMin == range.cpMax)
                return 0;
        }
    }
    return s3InputHandlerEditor::keyDownHandler(msg);
}

void s3InputHandlerEditorWin::showContextMenuByKeyboard()
{
    QPoint at(5, 5);
    if (widget() && widget()->winId()) {
        CHARRANGE range{0, 0};
        winMsg(widget(), EM_EXGETSEL, 0, LPARAM(&range)).send();
        POINTL point{0, 0};
        winMsg(widget(), EM_POSFROMCHAR, WPARAM(&point), LPARAM(range.cpMax)).send();
        // A position scrolled out to the left or top is negative and is drawn back to the edge
        // before the offset is added: -12 and 40 become 5 and 45. Without a native window the menu
        // opens at 5, 5.
        at = QPoint(std::max(0, int(point.x)) + 5, std::max(0, int(point.y)) + 5);
    }
    showContextMenu(s3Point(at));
}
