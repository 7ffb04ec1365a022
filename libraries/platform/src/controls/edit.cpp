// The "Edit" class: single-line fields on QLineEdit, multi-line ones on
// QPlainTextEdit. Texts and positions of multi-line fields count CR LF line
// ends, as with Windows.
#include "controls/control.h"
#include "user/shimwidget.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <cstring>

namespace w32 {

namespace {

struct EditState : Control {
    bool multiLine = false;
    LRESULT limit = 0x7FFFFFFE;
    QLineEdit* line() const { return qobject_cast<QLineEdit*>(qt.data()); }
    QPlainTextEdit* plain() const { return qobject_cast<QPlainTextEdit*>(qt.data()); }
};

QString withCrLf(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString withoutCr(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString editText(EditState* s)
{
    if (s->line())
        return s->line()->text();
    if (s->plain())
        return withCrLf(s->plain()->toPlainText());
    return QString();
}

// Qt positions count "\n" once, Windows positions count CR LF twice.
int toWin(EditState* s, int pos)
{
    if (!s->plain())
        return pos;
    const QString t = s->plain()->toPlainText();
    return pos + t.left(pos).count(QLatin1Char('\n'));
}

int fromWin(EditState* s, int pos)
{
    if (!s->plain())
        return pos;
    const QString t = s->plain()->toPlainText();
    int win = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (win >= pos)
            return i;
        win += t[i] == QLatin1Char('\n') ? 2 : 1;
    }
    return t.size();
}

void setText(EditState* s, const QString& text)
{
    if (auto* line = s->line()) {
        line->setText(text);
    } else if (auto* plain = s->plain()) {
        // Windows sends no EN_CHANGE for a text set on a multi-line field.
        ++s->silent;
        plain->setPlainText(withoutCr(text));
        --s->silent;
    }
}

void create(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto state = std::make_unique<EditState>();
    const DWORD style = rec->style;
    state->multiLine = style & ES_MULTILINE;
    QWidget* widget;
    const Qt::Alignment align = (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (state->multiLine) {
        auto* plain = new QPlainTextEdit;
        plain->setFrameShape(QFrame::NoFrame);
        plain->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        plain->setReadOnly(style & ES_READONLY);
        plain->setPlainText(withoutCr(rec->text));
        plain->setTabChangesFocus(false);
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [hwnd] {
            auto* s = controlOf<EditState>(hwnd);
            if (s && !s->silent)
                notifyParent(hwnd, EN_CHANGE);
        });
        widget = plain;
    } else {
        auto* line = new QLineEdit;
        line->setFrame(false);
        line->setAlignment(align | Qt::AlignVCenter);
        line->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD)
            line->setEchoMode(QLineEdit::Password);
        line->setText(rec->text);
        QObject::connect(line, &QLineEdit::textChanged, line, [hwnd] {
            auto* s = controlOf<EditState>(hwnd);
            if (s && !s->silent)
                notifyParent(hwnd, EN_CHANGE);
        });
        widget = line;
    }
    installControl(hwnd, std::move(state), widget);
}

LRESULT selection(EditState* s, WPARAM wParam, LPARAM lParam)
{
    int start = 0;
    int end = 0;
    if (auto* line = s->line()) {
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = start + line->selectedText().size();
        } else {
            start = end = line->cursorPosition();
        }
    } else if (auto* plain = s->plain()) {
        const QTextCursor c = plain->textCursor();
        start = toWin(s, c.selectionStart());
        end = toWin(s, c.selectionEnd());
    }
    if (wParam)
        *reinterpret_cast<DWORD*>(wParam) = DWORD(start);
    if (lParam)
        *reinterpret_cast<DWORD*>(lParam) = DWORD(end);
    return (start > 0xFFFF || end > 0xFFFF) ? -1 : LRESULT(MAKELONG(WORD(start), WORD(end)));
}

void setSelection(EditState* s, int start, int end)
{
    const int length = s->line() ? s->line()->text().size() : editText(s).size();
    if (start == -1) {
        // Windows: a start of -1 removes the selection and keeps the caret.
        if (auto* line = s->line())
            line->deselect();
        else if (auto* plain = s->plain()) {
            QTextCursor c = plain->textCursor();
            c.clearSelection();
            plain->setTextCursor(c);
        }
        return;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(std::max(0, start), length);
    if (auto* line = s->line()) {
        line->setSelection(start, end - start);
    } else if (auto* plain = s->plain()) {
        QTextCursor c = plain->textCursor();
        c.setPosition(fromWin(s, start));
        c.setPosition(fromWin(s, end), QTextCursor::KeepAnchor);
        plain->setTextCursor(c);
    }
}

} // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* s = controlOf<EditState>(hwnd);
    LRESULT result = 0;
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    if (!s) {
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        setText(s, stringArg(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        return copyText(editText(s), buffer, int(wParam));
    }
    case WM_GETTEXTLENGTH:
        return editText(s).size();
    case EM_GETSEL:
        return selection(s, wParam, lParam);
    case EM_SETSEL:
        setSelection(s, int(INT_PTR(wParam)), int(lParam));
        return 0;
    case EM_REPLACESEL: {
        const QString text = stringArg(lParam);
        if (auto* line = s->line())
            line->insert(text);
        else if (auto* plain = s->plain())
            plain->textCursor().insertText(withoutCr(text));
        return 0;
    }
    case EM_LIMITTEXT: {
        s->limit = wParam ? LRESULT(wParam) : 0x7FFFFFFE;
        if (auto* line = s->line())
            line->setMaxLength(int(std::min<LRESULT>(s->limit, 0x7FFFFFFF)));
        return 0;
    }
    case EM_GETLIMITTEXT:
        return s->limit;
    case EM_SETREADONLY:
        if (auto* line = s->line())
            line->setReadOnly(wParam);
        else if (auto* plain = s->plain())
            plain->setReadOnly(wParam);
        if (wParam)
            rec->style |= ES_READONLY;
        else
            rec->style &= ~ES_READONLY;
        if (rec->widget)
            rec->widget->update();
        return TRUE;
    case EM_GETMODIFY:
        return s->line() ? s->line()->isModified() : s->plain() ? s->plain()->document()->isModified() : 0;
    case EM_SETMODIFY:
        if (auto* line = s->line())
            line->setModified(wParam);
        else if (auto* plain = s->plain())
            plain->document()->setModified(wParam);
        return 0;
    case EM_GETLINECOUNT:
        return s->plain() ? s->plain()->document()->blockCount() : 1;
    case EM_CANUNDO:
        return s->line() ? s->line()->isUndoAvailable() : s->plain() ? s->plain()->document()->isUndoAvailable() : 0;
    case EM_UNDO:
    case WM_UNDO:
        if (auto* line = s->line())
            line->undo();
        else if (auto* plain = s->plain())
            plain->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (auto* plain = s->plain())
            plain->document()->clearUndoRedoStacks();
        return 0;
    case WM_COPY:
        if (auto* line = s->line())
            line->copy();
        else if (auto* plain = s->plain())
            plain->copy();
        return 0;
    case WM_CUT:
        if (auto* line = s->line())
            line->cut();
        else if (auto* plain = s->plain())
            plain->cut();
        return 0;
    case WM_PASTE:
        if (auto* line = s->line())
            line->paste();
        else if (auto* plain = s->plain())
            plain->paste();
        return 0;
    case WM_CLEAR:
        if (auto* line = s->line()) {
            if (line->hasSelectedText())
                line->del();
        } else if (auto* plain = s->plain()) {
            plain->textCursor().removeSelectedText();
        }
        return 0;
    case WM_GETDLGCODE:
        // A multi-line field keeps Return and Tab for itself.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (s->multiLine ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        notifyParent(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_CONTEXTMENU: {
        QMenu* menu = s->line() ? s->line()->createStandardContextMenu() : s->plain()->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QPoint pos = lParam == -1 ? s->widget()->mapToGlobal(QPoint(0, 0)) : QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        menu->popup(pos);
        return 0;
    }
    default: {
        const bool grey = (rec->style & (ES_READONLY | WS_DISABLED)) != 0;
        if (commonControlMessage(hwnd, message, wParam, lParam, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    }
}

} // namespace w32
