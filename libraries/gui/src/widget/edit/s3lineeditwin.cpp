/*
 * Typed characters, pastes, selections and tool tips of a native single-line edit control are
 * handled here, next to free helpers that work on any field given as an s3IWidget. A character
 * goes through charHandler, where a non-zero answer keeps it from the control. Messages that reach
 * defaultProc are mostly left to zEditBase; fonts, pastes and the closing balloon get extra steps.
 * Selection, margins and the truncation test ask the control itself, so their answers follow its
 * current state.
 */
#include "widget/edit/s3lineeditwin.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "event/s3inputhandleredittext.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "s3globaloptions.h"
#include "zapp/system.h"
#include "widget/edit/s3richtip.h"
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3assert.h>
#include <core/s3beeperror.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QMetaMethod>

#include <cmath>

namespace {

// Tests the two trace flags first, so an untraced key builds no strings.
void traceChar(const char* function, const s3IWidget* field, WPARAM ch, bool masked)
{
    if (!glob::testFlags()->contains(148) && !glob::testFlags()->contains(131))
        return;
    // A password's characters never reach the trace.
    const s3String shown = masked ? s3String("*") : s3String(QChar(ushort(ch)));
    s3TestausProxy::instance()->write(s3String(function) + s3String("(this=%1) ch=%2").arg(s3IWidgetTraceName(field), shown));
}

} // namespace

// nativeStyle is static because its result is needed as an argument for the base class, before
// this object's own members exist.
s3LineEditWin::s3LineEditWin(s3IWidget* parent, const QRect& geometry,
                             const s3EditFieldSpec& description, s3RefFontDescriptor* font)
    : s3NativeEditField(parent, geometry, description,
                        nativeStyle(description.m_password, description.m_alignment, description.m_readOnly), false),
      m_isPassword(description.m_password)
{
    makeInputHandler(description, font, false);
    readOnlyChanged();
    rememberDefaultTextColor();
    // The edit class answers a move or a new size with nothing, and no
    // subclass can come between: the field's reports need not be passed down.
    m_placementEndsHere = true;
}

s3LineEditWin::~s3LineEditWin() = default;

DWORD s3LineEditWin::nativeStyle(bool password, int alignment, bool readOnly)
{
    // ES_AUTOHSCROLL lets the text grow beyond the visible width; without it the control would
    // refuse characters that no longer fit. A right-aligned read-only password field ends up with
    // ES_RIGHT, ES_READONLY and ES_PASSWORD on top of the two fixed bits.
    DWORD style = WS_BORDER | ES_AUTOHSCROLL | s3NativeEditAlignmentStyle(alignment, readOnly);
    if (password)
        style |= ES_PASSWORD;
    return style;
}

LRESULT s3LineEditWin::defaultProc(const s3NativeMessage& msg)
{
    LRESULT result = 0;
    // Comes before the switch because handleSetFont has already passed WM_SETFONT to the control;
    // going on would send the font twice.
    if (handleSetFont(msg, result))
        return result;
    switch (msg.message) {
    // Sends a paste message to the field's own paste() in place of the control's built-in one.
    case WM_PASTE:
        paste();
        return 1;
    case EM_HIDEBALLOONTIP: {
        const LRESULT result = zEditBase::defaultProc(msg);
        // The balloon of a password field leaves traces behind.
        if (s3DocWindow* frame = s3DocWindowOfWidget(this))
            if (HWND window = reinterpret_cast<HWND>(frame->winId()))
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return result;
    }
    default: return zEditBase::defaultProc(msg);
    }
}

