// The "RichEdit20W" class on a QPlainTextEdit, as plain text: character
// positions are the document's, a paragraph end is one CR. Like the "Edit"
// class it edits its text itself from WM_CHAR and WM_KEYDOWN and sends itself
// the clipboard messages; it tells its parent of changes and selection moves
// as far as its event mask asks.
#include "controls/control.h"
#include "controls/textcontrol.h"
#include "user/shimwidget.h"

#include <platform/richedit.h>

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace w32 {

namespace {

class RichPlain : public QPlainTextEdit
{
public:
    using QPlainTextEdit::setViewportMargins;
};

struct RichState : Control
{
    DWORD eventMask = 0;
    LONG limit = 32767; // the control's default until EM_EXLIMITTEXT
    CHARRANGE lastSel{-1, -1};
    RichPlain* edit() const { return static_cast<RichPlain*>(qobject_cast<QPlainTextEdit*>(qt.data())); }
};

constexpr QChar kParagraph(0x2029);

// A text with any line ends as the document takes it.
QString toDocument(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(kParagraph));
    text.replace(QLatin1Char('\r'), kParagraph);
    text.replace(QLatin1Char('\n'), kParagraph);
    return text;
}

// The document's text with a CR at every paragraph end.
QString withCr(QString text)
{
    text.replace(kParagraph, QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

int textLength(RichState* s)
{
    return s->edit()->document()->characterCount() - 1;
}

QString rangeText(RichState* s, int start, int end)
{
    QTextCursor c(s->edit()->document());
    const int length = textLength(s);
    start = std::clamp(start, 0, length);
    end = (end < 0 || end > length) ? length : end;
    if (end <= start)
        return QString();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return withCr(c.selectedText());
}

bool readOnly(HWND hwnd)
{
    const WindowRecord* rec = find(hwnd);
    return rec && (rec->style & ES_READONLY);
}

void notifySelection(HWND hwnd)
{
    auto* s = controlOf<RichState>(hwnd);
    WindowRecord* rec = find(hwnd);
    if (!s || !rec || !rec->parent || !(s->eventMask & ENM_SELCHANGE))
        return;
    const QTextCursor c = s->edit()->textCursor();
    const CHARRANGE now{LONG(c.selectionStart()), LONG(c.selectionEnd())};
    if (now.cpMin == s->lastSel.cpMin && now.cpMax == s->lastSel.cpMax)
        return;
    s->lastSel = now;
    SELCHANGE note{};
    note.nmhdr.hwndFrom = hwnd;
    note.nmhdr.idFrom = UINT_PTR(rec->id);
    note.nmhdr.code = EN_SELCHANGE;
    note.chrg = now;
    note.seltyp = now.cpMin == now.cpMax ? SEL_EMPTY : SEL_TEXT;
    SendMessageW(rec->parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(&note));
}

void notifyChange(HWND hwnd)
{
    auto* s = controlOf<RichState>(hwnd);
    if (s && !s->silent && (s->eventMask & ENM_CHANGE))
        notifyParent(hwnd, EN_CHANGE);
}

void create(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto state = std::make_unique<RichState>();
    auto* edit = new RichPlain;
    const DWORD style = rec->style;
    edit->setFrameShape(QFrame::NoFrame);
    edit->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setReadOnly(style & ES_READONLY);
    edit->document()->setDocumentMargin(1);
    edit->setPlainText(toDocument(rec->text));
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [hwnd] { notifyChange(hwnd); });
    QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, edit, [hwnd] { notifySelection(hwnd); });
    QObject::connect(edit, &QPlainTextEdit::selectionChanged, edit, [hwnd] { notifySelection(hwnd); });
    installControl(hwnd, std::move(state), edit);
}

void setSelection(RichState* s, LONG start, LONG end)
{
    QPlainTextEdit* edit = s->edit();
    QTextCursor c = edit->textCursor();
    const int length = textLength(s);
    if (start < 0) {
        // No selection: the caret stays where it is.
        c.clearSelection();
    } else {
        if (end < 0 || end > length)
            end = length;
        c.setPosition(std::min<int>(start, length));
        c.setPosition(std::min<int>(end, length), QTextCursor::KeepAnchor);
    }
    edit->setTextCursor(c);
}

// Replaces the selection, keeping the text limit; false when nothing fits.
bool replaceSelection(RichState* s, const QString& text, bool undoable)
{
    QPlainTextEdit* edit = s->edit();
    QTextCursor c = edit->textCursor();
    QString doc = toDocument(text);
    const int room = s->limit - (textLength(s) - (c.selectionEnd() - c.selectionStart()));
    if (doc.size() > room)
        doc.truncate(std::max(0, room));
    if (doc.isEmpty() && !text.isEmpty())
        return false;
    if (!undoable)
        edit->document()->setUndoRedoEnabled(false);
    c.insertText(doc);
    if (!undoable)
        edit->document()->setUndoRedoEnabled(true);
    edit->setTextCursor(c);
    return true;
}

void typeChar(HWND hwnd, RichState* s, QChar ch)
{
    switch (ch.unicode()) {
    case 1: setSelection(s, 0, -1); return;
    case 3: SendMessageW(hwnd, WM_COPY, 0, 0); return;
    case 22: SendMessageW(hwnd, WM_PASTE, 0, 0); return;
    case 24: SendMessageW(hwnd, WM_CUT, 0, 0); return;
    case 25: SendMessageW(hwnd, EM_REDO, 0, 0); return;
    case 26: SendMessageW(hwnd, EM_UNDO, 0, 0); return;
    default: break;
    }
    if (readOnly(hwnd))
        return;
    QPlainTextEdit* edit = s->edit();
    if (ch.unicode() == 8) {
        QTextCursor c = edit->textCursor();
        c.deletePreviousChar();
        edit->setTextCursor(c);
        return;
    }
    if (ch.unicode() < 32 && ch.unicode() != 9 && ch.unicode() != 13)
        return;
    QTextCursor c = edit->textCursor();
    if (edit->overwriteMode() && !c.hasSelection() && !c.atBlockEnd() && ch.unicode() != 13) {
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    }
    replaceSelection(s, ch.unicode() == 13 ? QString(kParagraph) : QString(ch), true);
}

void keyDown(HWND hwnd, RichState* s, int vk)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    QPlainTextEdit* edit = s->edit();
    if (vk == VK_DELETE) {
        if (shift) {
            SendMessageW(hwnd, WM_CUT, 0, 0);
        } else if (!readOnly(hwnd)) {
            QTextCursor c = edit->textCursor();
            c.deleteChar();
            edit->setTextCursor(c);
        }
        return;
    }
    if (vk == VK_INSERT) {
        if (ctrl)
            SendMessageW(hwnd, WM_COPY, 0, 0);
        else if (shift)
            SendMessageW(hwnd, WM_PASTE, 0, 0);
        else
            edit->setOverwriteMode(!edit->overwriteMode());
        return;
    }
    if (vk < VK_PRIOR || vk > VK_DOWN)
        return;
    if (passToQt(hwnd, WM_KEYDOWN))
        return;
    Qt::KeyboardModifiers mods;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (ctrl)
        mods |= Qt::ControlModifier;
    QKeyEvent event(QEvent::KeyPress, qtKeyFromVk(vk), mods, QString());
    deliverToQt(edit, &event);
}

