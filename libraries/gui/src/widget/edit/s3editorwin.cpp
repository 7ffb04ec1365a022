#include "widget/edit/s3editorwin.h"

#include "dialog/s3messagebox.h"
#include "event/s3contenthelpers.h"
#include "event/s3inputhandlereditor.h"
#include "frame/s3docwindow.h"
#include "gdi/s3brushcache.h"
#include "gdi/s3font.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3windowfunctions.h"
#include "zapp/system.h"
#include "widget/edit/s3editcommon.h"
#include "zapp/s3nativeeventfilter.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <platform/errhandlingapi.h>
#include <platform/fileapi.h>
#include <platform/ole.h>
#include <platform/richedit.h>
#include <platform/winuser.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kStreamFailed = 0x80004005; // E_FAIL

void trace(const char* function, const s3String& text)
{
    s3TestausProxy::instance()->write(s3String(function) + text);
}

s3String withCrAsLf(s3String text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

bool s3EditorIsBreakChar(QChar c)
{
    static const QString breakChars = QStringLiteral(".,;:?!-=+\\");
    return breakChars.contains(c);
}

bool s3EditorIsWord(const s3String& text)
{
    return text.size() >= 2 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

s3String s3EditorWrapParagraphText(const s3String& joined, int margin)
{
    s3String t = joined;
    if (margin <= 0)
        return t;
    int b = 0;
    int c = 0;
    for (int i = 0; i < t.size(); ++i) {
        const QChar ch = t.at(i);
        if (ch == QLatin1Char(' '))
            c = i + 1;
        else if (s3EditorIsBreakChar(ch) && i - b + 1 <= margin && (c == i || s3EditorIsWord(t.mid(c, i - c))))
            c = i + 1;
        if (i - b + 1 > margin) {
            if (c <= b)
                c = b + margin;
            t.insert(c, QLatin1Char('\n'));
            if (c <= i)
                ++i; // the character looked at moved one on
            b = c = c + 1;
        }
    }
    t.replace(QLatin1String(" \n"), QLatin1String("\n"));
    return t;
}

// The file, the editor and the error text of one stream.
struct s3EditorWin::StreamRecord
{
    HANDLE file;
    s3EditorWin* editor;
    s3String fileName;
    s3String* errorText;
    bool eightBit;
};

s3EditorWin::s3EditorWin(s3IWidget* parent, const QRect& geometry, bool readOnly, bool readOnlyAendern, bool editorFont)
    : s3EditorCommon<s3EditorControlBase>(parent), m_parent(parent)
{
    zWindow::setStyle(zWindow::style() | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN);
    if (!geometry.isNull())
        s3AsIWidget(this)->setGeometry(geometry);
    QWidget::setFocusPolicy(Qt::StrongFocus);
    setClassName(s3String::fromWCharArray(RICHEDIT_CLASSW));
    create(); // when the widget runs natively

    m_findReplace.lStructSize = 40;
    m_findReplace.hwndOwner = winHWnd();
    m_findReplace.Flags = FR_DOWN | FR_ENABLEHOOK;
    m_findReplace.lpstrFindWhat = m_findWhat;
    m_findReplace.lpstrReplaceWith = m_replaceWith;
    m_findReplace.wFindWhatLen = 128;
    m_findReplace.wReplaceWithLen = 128;
    m_findReplace.lCustData = reinterpret_cast<LPARAM>(this);
    m_findReplace.lpfnHook = &s3EditorWin::findDialogHook;

    setupNotify(this, &s3EditorWin::onChange, EN_CHANGE);
    sendMessage(EM_SETEVENTMASK, 0, LPARAM(sendMessage(EM_GETEVENTMASK) | ENM_CHANGE));
    if (m_parent)
        m_parent->addMessageHandler(this, &s3EditorWin::notifyHandler, WM_NOTIFY);
    addMessageHandler(this, &s3EditorWin::readOnlyKeyFilter, WM_KEYDOWN);
    setBackgroundColor(QColor());
    new s3InputHandlerEditorWin(this, s3RefFontDescriptor::find(s3String(editorFont ? "font_lg1" : "font_dlg")), readOnly,
                                readOnlyAendern, &m_childInfo);
    if (s3ThemeNumber(18) == 0) // noEditorBorder
        setBorder();
    sendMessage(EM_SETMARGINS, EC_LEFTMARGIN, 2);
    readOnlyChanged();
    sendMessage(EM_EXLIMITTEXT, 0, 0xFFFFFF);
}

s3EditorWin::~s3EditorWin()
{
    if (m_parent)
        m_parent->removeMessageHandler(this, &s3EditorWin::notifyHandler, WM_NOTIFY);
    removeMessageHandler(this, &s3EditorWin::readOnlyKeyFilter, WM_KEYDOWN);
    removeNotify(this, &s3EditorWin::onChange, EN_CHANGE);
    closeFindDialog();
}

UINT s3EditorWin::findMessage()
{
    static const UINT message = RegisterWindowMessageW(FINDMSGSTRINGW);
    return message;
}

// --- Text access ---

void s3EditorWin::getSelection(int& start, int& end) const
{
    CHARRANGE range{0, 0};
    sendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    start = int(range.cpMin);
    end = int(range.cpMax);
}

int s3EditorWin::selectionStart() const
{
    int start = 0;
    int end = 0;
    getSelection(start, end);
    return start;
}

void s3EditorWin::setSelection(int start, int end)
{
    CHARRANGE range{LONG(start), LONG(end)};
    sendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    showLineColumn();
}

void s3EditorWin::setCaret(int position)
{
    setSelection(position, position);
    sendMessage(EM_SCROLLCARET);
}

bool s3EditorWin::replaceSelection(const s3String& text)
{
    s3String native = text;
    native.remove(QLatin1Char('\r'));
    native.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const std::wstring w = native.toStdWString();
    sendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
    showLineColumn();
    return true;
}

void s3EditorWin::deleteSelection()
{
    replaceSelection(s3String());
}

void s3EditorWin::deleteAll()
{
    setSelection(0, -1);
    deleteSelection();
}

void s3EditorWin::insertTab()
{
    if (!isReadOnly())
        replaceSelection(s3String(QChar(9)));
}

int s3EditorWin::lineCount() const
{
    return int(sendMessage(EM_GETLINECOUNT));
}

int s3EditorWin::lineFromChar(int position) const
{
    return int(sendMessage(EM_EXLINEFROMCHAR, 0, LPARAM(position)));
}

int s3EditorWin::lineIndex(int line) const
{
    return int(sendMessage(EM_LINEINDEX, WPARAM(INT_PTR(line - 1)), 0));
}

int s3EditorWin::lineLength(int position) const
{
    return int(sendMessage(EM_LINELENGTH, WPARAM(INT_PTR(position)), 0));
}

int s3EditorWin::textLength() const
{
    const int last = lineIndex(lineCount());
    return last < 0 ? 0 : last + lineLength(last);
}

s3String s3EditorWin::getTextRange(int start, int count, bool trimBlanks) const
{
    s3String result;
    wchar_t buffer[1000];
    for (int done = 0; done < count;) {
        const int piece = std::min(999, count - done);
        TEXTRANGEW range{{LONG(start + done), LONG(start + done + piece)}, buffer};
        const int got = int(sendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
        if (got <= 0)
            break;
        result += QString::fromWCharArray(buffer, got);
        done += got;
    }
    if (trimBlanks) {
        int b = 0;
        int e = result.size();
        while (b < e && result.at(b) == QLatin1Char(' '))
            ++b;
        while (e > b && result.at(e - 1) == QLatin1Char(' '))
            --e;
        result = result.mid(b, e - b);
    }
    return result;
}

s3String s3EditorWin::getSelectionText() const
{
    int start = 0;
    int end = 0;
    getSelection(start, end);
    if (end <= start)
        return s3String();
    std::vector<wchar_t> buffer(size_t(end - start) + 1, 0);
    const int got = int(sendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data())));
    return withCrAsLf(QString::fromWCharArray(buffer.data(), std::max(0, got)));
}

QPoint s3EditorWin::posFromChar(int position) const
{
    POINTL point{0, 0};
    sendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), LPARAM(position));
    return QPoint(int(point.x), int(point.y));
}