// The order of the tests matters: each one relies on the earlier ones having let the character
// through. Zero hands the character to the control, 1 uses it up.
s3MessageResult s3LineEditWin::charHandler(const s3NativeMessage& msg)
{
    traceChar("s3LineEditWin::charHandler", this, msg.wParam, m_isPassword);
    if (!inputHandler())
        return 0;
    // Must stand before the read-only filter, which swallows anything that is not WM_KEYDOWN.
    if (msg.wParam == 3) // Ctrl+C copies, also in a read-only field
        return 0;
    if (msg.wParam == 27)
        return 1;
    if (!eventsOn())
        return 1; // typing while the controller waits is swallowed
    if (keyDownReadOnly(msg))
        return 1;
    // Has to run before ch is read, since it rewrites msg.wParam: with useDecimal2Comma a "." from
    // the keypad is "," from here on.
    s3NativeEditDecimalKey(msg);
    const WPARAM ch = msg.wParam;
    if (ch == '#' && !s3NumberCharAllowed(this, false, -1))
        return 1;
    // Backspace needs no room, so it passes before the length test; otherwise a full field could
    // not be shortened with it.
    if (ch == 8)
        return 0;
    if (ch == 9 || ch == 13)
        return 1;
    if (makeRoom(1) == 0) {
        s3BeepError(false);
        return 1;
    }
    return 0;
}

void s3LineEditWin::textChangedByControl()
{
    onTextChanged();
    // The text is fetched from the field only when somebody listens to the signal.
    if (isSignalConnected(QMetaMethod::fromSignal(&s3LineEditWin::textChanged)))
        emit textChanged(static_cast<const s3IWidget*>(this)->text());
}

void s3LineEditWin::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    // Unlike the Qt field, the native one keeps its mandatory flag.
    setTextWithColors(data.value().withSemicolons(), true, data.textColor(), data.bkgndColor());
}

void s3LineEditWin::setSelection(const s3Range& range)
{
    // The sign survives the widening to WPARAM, which matters because EM_SETSEL gives -1 a
    // meaning: a start of -1 removes the selection, and 0 to -1 selects the whole text.
    sendMessage(EM_SETSEL, WPARAM(INT_PTR(range.first())), LPARAM(range.second()));
}

bool s3LineEditWin::isPasswordField() const
{
    // Asks the window style, whereas the trace and the content tip go by m_isPassword, which is
    // set once in the constructor.
    return (zWindow::style() & ES_PASSWORD) != 0;
}

s3Range s3LineEditWin::selection() const
{
    // Full positions, not the 16-bit halves of the message's answer.
    DWORD start = 0;
    DWORD end = 0;
    // The control reports the lower end first, so the direction is lost: a selection set as (5, 2)
    // is read back as (2, 5).
    sendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return s3Range(int(start), int(end));
}

s3String s3LineEditWin::tipText() const
{
    // Bit 0x20 selects the rich tip. With it, a focused field whose content was changed shows no
    // tip text; without it, the plain tip stays even then.
    if (!(m_childInfo.m_s3Item.m_flags & 0x20))
        return s3IWidget::tipText();
    if (hasFocus() && inputHandler() && inputHandler()->changed())
        return s3String();
    return s3RichTipNative(s3IWidget::tipText());
}

s3String s3LineEditWin::tipDetailText() const
{
    return (m_childInfo.m_s3Item.m_flags & 0x20) ? s3RichTipTitleNative() : s3String();
}

bool s3LineEditWin::tipTextFromContent(s3String& out) const
{
    // Clearing out as well as answering false keeps a password from reaching the tip, whatever the
    // caller had in the string.
    if (m_isPassword) {
        out.clear();
        return false;
    }
    // out receives the text even when the answer is false; the result tells whether it is cut off
    // in the field.
    out = text();
    return s3NativeEditTruncated(this, out);
}

// Zero lets the message go on to the control, 1 ends it. A field that can be edited is never
// filtered here.
s3MessageResult s3NativeEditKeyDownReadOnly(s3IWidget* field, const s3NativeMessage& msg)
{
    if (!field->isReadOnly())
        return 0;
    if (msg.message != WM_KEYDOWN)
        return 1; // every character of a read-only field is swallowed
    const int key = msg.wParamLoWord();
    // The range relies on the consecutive key codes of Page Up, Page Down, End, Home and the four
    // arrows. Delete lies outside it and is treated as an attempt to edit below.
    if ((key >= VK_PRIOR && key <= VK_DOWN) || key == VK_HELP || key == VK_F1)
        return 0;
    if (key == VK_INSERT && msg.isControlPressed() && !msg.isShiftPressed() && !msg.isContextCode())
        return 0; // Ctrl+Insert copies
    // A modifier pressed alone is swallowed without being reported as an attempt to edit.
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_APPS)
        return 1;
    s3ProcessReadOnlyEdited(field, false);
    return 1;
}