int copyOut(const QString& text, LPWSTR buffer, int capacity)
{
    if (!buffer)
        return 0;
    const std::wstring w = text.left(capacity).toStdWString();
    std::memcpy(buffer, w.data(), w.size() * sizeof(wchar_t));
    buffer[w.size()] = 0;
    return int(w.size());
}

LRESULT streamIn(RichState* s, WPARAM format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    QByteArray bytes;
    BYTE buffer[4096];
    stream->dwError = 0;
    for (;;) {
        LONG got = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie, buffer, LONG(sizeof buffer), &got);
        if (error) {
            stream->dwError = error;
            break;
        }
        if (got <= 0)
            break;
        bytes.append(reinterpret_cast<const char*>(buffer), int(std::min<LONG>(got, LONG(sizeof buffer))));
    }
    QString text;
    if (format & SF_UNICODE) {
        text.resize(bytes.size() / 2);
        std::memcpy(text.data(), bytes.constData(), size_t(text.size()) * 2);
    } else {
        const bool utf8 = (format & SF_USECODEPAGE) && (format >> 16) == CP_UTF8;
        QTextCodec* codec = QTextCodec::codecForName(utf8 ? "UTF-8" : "windows-1252");
        text = codec->toUnicode(bytes);
    }
    QPlainTextEdit* edit = s->edit();
    if (format & SFF_SELECTION) {
        replaceSelection(s, text, true);
    } else {
        const QString doc = toDocument(text).left(s->limit);
        edit->setPlainText(QString());
        QTextCursor c(edit->document());
        edit->document()->setUndoRedoEnabled(false);
        c.insertText(doc);
        edit->document()->setUndoRedoEnabled(true);
        c.setPosition(0);
        edit->setTextCursor(c);
    }
    return text.size();
}

