#include "widget/tree/s3treebasewin.h"

#include "zapp/system.h"
#include "widget/tree/s3inputhandlertree.h"
#include "widget/tree/s3treeitemwin.h"
#include "widget/tree/s3treewin.h"
#include "zapp/s3zapp.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <platform/commctrl.h>
#include <platform/uxtheme.h>

#include <QFocusEvent>

namespace {

const char* const kClassName = "SysTreeView32";

bool traced(std::initializer_list<int> flags)
{
    for (int flag : flags)
        if (glob::testFlags()->contains(flag))
            return true;
    return false;
}

} // namespace

s3TreeBaseWin::s3TreeBaseWin(s3TreeWin* owner, const QRect&, bool linesAtRoot) : s3Widget<s3GenericControlKind>(owner), m_owner(owner)
{
    DWORD bits = TVS_HASBUTTONS | TVS_HASLINES | TVS_DISABLEDRAGDROP | TVS_INFOTIP;
    if (glob::userOptions()->useTreeOpenSingleClick)
        bits |= TVS_TRACKSELECT;
    if (linesAtRoot)
        bits |= TVS_LINESATROOT;
    zWindow::setStyle(zWindow::style() | bits);
    // The program registers the common controls' routes at start; a tree made
    // before that (or without it) routes its class itself.
    if (!s3FindControlClassRoute(s3String(kClassName)))
        s3AddControlClassRoute(s3String(kClassName), zGenericWndProc, nullptr);
    setClassName(s3String(kClassName));
    create();
    if (!winHWnd())
        return;
    SetWindowTheme(winHWnd(), L"Explorer", nullptr);
    if (IsThemeActive() && IsAppThemed()) {
        zWindow::setStyle((zWindow::style() & ~TVS_HASLINES) | TVS_FULLROWSELECT);
        applyStyle();
    }
}

void s3TreeBaseWin::focusChanged(bool focusIn)
{
    s3Widget<s3GenericControlKind>::focusChanged(focusIn);
    if (traced({131, 142}))
        glob::traceLine(s3String("s3TreeBaseWin::focus") + s3String("(%1) name=\"%2\"").arg(s3String::fromBool(focusIn), s3IWidgetTraceName(this)));
    if (!m_owner)
        return;
    QFocusEvent event(focusIn ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    m_owner->focusHandler(&event);
}

s3InputHandlerTree* s3TreeBaseWin::inputHandlerTree() const
{
    return m_owner ? dynamic_cast<s3InputHandlerTree*>(static_cast<s3IWidget*>(m_owner)->inputHandler()) : nullptr;
}

bool s3TreeBaseWin::acceptsUserAction()
{
    if (!inputHandlerTree())
        return true;
    if (!eventsOn())
        return false;
    if (zWindow::hasFocus())
        return true;
    // The document window takes the tree's focus-in first once it handles
    // focus changes; until then the window's state as it is decides.
    return eventsOn();
}

// Alt with a key (a menu entry's shortcut such as Alt+F7) is the window's:
// the tree control itself never takes a system key.
s3MessageResult s3TreeBaseWin::sysKeyDownHandler(const s3NativeMessage& msg)
{
    s3InputHandlerTree* handler = inputHandlerTree();
    return handler ? handler->sysKeyDownHandler(msg) : 0;
}

s3MessageResult s3TreeBaseWin::keyDownHandler(const s3NativeMessage& msg)
{
    if (traced({131, 142, 148}))
        glob::traceLine(s3String("s3TreeBaseWin::keyDownHandler") + s3String("(this=%1) ch=%2").arg(s3String::hex(this), QString(QChar(ushort(msg.wParamLoWord())))));
    // Other keys are the window's first (Tab, Escape, shortcuts such as Ctrl+F),
    // as for every control; what the window leaves goes on to the tree control.
    if (msg.wParamLoWord() != VK_RETURN) {
        s3InputHandlerTree* handler = inputHandlerTree();
        return handler ? handler->keyDownHandler(msg) : 0;
    }
    // Return is the tree's: a leaf is opened, a node toggled.
    s3TreeItemWin* item = m_owner ? m_owner->selectedItem() : nullptr;
    if (!item)
        return 1;
    s3InputHandlerTree* handler = inputHandlerTree();
    if (!item->isNode()) {
        if (handler)
            handler->doDoubleClick();
    } else if (acceptsUserAction()) {
        item->setExpanded(!item->isExpanded());
        if (handler)
            handler->doItemExpandingOrCollapsingWin(item);
    }
    return 1;
}

s3MessageResult s3TreeBaseWin::charHandler(const s3NativeMessage& msg)
{
    // Return was handled on its key; the control must not react to it again.
    return msg.wParam == WPARAM('\r') ? 1 : 0;
}

s3MessageResult s3TreeBaseWin::leftClickHandler(const s3NativeMessage&)
{
    if (traced({131, 142}))
        glob::traceLine(s3String("s3TreeBaseWin::leftClickHandler") + s3String("(this=%1)").arg(s3String::hex(this)));
    const HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(this));
    POINT cursor;
    if (!hwnd || !m_owner || !GetCursorPos(&cursor))
        return 0;
    QPoint point(cursor.x, cursor.y);
    if (!s3MapFromGlobal(this, point))
        return 0;
    TVHITTESTINFO hit{};
    hit.pt = POINT{point.x(), point.y()};
    SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    s3TreeItemWin* item = m_owner->itemFromHandle(hit.hItem);
    if (!item || !(hit.flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)))
        return 0;
    if (!item->isNode()) {
        m_owner->setSelectionWin(item, true);
        static_cast<s3IWidget*>(m_owner)->setFocus(Qt::OtherFocusReason);
        if (s3InputHandlerTree* handler = inputHandlerTree())
            handler->doDoubleClick();
    } else if (!item->isExpanded()) {
        item->setExpanded(true);
    }
    // The control's own handling of the click always follows.
    return 0;
}