void s3NativeEditDecimalKey(const s3NativeMessage& msg)
{
    // The keypad's decimal key shares its scan code with Delete: only that
    // key is turned, whatever character the keyboard layout gives it.
    const s3GlobalOptions* options = glob::globalOptions();
    if (!options->useDecimal2Point && !options->useDecimal2Comma)
        return;
    // Bits 16 to 23 of lParam hold the scan code: 0x00530001 gives 0x53, which maps to VK_DELETE.
    if (MapVirtualKeyW(UINT((msg.lParam >> 16) & 0xff), MAPVK_VSC_TO_VK) != VK_DELETE)
        return;
    // Writes into the caller's message, so the changed character is what the caller and the
    // control see next. The message object itself must therefore not be a constant.
    auto& changed = const_cast<s3NativeMessage&>(msg);
    // The point wins when both options are set.
    if (options->useDecimal2Point) {
        changed.wParam = '.';
        ASSERT(1111, msg.wParam == '.', "Decimal2Point-Wandlung fehlgeschlagen");
    } else {
        changed.wParam = ',';
        ASSERT(1111, msg.wParam == ',', "Decimal2Comma-Wandlung fehlgeschlagen");
    }
}

DWORD s3NativeEditAlignmentStyle(int alignment, bool readOnly)
{
    DWORD style = 0;
    // Keeps the horizontal bits of a Qt alignment: AlignRight with AlignVCenter is 0x82 and leaves
    // 0x02, which is AlignRight. Values other than right and centre add no bit, which means left.
    const int horizontal = alignment & 0x1f;
    if (horizontal == Qt::AlignRight)
        style |= ES_RIGHT;
    else if (horizontal == Qt::AlignHCenter)
        style |= ES_CENTER;
    if (readOnly)
        style |= ES_READONLY;
    return style;
}

void s3NativeEditSetMargins(s3IWidget* field, int left, int right)
{
    // Without a window there is nothing to set; createNativeWindow sets the margins once the
    // control exists.
    if (HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(field)))
        SendMessageW(hwnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(WORD(left), WORD(right)));
}

void s3NativeEditMargins(const s3IWidget* field, int& left, int& right)
{
    const HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(field));
    const LRESULT margins = hwnd ? SendMessageW(hwnd, EM_GETMARGINS, 0, 0) : 0;
    // The left margin is in the low word, the right one in the high word. Margins set as 1 and 1
    // are reported as 2 and 2, and a field without a window reports 1 and 1.
    left = LOWORD(margins) + 1;
    right = HIWORD(margins) + 1;
}

bool s3NativeEditTruncated(const s3IWidget* field, const s3String& text)
{
    const HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(field));
    const DWORD style = hwnd ? DWORD(GetWindowLongW(hwnd, GWL_STYLE)) : 0;
    Qt::Alignment alignment = (style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter
                                                                                        : Qt::AlignLeft;
    alignment |= Qt::AlignVCenter;
    RECT client{0, 0, 0, 0};
    if (hwnd)
        GetClientRect(hwnd, &client);
    // Half the difference between field and client area is the border of one side, with halves
    // rounded up. A width of 100 with a client width of 96 gives 2; control margins of 1 add 2
    // more, so the text starts 4 pixels in.
    const int bx = int(std::lround((field->width() - (client.right - client.left)) / 2.0));
    const int by = int(std::lround((field->height() - (client.bottom - client.top)) / 2.0));
    int ml = 0;
    int mr = 0;
    s3NativeEditMargins(field, ml, mr);
    return s3IsContentTruncatedBase(const_cast<s3IWidget*>(field), text, alignment, QMargins(bx + ml, by + 1, bx + mr, by + 1));
}