LRESULT streamOut(RichState* s, WPARAM format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    QString text;
    if (format & SFF_SELECTION) {
        const QTextCursor c = s->edit()->textCursor();
        text = rangeText(s, c.selectionStart(), c.selectionEnd());
    } else {
        text = rangeText(s, 0, -1);
    }
    // Paragraph ends leave as CR LF.
    text.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
    QByteArray bytes;
    if (format & SF_UNICODE) {
        bytes.resize(text.size() * 2);
        std::memcpy(bytes.data(), text.constData(), size_t(bytes.size()));
    } else {
        bytes = QTextCodec::codecForName("windows-1252")->fromUnicode(text);
    }
    stream->dwError = 0;
    int done = 0;
    while (done < bytes.size()) {
        const LONG piece = LONG(std::min(4096, bytes.size() - done));
        LONG taken = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie,
                                                reinterpret_cast<LPBYTE>(bytes.data() + done), piece, &taken);
        if (error) {
            stream->dwError = error;
            break;
        }
        if (taken <= 0)
            break;
        done += int(taken);
    }
    return done;
}

LRESULT findText(RichState* s, WPARAM flags, FINDTEXTEXW* find)
{
    if (!find || !find->lpstrText)
        return -1;
    const QString what = QString::fromWCharArray(find->lpstrText);
    if (what.isEmpty())
        return -1;
    QTextDocument* doc = s->edit()->document();
    const int length = textLength(s);
    QTextDocument::FindFlags qtFlags;
    if (flags & FR_MATCHCASE)
        qtFlags |= QTextDocument::FindCaseSensitively;
    if (flags & FR_WHOLEWORD)
        qtFlags |= QTextDocument::FindWholeWords;
    const bool down = flags & FR_DOWN;
    const int from = std::clamp<int>(find->chrg.cpMin, 0, length);
    int to = find->chrg.cpMax < 0 ? (down ? length : 0) : std::min<int>(find->chrg.cpMax, length);
    if (!down)
        qtFlags |= QTextDocument::FindBackward;
    QTextCursor start(doc);
    start.setPosition(from);
    const QTextCursor hit = doc->find(what, start, qtFlags);
    if (hit.isNull())
        return -1;
    if (down ? hit.selectionEnd() > to : hit.selectionStart() < to)
        return -1;
    find->chrgText.cpMin = hit.selectionStart();
    find->chrgText.cpMax = hit.selectionEnd();
    return hit.selectionStart();
}

int lineOf(RichState* s, int pos)
{
    if (pos < 0)
        pos = s->edit()->textCursor().selectionStart();
    return s->edit()->document()->findBlock(std::min(pos, textLength(s))).blockNumber();
}

} // namespace