int s3EditorWin::lineStart(int position) const
{
    const int line = lineFromChar(position);
    while (position > 0 && lineFromChar(position - 1) == line)
        --position;
    return position;
}

int s3EditorWin::nextLineStart(int position) const
{
    const int line = lineFromChar(position);
    const int length = textLength();
    while (position < length && lineFromChar(position) == line)
        ++position;
    return position;
}

int s3EditorWin::columnOf(int position) const
{
    if (position < 0)
        return 0;
    const int line = lineFromChar(position);
    int column = 0;
    while (position - column - 1 >= 0 && lineFromChar(position - column - 1) == line)
        ++column;
    return column;
}

int s3EditorWin::currentLine() const
{
    return lineFromChar(-1);
}

int s3EditorWin::currentColumn() const
{
    return columnOf(selectionStart());
}

s3String s3EditorWin::text() const
{
    return withCrAsLf(s3EditorControlBase::text());
}

void s3EditorWin::setTextColor(const QColor& color)
{
    CHARFORMATW format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    if (s3IsTransparentColor(color))
        return; // the colour that changes nothing
    if (color.isValid())
        format.crTextColor = s3ColorToColorRef(color);
    else
        format.dwEffects = CFE_AUTOCOLOR;
    sendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

// --- Line and column, goto ---

bool s3EditorWin::gotoLine(int line, s3String& errorText)
{
    const int index = lineIndex(line);
    if (index == -1) {
        errorText = s3GetMessageText(4573).arg(lineCount());
        return false;
    }
    setCaret(index);
    return true;
}

void s3EditorWin::updateStatusLine()
{
    const LRESULT mask = sendMessage(EM_GETEVENTMASK);
    if (!(mask & ENM_SELCHANGE))
        sendMessage(EM_SETEVENTMASK, 0, LPARAM(mask | ENM_SELCHANGE));
    s3EditorCommon<s3EditorControlBase>::updateStatusLine();
}

s3MessageResult s3EditorWin::notifyHandler(const s3NativeMessage& msg)
{
    const auto* header = reinterpret_cast<const NMHDR*>(msg.lParam);
    if (!header || header->hwndFrom != winHWnd())
        return 0;
    if (glob::testFlag(131))
        trace("s3EditorWin::notifyHandler", s3String("(this=%1) sysId=%2 notifyID=%3")
                                                .arg(s3IWidgetTraceName(this))
                                                .arg(quintptr(header->hwndFrom))
                                                .arg(header->code));
    if (header->code == EN_SELCHANGE)
        showLineColumn();
    return 0;
}

LRESULT s3EditorWin::onChange(const s3NativeMessage&)
{
    if (!isReadOnly())
        emit textChanged();
    return 0;
}

bool s3EditorWin::modalEnd(s3DocWindow* window)
{
    if (window && window->dialogName() == QLatin1String("s3EditorWin::findError")) {
        window->hide();
        bringFindDialogToTop();
        return true;
    }
    return s3EditorCommon<s3EditorControlBase>::modalEnd(window);
}

// --- Modified state ---

void s3EditorWin::setModified(bool modified)
{
    QElapsedTimer watch;
    watch.start();
    if (modified) {
        m_savedLength = -1;
    } else {
        m_savedText = text();
        m_savedLength = m_savedText.size();
    }
    if (glob::testFlag(144))
        trace("s3EditorWin::setModified",
              s3String("(this=%1, bModify=%2) t=%3").arg(s3IWidgetTraceName(this)).arg(modified).arg(watch.elapsed()));
}

bool s3EditorWin::isModified() const
{
    QElapsedTimer watch;
    watch.start();
    // The length first: the text is fetched only when it may be the same.
    bool modified = true;
    if (m_savedLength >= 0 && int(sendMessage(WM_GETTEXTLENGTH)) == m_savedLength)
        modified = text() != m_savedText;
    if (glob::testFlag(144))
        trace("s3EditorWin::isModified", s3String("(this=%1) t=%2").arg(s3IWidgetTraceName(this)).arg(watch.elapsed()));
    return modified;
}

// --- Files ---

namespace {

s3String openError(const s3String& fileName)
{
    return s3GetMessageText(7040).arg(fileName) + QLatin1Char('\n') + s3GetLastErrorText();
}

s3String streamError(int message, const s3String& fileName, const s3String& reason)
{
    return s3String("%1: %2\n%3").arg(s3GetMessageText(message), fileName, reason);
}

} // namespace

DWORD s3EditorWin::streamInCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* record = reinterpret_cast<StreamRecord*>(cookie);
    DWORD got = 0;
    const bool ok = ReadFile(record->file, buffer, DWORD(cb), &got, nullptr);
    *pcb = LONG(got);
    if (!ok) {
        *record->errorText = streamError(4104, record->fileName, s3GetLastErrorText());
        return kStreamFailed;
    }
    // No 8-bit text holds a zero byte: such a file is no text for the editor.
    if (record->eightBit && got > 0 && std::memchr(buffer, 0, got)) {
        *record->errorText = streamError(4104, record->fileName, s3GetMessageText(7050));
        *pcb = 0;
        return kStreamFailed;
    }
    record->errorText->clear();
    return 0;
}

