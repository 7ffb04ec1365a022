/*
 * Runs a multi-line Windows edit control as an entry field with a limit on its displayed lines,
 * which wrapping can raise as well as Return. Typed characters go through charHandler, where 1
 * means the character is dealt with and 0 leaves it to the control; clipboard text goes through
 * paste. Near the limit both try the insertion with redraw and status info off, compare lineCount
 * before and after, and put the old text and selection back if it grew too far. Control positions
 * belong to baseText, whereas text() rebuilds the value from the displayed lines, so the two must
 * not be mixed.
 */
#include "widget/edit/s3plaintexteditwin.h"

#include "event/s3contenthelpers.h"
#include "event/s3inputhandleredittext.h"
#include "gdi/s3reffont.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3windowfunctions.h"
#include "zapp/system.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3assert.h>
#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <platform/winuser.h>

#include <QMetaMethod>

#include <vector>

s3PlainTextEditWin::s3PlainTextEditWin(s3IWidget* parent, const QRect& geometry,
                                       const s3EditFieldSpec& description,
                                       s3RefFontDescriptor* font)
    : s3NativeEditField(parent, geometry, description, nativeStyle(description.m_alignment, description.m_readOnly),
                        true)
{
    makeInputHandler(description, font, true)->setReturnToWindow(false);
    readOnlyChanged();
    rememberDefaultTextColor();
}

s3PlainTextEditWin::~s3PlainTextEditWin() = default;

// Static because the constructor needs the style for its base class, before this object exists.
// ES_WANTRETURN lets Return break the line instead of pressing a dialog's default button.
DWORD s3PlainTextEditWin::nativeStyle(int alignment, bool readOnly)
{
    // No ES_AUTOHSCROLL and no scroll bars: the control wraps at its width.
    return WS_BORDER | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE | s3NativeEditAlignmentStyle(alignment, readOnly);
}

// Going through INT_PTR keeps a position of -1 negative in the 64-bit WPARAM; the control then
// answers for the caret's line, or for the line where the selection starts.
int s3PlainTextEditWin::lineFromChar(int position) const
{
    return int(sendMessage(EM_LINEFROMCHAR, WPARAM(INT_PTR(position)), 0));
}

// Counts lines as wrapped, so a new width or font can change the result without an edit. An empty
// control still counts one line.
int s3PlainTextEditWin::lineCount() const
{
    return int(sendMessage(EM_GETLINECOUNT));
}

// WM_COPY and WM_PASTE are diverted to the field's own methods; left to the control, a paste would
// skip the semicolon conversion and the line and length limits.
LRESULT s3PlainTextEditWin::defaultProc(const s3NativeMessage& msg)
{
    LRESULT result = 0;
    if (handleSetFont(msg, result))
        return result;
    switch (msg.message) {
    case WM_COPY:
        copy();
        return 1;
    case WM_PASTE:
        paste();
        return 1;
    default: return zEditBase::defaultProc(msg);
    }
}