s3MessageResult s3TreeBaseWin::leftDoubleClickHandler(const s3NativeMessage&)
{
    if (traced({131, 142}))
        glob::traceLine(s3String("s3TreeBaseWin::leftDoubleClickHandler") + s3String("(this=%1)").arg(s3String::hex(this)));
    const HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(this));
    POINT cursor;
    if (!hwnd || !m_owner || !GetCursorPos(&cursor))
        return 0;
    QPoint point(cursor.x, cursor.y);
    if (!s3MapFromGlobal(this, point))
        return 0;
    TVHITTESTINFO hit{};
    hit.pt = POINT{point.x(), point.y()};
    SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    s3TreeItemWin* item = m_owner->itemFromHandle(hit.hItem);
    if (item && !item->isNode())
        if (s3InputHandlerTree* handler = inputHandlerTree())
            handler->doDoubleClick();
    // The control's default double click follows: it toggles a node and
    // reports that through TVN_ITEMEXPANDINGW.
    return 0;
}

s3MessageResult s3TreeBaseWin::notifyHandler(const s3NativeMessage& msg)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(msg.lParam);
    if (!hdr)
        return 0;
    // Asked for every row painted: answered before the trace of notifications.
    if (hdr->code == TVN_GETDISPINFOW && m_owner && hdr->hwndFrom == winHWnd())
        return answerDispInfo(msg);
    if (traced({131}))
        glob::traceLine(s3String("s3TreeBaseWin::notifyHandler") + s3String("(this=%1) sysId=%2 notifyID=%3").arg(s3String::hex(this), s3IWidgetTraceName(this), QString::number(int(hdr->code))));
    // Only the control's own notifications count.
    if (!m_owner || hdr->hwndFrom != winHWnd())
        return 0;
    const auto traceCode = [this](const char* name) {
        if (traced({142}))
            glob::traceLine(s3String("s3TreeBaseWin::notifyHandler") + s3String("(this=%1) sysId=%2 %3").arg(s3String::hex(this), s3IWidgetTraceName(this), s3String(name)));
    };
    // While the program itself selects or expands, nothing is vetoed or told;
    // a user's change while the window takes no events is vetoed.
    const auto vetoed = [this]() -> bool {
        if (!m_owner->itemEventsOn())
            return false;
        return !acceptsUserAction();
    };
    switch (hdr->code) {
    case NM_RCLICK: {
        traceCode("NM_RCLICK");
        const DWORD pos = GetMessagePos();
        SendMessageW(winHWnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(winHWnd()), LPARAM(pos));
        return 1;
    }
    case TVN_GETINFOTIPW: {
        traceCode("TVN_GETINFOTIP");
        auto* tip = reinterpret_cast<NMTVGETINFOTIPW*>(msg.lParam);
        if (!glob::userOptions()->useTreeToolTips || !tip->pszText || tip->cchTextMax <= 0)
            return 1;
        try {
            const auto* item = reinterpret_cast<const s3TreeItemWin*>(tip->lParam);
            const std::wstring text = item ? item->toolTipText().toStdWString() : std::wstring();
            const size_t n = std::min(text.size(), size_t(tip->cchTextMax - 1));
            std::copy_n(text.begin(), n, tip->pszText);
            tip->pszText[n] = 0;
        } catch (...) {
            DEBUG_TRYCATCH();
        }
        return 1;
    }
    case TVN_SELCHANGINGW:
        traceCode("TVN_SELCHANGING");
        if (!m_owner->itemEventsOn())
            return 0;
        return vetoed() ? 1 : 0;
    case TVN_SELCHANGEDW:
        traceCode("TVN_SELCHANGED");
        if (s3InputHandlerTree* handler = inputHandlerTree())
            handler->doSelectionChanged();
        return 0;
    case TVN_ITEMEXPANDINGW: {
        traceCode("TVN_ITEMEXPANDING");
        m_owner->expansionChanged();
        if (!m_owner->itemEventsOn())
            return 0;
        if (vetoed())
            return 1;
        const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(msg.lParam);
        auto* item = reinterpret_cast<s3TreeItemWin*>(tree->itemNew.lParam);
        s3InputHandlerTree* handler = inputHandlerTree();
        if (item && handler) {
            const bool expand = (tree->action & TVE_EXPAND) != 0;
            if (expand != item->isExpanded())
                handler->doItemExpandingOrCollapsingWin(item);
        }
        return 0;
    }
    case TVN_DELETEITEMW: {
        traceCode("TVN_DELETEITEM");
        // A new row may come to live at the address of a deleted one.
        m_owner->expansionChanged();
        const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(msg.lParam);
        delete reinterpret_cast<s3TreeItemWin*>(tree->itemOld.lParam);
        return 1;
    }
    default: return 0;
    }
}

s3MessageResult s3TreeBaseWin::answerDispInfo(const s3NativeMessage& msg)
{
    auto* info = reinterpret_cast<NMTVDISPINFOW*>(msg.lParam);
    m_owner->rowsShown();
    const auto* item = reinterpret_cast<const s3TreeItemWin*>(info->item.lParam);
    if (!item)
        return 0;
    if (info->item.mask & TVIF_TEXT) {
        // The control reads the text from here: no length limit of its buffer.
        m_shownText = item->text(false).toStdWString();
        info->item.pszText = m_shownText.data();
        info->item.cchTextMax = int(m_shownText.size()) + 1;
    }
    if (info->item.mask & TVIF_IMAGE)
        info->item.iImage = item->image(false);
    if (info->item.mask & TVIF_SELECTEDIMAGE)
        info->item.iSelectedImage = item->image(true);
    if (info->item.mask & TVIF_CHILDREN)
        info->item.cChildren = item->hasChildren() ? 1 : 0;
    return 0;
}