DWORD s3EditorWin::streamOutCallback(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* record = reinterpret_cast<StreamRecord*>(cookie);
    DWORD written = 0;
    const bool ok = WriteFile(record->file, buffer, DWORD(cb), &written, nullptr);
    *pcb = LONG(written);
    if (!ok || LONG(written) < cb) {
        *record->errorText = streamError(4105, record->fileName, s3GetLastErrorText());
        return kStreamFailed;
    }
    record->errorText->clear();
    return 0;
}

bool s3EditorWin::writeString(StreamRecord& record, const s3String& text)
{
    std::vector<char16_t> units(text.utf16(), text.utf16() + text.size());
    LONG written = 0;
    return streamOutCallback(reinterpret_cast<DWORD_PTR>(&record), reinterpret_cast<LPBYTE>(units.data()),
                             LONG(units.size() * 2), &written) == 0;
}

bool s3EditorWin::readFile(const s3String& fileName, bool insert, s3String& errorText)
{
    errorText.clear();
    const std::wstring name = fileName.toStdWString();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errorText = openError(fileName);
        return false;
    }
    // The mark chooses the coding; without one the file is 8-bit text from its first byte.
    BYTE mark[3] = {0, 0, 0};
    DWORD got = 0;
    WPARAM format = SF_TEXT;
    ReadFile(file, mark, 3, &got, nullptr);
    if (got >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        format |= SF_UNICODE;
        SetFilePointer(file, 2, nullptr, FILE_BEGIN);
    } else if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        format |= SF_USECODEPAGE | (WPARAM(CP_UTF8) << 16);
    } else {
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    }
    if (insert)
        format |= SFF_SELECTION;

    // A failed stream must not cost the user the text in the editor.
    int oldStart = 0;
    int oldEnd = 0;
    getSelection(oldStart, oldEnd);
    const s3String before = text();
    StreamRecord record{file, this, fileName, &errorText, !(format & (SF_UNICODE | SF_USECODEPAGE))};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&record), 0, &s3EditorWin::streamInCallback};
    s3SetRedraw(this, false);
    sendMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    if (!errorText.isEmpty()) {
        setText(before);
        setSelection(oldStart, oldEnd);
    }
    s3SetRedraw(this, true);
    QElapsedTimer watch;
    watch.start();
    if (errorText.isEmpty())
        updateFont(0, -1);
    if (glob::testFlag(203))
        trace("s3EditorWin::readFile",
              s3String("(this=%1) updateFont() = %2 ms").arg(s3IWidgetTraceName(this)).arg(watch.elapsed()));
    CloseHandle(file);
    if (!insert && errorText.isEmpty()) {
        setCaret(0);
        setModified(false);
    }
    return errorText.isEmpty();
}