LRESULT RichEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* s = controlOf<RichState>(hwnd);
    LRESULT result = 0;
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    if (!s || !s->edit()) {
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    QPlainTextEdit* edit = s->edit();
    switch (message) {
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        edit->setPlainText(toDocument(stringArg(lParam)));
        return TRUE;
    case WM_GETTEXT:
        return copyText(rangeText(s, 0, -1), reinterpret_cast<LPWSTR>(lParam), int(wParam));
    case WM_GETTEXTLENGTH:
        return textLength(s);
    case WM_CHAR:
        typeChar(hwnd, s, QChar(ushort(wParam)));
        return 0;
    case WM_KEYDOWN:
        keyDown(hwnd, s, int(wParam));
        return 0;
    case WM_KEYUP:
        return 0;
    case EM_EXGETSEL: {
        auto* range = reinterpret_cast<CHARRANGE*>(lParam);
        const QTextCursor c = edit->textCursor();
        if (range)
            *range = CHARRANGE{LONG(c.selectionStart()), LONG(c.selectionEnd())};
        return 0;
    }
    case EM_EXSETSEL: {
        const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
        if (range)
            setSelection(s, range->cpMin, range->cpMax);
        return edit->textCursor().selectionEnd();
    }
    case EM_GETSEL: {
        const QTextCursor c = edit->textCursor();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(c.selectionStart());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(c.selectionEnd());
        return MAKELONG(WORD(c.selectionStart()), WORD(c.selectionEnd()));
    }
    case EM_SETSEL:
        setSelection(s, LONG(INT_PTR(wParam)), LONG(lParam));
        return 0;
    case EM_SCROLLCARET:
        edit->ensureCursorVisible();
        return 0;
    case EM_REPLACESEL:
        replaceSelection(s, stringArg(lParam), wParam != 0);
        return 0;
    case EM_GETLINECOUNT:
        return edit->document()->blockCount();
    case EM_EXLINEFROMCHAR:
        return lineOf(s, int(lParam));
    case EM_LINEFROMCHAR:
        return lineOf(s, int(INT_PTR(wParam)));
    case EM_LINEINDEX: {
        const int line = int(INT_PTR(wParam)) < 0 ? lineOf(s, -1) : int(INT_PTR(wParam));
        const QTextBlock block = edit->document()->findBlockByNumber(line);
        return block.isValid() ? block.position() : -1;
    }
    case EM_LINELENGTH:
        return edit->document()->findBlockByNumber(lineOf(s, int(INT_PTR(wParam)))).length() - 1;
    case EM_GETTEXTRANGE: {
        auto* range = reinterpret_cast<TEXTRANGEW*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        const QString text = rangeText(s, range->chrg.cpMin, range->chrg.cpMax);
        return copyOut(text, range->lpstrText, text.size());
    }
    case EM_GETSELTEXT: {
        const QTextCursor c = edit->textCursor();
        const QString text = rangeText(s, c.selectionStart(), c.selectionEnd());
        return copyOut(text, reinterpret_cast<LPWSTR>(lParam), text.size());
    }
    case EM_POSFROMCHAR: {
        auto* point = reinterpret_cast<POINTL*>(wParam);
        QTextCursor c(edit->document());
        c.setPosition(std::clamp(int(lParam), 0, textLength(s)));
        const QRect r = edit->cursorRect(c);
        if (point) {
            point->x = r.left() + edit->viewport()->x();
            point->y = r.top() + edit->viewport()->y();
        }
        return 0;
    }
    case EM_GETCHARFORMAT: {
        auto* format = reinterpret_cast<CHARFORMATW*>(lParam);
        if (format) {
            const QColor text = edit->palette().color(QPalette::Text);
            format->dwMask = CFM_COLOR | CFM_FACE;
            format->dwEffects = 0;
            format->crTextColor = RGB(BYTE(text.red()), BYTE(text.green()), BYTE(text.blue()));
            const std::wstring face = edit->font().family().left(LF_FACESIZE_RICHEDIT - 1).toStdWString();
            std::memset(format->szFaceName, 0, sizeof format->szFaceName);
            std::memcpy(format->szFaceName, face.data(), face.size() * sizeof(wchar_t));
        }
        return s->eventMask;
    }
    case EM_SETCHARFORMAT: {
        const auto* format = reinterpret_cast<const CHARFORMATW*>(lParam);
        if (!format)
            return 0;
        if (format->dwMask & CFM_COLOR) {
            QPalette palette = edit->palette();
            const QColor color(GetRValue(format->crTextColor), GetGValue(format->crTextColor), GetBValue(format->crTextColor));
            palette.setColor(QPalette::Text, color);
            edit->setPalette(palette);
        }
        if (format->dwMask & CFM_FACE) {
            const QString face = QString::fromWCharArray(format->szFaceName);
            if (wParam & SCF_SELECTION) {
                QTextCharFormat chars;
                chars.setFontFamily(face);
                QTextCursor c = edit->textCursor();
                ++s->silent; // a format is no change of the text
                c.mergeCharFormat(chars);
                --s->silent;
            } else {
                QFont font = edit->font();
                font.setFamily(face);
                edit->setFont(font);
            }
        }
        return 1;
    }
    case EM_GETEVENTMASK:
        return s->eventMask;
    case EM_SETEVENTMASK: {
        const DWORD old = s->eventMask;
        s->eventMask = DWORD(lParam);
        return old;
    }
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            s->edit()->setViewportMargins(LOWORD(lParam), 0, (wParam & EC_RIGHTMARGIN) ? HIWORD(lParam) : 0, 0);
        return 0;
    case EM_EXLIMITTEXT:
        s->limit = lParam > 0 ? LONG(lParam) : 65536;
        return 0;
    case EM_STREAMIN:
        return streamIn(s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT:
        return streamOut(s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_CANUNDO:
        return edit->document()->isUndoAvailable();
    case EM_CANREDO:
        return edit->document()->isRedoAvailable();
    case EM_UNDO:
    case WM_UNDO:
        if (readOnly(hwnd))
            return FALSE;
        edit->undo();
        return TRUE;
    case EM_REDO:
        if (readOnly(hwnd))
            return FALSE;
        edit->redo();
        return TRUE;
    case EM_FINDTEXTEXW:
        return findText(s, wParam, reinterpret_cast<FINDTEXTEXW*>(lParam));
    case EM_SETREADONLY:
        edit->setReadOnly(wParam);
        if (wParam)
            rec->style |= ES_READONLY;
        else
            rec->style &= ~ES_READONLY;
        return TRUE;
    case WM_COPY: {
        const QTextCursor c = edit->textCursor();
        const QString text = rangeText(s, c.selectionStart(), c.selectionEnd());
        if (!text.isEmpty())
            setClipboardText(text);
        return 0;
    }
    case WM_CUT:
        if (readOnly(hwnd))
            return 0;
        SendMessageW(hwnd, WM_COPY, 0, 0);
        replaceSelection(s, QString(), true);
        return 0;
    case WM_PASTE:
        if (!readOnly(hwnd))
            replaceSelection(s, clipboardText(), true);
        return 0;
    case WM_CLEAR:
        if (!readOnly(hwnd))
            replaceSelection(s, QString(), true);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_CONTEXTMENU:
        return 0; // the editor's owner offers its own menu
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLOREDIT, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