s3MessageResult s3PlainTextEditWin::charHandler(const s3NativeMessage& msg)
{
    if (glob::testFlags()->contains(148) || glob::testFlags()->contains(131))
        s3TestausProxy::instance()->write(s3String("s3PlainTextEditWin::charHandler") + s3String("(this=%1) ch=%2").arg(s3IWidgetTraceName(this), s3String(QChar(ushort(msg.wParam)))));
    // Ctrl+C arrives as character 3 and must leave before the checks below, so that copying also
    // works while events are off or the text is read-only.
    if (!inputHandler() || msg.wParam == 3)
        return 0;
    if (msg.wParam == 27 || !eventsOn())
        return 1;
    if (msg.wParam == 9)
        return 1; // Tab moves the focus
    if (msg.wParam == 13 && glob::userOptions()->useEnter2Tab && msg.isExtendedKey())
        return 1; // the keypad's Enter already moved on like Tab
    if (keyDownReadOnly(msg))
        return 1;
    // The message itself is rewritten, so the line limit below and the control both see a Return.
    // This must stay after the keypad test above, which would otherwise judge the converted
    // semicolon as an Enter key.
    if (m_semicolonMode && msg.wParam == ';') {
        const_cast<s3NativeMessage&>(msg).wParam = 13;
        ASSERT(1111, msg.wParam == 13, "Semikolon-Wandlung fehlgeschlagen");
    }
    s3NativeEditDecimalKey(msg);
    if (msg.wParam == '#' && !s3NumberCharAllowed(this, false, -1))
        return 1;
    // Both values are read before dropTrailingLineBreak may change the field. With a limit of 3
    // and 3 lines, a Return that is let through because the last break was dropped brings the
    // count from 2 back to 3, which is not more than lines and so passes the check further down.
    const s3Range sel = selection();
    const int lines = lineCount();
    if (msg.wParam == 13 && m_maxLines > 0 && lines >= m_maxLines && !dropTrailingLineBreak()) {
        s3BeepError(false);
        return 1;
    }
    setSelection(sel);
    if (glob::testFlags()->contains(315))
        s3TestausProxy::instance()->write(s3String("s3PlainTextEditWin::charHandler") + s3String("(this=%1) indLine=%2 indCharLine=%3")
                                                                                            .arg(s3IWidgetTraceName(this))
                                                                                            .arg(lineFromChar(sel.min()))
                                                                                            .arg(int(sendMessage(EM_LINEINDEX, WPARAM(INT_PTR(-1)), 0))));
    if (m_maxLines > 0 && lines >= m_maxLines) {
        // At the limit the field types the character itself, so that a
        // character that makes the last line wrap can be taken back unseen.
        const s3String before = baseText();
        s3SetRedraw(this, false);
        setStatusInfoEnabled(false, s3String());
        zEditBase::defaultProc(msg);
        // The comparison is with the count before the key, not with m_maxLines: a field that
        // already shows 5 lines under a limit of 3 can still be edited as long as no sixth line
        // appears. The text goes back before the selection, whose positions refer to the old text.
        if (lineCount() > lines) {
            setTextIfChanged(before);
            setSelection(sel);
            s3BeepError(false);
        }
        s3SetRedraw(this, true);
        update();
        setStatusInfoEnabled(true, s3String());
        return 1;
    }
    return 0;
}

// EM_FMTLINES with FALSE keeps the control's soft line breaks out of the text it hands over as a
// whole, so wrapping does not shift positions in it.
void s3PlainTextEditWin::textChangedByControl()
{
    sendMessage(EM_FMTLINES, FALSE, 0);
    update();
    showStatusInfo(s3String());
    onTextChanged();
    // Building text() costs one message per displayed line, so it is done only when someone
    // listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&s3PlainTextEditWin::textChanged)))
        emit textChanged(text());
}

// Each displayed line ends in a line feed except the last, so a wrap reads like a typed break.
// With 20 characters on 3 lines the needed capacity is 20 + 6 + 1 = 27, and the stack buffer
// serves; above 1000 the heap takes over.
s3String s3PlainTextEditWin::text() const
{
    const int lines = lineCount();
    if (lines <= 1)
        return baseText().withLf();
    // One EM_GETLINE per displayed line into one buffer: the text length
    // covers the characters, two more per line the line feeds and the end.
    int capacity = textLength() + 2 * lines + 1;
    std::vector<wchar_t> heap;
    wchar_t stack[1000];
    wchar_t* buffer = stack;
    if (capacity > 1000) {
        heap.resize(size_t(capacity));
        buffer = heap.data();
    } else {
        capacity = 1000;
    }
    wchar_t* write = buffer;
    for (int line = 0; line < lines; ++line) {
        // The three places held back leave space for the line feed and the closing zero even if
        // the line fills the rest.
        const int room = capacity - 3;
        ASSERT(1111, room > 0, s3String("maxChar = %1, line = %2").arg(room).arg(line));
        const int limit = qMin(room, 65535);
        // EM_GETLINE reads the buffer size from the first 16-bit word of the buffer itself, hence
        // the cap of 65535. It returns the number of characters copied and adds no closing zero,
        // so n alone tells where the line ends.
        write[0] = wchar_t(limit);
        write[limit - 1] = 0;
        const int n = int(sendMessage(EM_GETLINE, WPARAM(line), reinterpret_cast<LPARAM>(write)));
        ASSERT(1111, n <= limit, s3String("EM_GETLINE(%1) = %2, maxLine = %3").arg(line).arg(n).arg(limit));
        int length = n;
        // Removes the blanks at which a line wrapped, and also blanks typed before a real break:
        // "ab  " becomes "ab". An empty line adds just its line feed.
        while (length > 0 && write[length - 1] == L' ')
            --length;
        write += length;
        capacity -= length;
        if (line < lines - 1) {
            *write++ = L'\n';
            --capacity;
        }
    }
    *write = 0;
    return s3String::fromWCharArray(buffer);
}