bool s3EditorWin::writeFile(const s3String& fileName, s3String& errorText)
{
    errorText.clear();
    const std::wstring name = fileName.toStdWString();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errorText = openError(fileName);
        return false;
    }
    StreamRecord record{file, this, fileName, &errorText, false};
    writeString(record, s3String(QChar(0xFEFF)));
    const int length = textLength();
    if (errorText.isEmpty() && length > 0) {
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&record), 0, &s3EditorWin::streamOutCallback};
        sendMessage(EM_STREAMOUT, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&stream));
        if (errorText.isEmpty() && getTextRange(length - 1, 1, false) != QLatin1String("\r"))
            writeString(record, s3String("\r\n"));
    }
    CloseHandle(file);
    return errorText.isEmpty();
}

void s3EditorWin::updateFont(int start, int end)
{
    const s3RefFont* ref = refFont(false);
    if (!s3IsValidRefFont(ref) || !ref->font())
        return;
    LOGFONTW logFont = s3LogFontFromQFont(*ref->font());
    s3SetRedraw(this, false);
    int oldStart = 0;
    int oldEnd = 0;
    getSelection(oldStart, oldEnd);
    CHARRANGE range{LONG(start), LONG(end)};
    sendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMATW format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE;
    format.yHeight = logFont.lfHeight;
    format.bCharSet = logFont.lfCharSet;
    format.bPitchAndFamily = logFont.lfPitchAndFamily;
    std::wcsncpy(format.szFaceName, logFont.lfFaceName, 31);
    sendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    range = CHARRANGE{LONG(oldStart), LONG(oldEnd)};
    sendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    s3SetRedraw(this, true);
    QWidget::update();
}

// --- Appending ---

void s3EditorWin::appendText(const s3String& text, bool newLine)
{
    // The editor's own messages would flood a trace window that shows them.
    const bool traced = glob::testFlags()->remove(113) > 0;
    const int start = textLength();
    setSelection(start, start);
    replaceSelection(newLine ? text + QLatin1Char('\n') : text);
    const int end = textLength();
    setSelection(end, end);
    updateFont(start, end);
    setCaret(end);
    if (traced)
        glob::testFlags()->insert(113);
}

// --- Keys ---

LRESULT s3EditorWin::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message == findMessage())
        return onFindDialogMessage() ? 1 : 0;
    switch (msg.message) {
    case WM_SYSKEYDOWN:
        if (msg.wParam == VK_F10 && (GetKeyState(VK_SHIFT) & SHORT(0x8000))) {
            SendMessageW(winHWnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(winHWnd()), LPARAM(-1));
            return 0;
        }
        break;
    case WM_KEYDOWN:
        if (msg.wParam == VK_INSERT && !(GetKeyState(VK_SHIFT) & SHORT(0x8000)) && !(GetKeyState(VK_CONTROL) & SHORT(0x8000)) && !(GetKeyState(VK_MENU) & SHORT(0x8000))) {
            m_insertMode = !m_insertMode;
            showMode();
        }
        break;
    case WM_CHAR:
        if (charHandler(msg))
            return 0;
        break;
    case WM_PASTE:
        if (!isReadOnly() && hasFocus())
            pasteClipboard();
        return 0;
    default: break;
    }
    return s3EditorControlBase::defaultProc(msg);
}

s3MessageResult s3EditorWin::readOnlyKeyFilter(const s3NativeMessage& msg)
{
    if (!isReadOnly())
        return 0;
    if (msg.message != WM_KEYDOWN)
        return 1;
    const bool ctrl = GetKeyState(VK_CONTROL) & SHORT(0x8000);
    const bool shift = GetKeyState(VK_SHIFT) & SHORT(0x8000);
    const bool alt = GetKeyState(VK_MENU) & SHORT(0x8000);
    switch (msg.wParam) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_HELP:
    case VK_F1: return 0;
    case VK_INSERT:
        if (ctrl && !shift && !alt)
            return 0; // copy
        break;
    default: break;
    }
    if (msg.wParam != VK_CONTROL && msg.wParam != VK_SHIFT)
        s3BeepError();
    return 1;
}

bool s3EditorWin::charHandler(const s3NativeMessage& msg)
{
    if (glob::testFlag(148) || glob::testFlag(131))
        trace("s3EditorWin::charHandler",
              s3String("(this=%1) ch=%2").arg(s3IWidgetTraceName(this), s3String(QChar(ushort(msg.wParam)))));
    if (!inputHandler() || (msg.lParam & (LPARAM(1) << 24)))
        return false;
    if (readOnlyKeyFilter(msg))
        return true;
    if (msg.wParam == 9) {
        if (GetKeyState(VK_SHIFT) & SHORT(0x8000))
            return true;
        const int start = selectionStart();
        if (start >= 0) {
            replaceSelection(s3String(8 - columnOf(start) % 8, QLatin1Char(' ')));
            return true;
        }
        return false;
    }
    return !processChar(msg);
}