void s3PlainTextEditWin::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    setTextWithColors(data.value(), true, data.textColor(), data.bkgndColor());
}

// Hands over first and second rather than min and max, since the control takes the start as the
// anchor and the end as the moving side of the selection.
void s3PlainTextEditWin::setSelection(const s3Range& range)
{
    sendMessage(EM_SETSEL, WPARAM(INT_PTR(range.first())), LPARAM(range.second()));
}

// Asks through pointers because the return value of EM_GETSEL has only 16 bits for each end and
// fails beyond position 65535.
s3Range s3PlainTextEditWin::selection() const
{
    DWORD start = 0;
    DWORD end = 0;
    sendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return s3Range(int(start), int(end));
}

// Cuts from baseText because the selection counts its characters; text() has trimmed lines and
// single line feeds, so the same positions would hit other characters.
void s3PlainTextEditWin::copy()
{
    const s3Range sel = selection();
    const s3String all = baseText();
    s3SetClipboardText(all.mid(sel.min(), sel.max() - sel.min()));
}

void s3PlainTextEditWin::paste()
{
    if (isReadOnly() || !hasFocus())
        return;
    s3String text = s3GetClipboardText(s3NumberCharAllowed(this, true, -1));
    if (m_semicolonMode)
        text.replace(QLatin1Char(';'), QLatin1Char('\n'));
    const s3Range sel = selection();
    const int n = text.lineCount();
    s3String hint;
    if (n > 1 && sel.max() == textLength()) {
        const int allowed = m_maxLines - lineFromChar(sel.min());
        if (m_maxLines > 0 && n > allowed) {
            text = text.lineRange(1, allowed, false);
            hint = s3GetMessageText(5665).arg(n).arg(allowed);
        }
    }
    // Converted before the length check, so a line break counts as two characters against
    // m_maxLength. If both cuts happen, the hint about the length replaces the one about the
    // lines.
    text = text.withCrLf();
    if (m_maxLength > 0 && text.size() > m_maxLength) {
        text.truncate(m_maxLength);
        hint = s3GetMessageText(18);
    }
    s3SetRedraw(this, false);
    setStatusInfoEnabled(false, s3String());
    const s3String before = baseText();
    const int lines = lineCount();
    replaceSelection(text);
    const int after = lineCount();
    // Catches what the cut above cannot foresee, such as one long line that wraps. A field already
    // over the limit still accepts a paste that adds no line.
    if (m_maxLines > 0 && after > m_maxLines && after > lines) {
        setTextIfChanged(before);
        setSelection(sel);
        s3BeepError(false);
    }
    s3SetRedraw(this, true);
    update();
    setStatusInfoEnabled(true, hint);
}

// The content is put into out in either case; the result tells whether the field cuts it off.
bool s3PlainTextEditWin::tipTextFromContent(s3String& out) const
{
    out = text();
    return s3NativeEditTruncated(this, out);
}