bool s3EditorWin::processChar(const s3NativeMessage& msg)
{
    const WPARAM ch = msg.wParam;
    if (ch == 13 || ch == 8 || (GetKeyState(VK_CONTROL) & SHORT(0x8000)))
        return true;
    QElapsedTimer watch;
    watch.start();
    const int p = selectionStart();
    const int s = int(sendMessage(EM_LINEINDEX, WPARAM(-1), 0));
    const int length = lineLength(s);
    const int m = m_rightMargin;
    bool mustInsert = true;
    if (m > 0 && length > m) {
        const bool atEnd = p == s + length;
        const bool blanksAfter = !atEnd && getTextRange(p, s + length - p, true).isEmpty();
        if (atEnd || blanksAfter) {
            const int margin = s + m;
            if (ch == ' ' && p == margin) {
                // The blank at the margin becomes the line end.
                setSelection(p, p);
                replaceSelection(s3String("\n"));
                mustInsert = false;
            } else {
                int candidate = margin;
                const bool breakBefore = p == margin && margin > s && s3EditorIsBreakChar(getTextRange(margin - 1, 1, false).at(0));
                if (!breakBefore)
                    candidate = findWrapPosition(p > margin ? margin + 1 : margin);
                if (candidate > s)
                    insertBreak(p, candidate);
                else if (p >= s + m + 5)
                    insertBreak(p, margin);
            }
        }
    }
    if (glob::testFlag(144))
        trace("s3EditorWin::processChar",
              s3String("(this=%1) p=%2, l=%3, t=%4").arg(s3IWidgetTraceName(this)).arg(p).arg(length).arg(watch.elapsed()));
    return mustInsert;
}

void s3EditorWin::insertBreak(int caret, int position)
{
    setSelection(position, position);
    replaceSelection(s3String("\n"));
    const int moved = position <= caret ? caret + 1 : caret;
    setSelection(moved, moved);
}

int s3EditorWin::findWrapPosition(int q) const
{
    const int s = lineStart(q);
    const s3String line = getTextRange(s, q - s, false);
    int k = -1;
    int b = -1;
    for (int i = line.size() - 1; i >= 0; --i) {
        if (line.at(i) == QLatin1Char(' ')) {
            b = i;
            break;
        }
        if (k < 0 && s3EditorIsBreakChar(line.at(i)))
            k = i;
    }
    if (b < 0)
        return s;
    if (k >= 0 && (k == b + 1 || s3EditorIsWord(line.mid(b + 1, k - b - 1))))
        return s + k + 1;
    return s + b + 1;
}

void s3EditorWin::pasteClipboard()
{
    replaceSelection(s3GetClipboardText(s3NumberCharAllowed(this, true, -1)));
}

// --- Paragraphs ---

void s3EditorWin::wrapParagraph()
{
    const int length = textLength();
    const int start = selectionStart();
    if (start >= length)
        return;
    s3SetRedraw(this, false);
    const int s = lineStart(start);
    static const QRegularExpression blanks(QStringLiteral(" +"));
    QStringList lines;
    int e = s;
    for (int pos = s; pos <= length;) {
        const int len = lineLength(pos);
        s3String line = getTextRange(pos, len, true);
        if (line.isEmpty())
            break;
        line.replace(blanks, QStringLiteral(" "));
        lines << line;
        e = pos + len;
        if (e >= length)
            break;
        pos = e + 1; // behind the line's CR
    }
    const s3String wrapped = s3EditorWrapParagraphText(lines.join(QLatin1Char(' ')), m_rightMargin);
    setSelection(s, e);
    replaceSelection(wrapped);
    int next = std::min(s + int(wrapped.size()) + 1, textLength());
    while (next < textLength() && lineLength(next) == 0)
        ++next;
    s3SetRedraw(this, true);
    QWidget::update();
    setCaret(next);
}

// --- Edit operations and read-only state ---

bool s3EditorWin::isEditOperationEnabled(int op)
{
    if (s3IsModifyingEditOperation(op) && isReadOnly())
        return false;
    if (op >= 1 && op <= 5)
        return true;
    if (op == 6)
        return sendMessage(EM_CANUNDO) != 0;
    if (op == 7)
        return sendMessage(EM_CANREDO) != 0;
    return false;
}

void s3EditorWin::performEditOperation(int op)
{
    if (s3IsModifyingEditOperation(op) && isReadOnly())
        return;
    switch (op) {
    case 1:
        s3SetClipboardText(getSelectionText());
        deleteSelection();
        break;
    case 2: s3SetClipboardText(getSelectionText()); break;
    case 3: pasteClipboard(); break;
    case 4: deleteSelection(); break;
    case 5: setSelection(0, -1); break;
    case 6:
        sendMessage(EM_UNDO);
        showLineColumn();
        break;
    case 7: sendMessage(EM_REDO); break;
    default: break;
    }
}

void s3EditorWin::readOnlyChanged()
{
    s3EditorControlBase::readOnlyChanged();
    if (isReadOnly() && winHWnd())
        RevokeDragDrop(winHWnd());
    if (s3InputHandlerBase* handler = inputHandler())
        handler->setReturnToWindow(isReadOnly());
    showMode();
}

// --- Find and replace ---

s3String s3EditorWin::findText() const
{
    return QString::fromWCharArray(m_findWhat);
}

void s3EditorWin::showFindDialog(bool replace)
{
    if (m_findDialog) {
        if (m_findDialogIsReplace == replace) {
            bringFindDialogToTop();
            return;
        }
        SendMessageW(m_findDialog, WM_CLOSE, 0, 0);
        m_findDialog = nullptr;
    }
    const s3String selected = getSelectionText();
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n'))) {
        const std::wstring w = selected.left(127).toStdWString();
        std::wmemcpy(m_findWhat, w.c_str(), w.size());
        m_findWhat[w.size()] = 0;
    }
    m_findReplace.Flags &= ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM);
    if (HWND dialog = replace ? ReplaceTextW(&m_findReplace) : FindTextW(&m_findReplace)) {
        m_findDialog = dialog;
        m_findDialogIsReplace = replace;
    }
}

void s3EditorWin::closeFindDialog()
{
    if (m_findDialog && !(m_findReplace.Flags & FR_DIALOGTERM))
        DestroyWindow(m_findDialog);
    m_findDialog = nullptr;
}

void s3EditorWin::bringFindDialogToTop()
{
    if (m_findDialog)
        BringWindowToTop(m_findDialog);
}

UINT_PTR s3EditorWin::findDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_ACTIVATE: s3SetActiveModelessDialog(LOWORD(wParam) != WA_INACTIVE ? dialog : nullptr); return FALSE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        if (!s3ThemeColorIsDefault(0)) {
            const QColor color = s3ThemeColor(0); // colorDialog
            SetBkColor(reinterpret_cast<HDC>(wParam), s3ColorToColorRef(color));
            return reinterpret_cast<UINT_PTR>(s3GetBrush(color));
        }
        return FALSE;
    default: return FALSE;
    }
}

bool s3EditorWin::findForward(int from, CHARRANGE& found) const
{
    const DWORD flags = (m_findReplace.Flags & ~(FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM)) | FR_DOWN | FR_FINDNEXT;
    FINDTEXTEXW find{{LONG(from), LONG(-1)}, m_findWhat, {-1, -1}};
    if (sendMessage(EM_FINDTEXTEXW, flags, reinterpret_cast<LPARAM>(&find)) < 0)
        return false;
    found = find.chrgText;
    return true;
}

bool s3EditorWin::doSucheWeiter(bool reportNotFound, bool force)
{
    if (!force) {
        if (m_findDialog)
            return false;
        if (m_findWhat[0] == 0) {
            showFindDialog(false);
            return true;
        }
    }
    if (glob::testFlag(144))
        trace("s3EditorWin::doSucheWeiter",
              s3String("(this=%1) m_findString='%2'").arg(s3IWidgetTraceName(this), findText()));
    int start = 0;
    int end = 0;
    getSelection(start, end);
    CHARRANGE found{-1, -1};
    if (!findForward(end, found) && !findForward(0, found)) {
        if (reportNotFound && m_childInfo.m_eventModel)
            s3ErrorBox(m_childInfo.m_eventModel, s3String("s3EditorWin::findError"),
                       s3GetMessageText(4439).arg(findText()), false);
        return false;
    }
    if (!(m_findReplace.Flags & FR_DOWN)) {
        // Backwards: the last match that starts before the selection, else the text's last one.
        CHARRANGE last = found;
        CHARRANGE before{-1, -1};
        CHARRANGE hit{-1, -1};
        for (int from = 0; findForward(from, hit) && hit.cpMax > from;) {
            if (hit.cpMin < from)
                break; // wrapped around
            if (hit.cpMin < start)
                before = hit;
            else if (before.cpMin >= 0)
                break;
            last = hit;
            from = hit.cpMax;
        }
        found = before.cpMin >= 0 ? before : last;
    }
    setSelection(found.cpMin, found.cpMax);
    return true;
}

void s3EditorWin::findAgain(bool backward)
{
    const DWORD saved = m_findReplace.Flags;
    if (backward)
        m_findReplace.Flags &= ~FR_DOWN;
    else
        m_findReplace.Flags |= FR_DOWN;
    const bool found = doSucheWeiter(true, false);
    m_findReplace.Flags = saved;
    if (found)
        sendMessage(EM_SCROLLCARET);
}

bool s3EditorWin::onFindDialogMessage()
{
    if (!m_findDialog)
        return false;
    const DWORD flags = m_findReplace.Flags;
    if (flags & FR_DIALOGTERM) {
        closeFindDialog();
        return true;
    }
    if (!eventsOn())
        return true;
    const s3String replacement = QString::fromWCharArray(m_replaceWith);
    if (flags & FR_REPLACEALL) {
        int start = 0;
        int e0 = 0;
        getSelection(start, e0);
        int stop = e0;
        bool wrapped = false;
        bool replacedAny = false;
        for (;;) {
            if (!doSucheWeiter(!replacedAny, true))
                break;
            int s = 0;
            int e = 0;
            getSelection(s, e);
            if (e <= stop) {
                // The search came round past the end of the text.
                if (wrapped) {
                    setCaret(stop);
                    break;
                }
                wrapped = true;
            } else if (wrapped && e > e0) {
                setCaret(stop); // round once: the caret stays after the last replacement
                break;
            }
            replaceSelection(replacement);
            replacedAny = true;
            const int change = int(replacement.size()) - (e - s);
            if (e <= e0)
                e0 += change;
            stop = s + int(replacement.size());
        }
    } else if (flags & FR_REPLACE) {
        int s = 0;
        int e = 0;
        getSelection(s, e);
        setSelection(s, s);
        if (!doSucheWeiter(true, true)) {
            setSelection(s, e);
        } else {
            int fs = 0;
            int fe = 0;
            getSelection(fs, fe);
            if (fs == s && fe == e) {
                replaceSelection(replacement);
                doSucheWeiter(true, true);
            }
        }
    } else if (flags & FR_FINDNEXT) {
        if (doSucheWeiter(true, true) && !m_findDialogIsReplace) {
            SendMessageW(m_findDialog, WM_CLOSE, 0, 0);
            closeFindDialog();
        }
    }
    if (m_findDialog)
        placeFindDialog();
    return true;
}

void s3EditorWin::placeFindDialog()
{
    int start = 0;
    int end = 0;
    getSelection(start, end);
    const s3RefFont* ref = refFont(true);
    const int lineHeight = s3IsValidRefFont(ref) && ref->font() ? QFontMetrics(*ref->font()).height() : 20;
    QRect selection(QWidget::mapToGlobal(posFromChar(start)),
                    QWidget::mapToGlobal(posFromChar(end) + QPoint(0, lineHeight)));
    selection = selection.normalized();
    RECT r{};
    if (!GetWindowRect(m_findDialog, &r))
        return;
    const QRect dialog(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    if (!dialog.intersects(selection))
        return;
    const QRect area = s3GetWorkArea();
    constexpr int gap = 30;
    int top = dialog.top();
    if (selection.top() > area.top() + dialog.height() + gap)
        top = selection.top() - gap - dialog.height();
    else if (selection.bottom() + dialog.height() + gap < area.bottom())
        top = selection.bottom() + gap;
    else
        return;
    SetWindowPos(m_findDialog, nullptr, dialog.left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
