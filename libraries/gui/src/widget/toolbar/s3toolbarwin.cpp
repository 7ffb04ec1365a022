#include "widget/toolbar/s3toolbarwin.h"

#include "frame/s3docwindowwin.h"
#include "gdi/s3toolbartheme.h"
#include "menu/s3menuwin.h"
#include "widget/toolbar/s3toolbaricon.h"
#include "widget/toolbar/s3toolbarimagelist.h"

#include <platform/qtwindow.h>

s3ToolBarButtonWin::s3ToolBarButtonWin(int id, bool hasText, bool isButton, QMenu* menu, const s3String& toolTip)
    : m_id(id), m_hasText(hasText), m_isButton(isButton), m_menu(s3CastToMenuWin(dynamic_cast<s3Menu*>(menu))),
      m_toolTip(toolTip)
{
}

s3ToolBarButtonWin::~s3ToolBarButtonWin()
{
    delete static_cast<s3Menu*>(m_menu);
}

QList<s3ToolBarWin*>& s3ToolBarWin::liveBars()
{
    static QList<s3ToolBarWin*> bars;
    return bars;
}

s3ToolBarWin::s3ToolBarWin(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons)
    : s3Pane(parent), m_kind(kind), m_textUnder(style == Qt::ToolButtonTextUnderIcon),
      m_textBeside(style == Qt::ToolButtonTextBesideIcon), m_smallIcons(smallIcons),
      m_imageList(smallIcons ? &s3ToolBarImageList::small() : &s3ToolBarImageList::large())
{
    m_docWindow = s3DocWindowOfWidget(parent);
    liveBars().append(this);
    create();
    if (!winId())
        return;
    m_control = new s3Widget<s3GenericControlKind>(this);
    m_control->zWindow::setStyle(m_control->zWindow::style() | CCS_TOP | CCS_NODIVIDER | CCS_NORESIZE | TBSTYLE_TOOLTIPS |
                                 TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | (m_textBeside ? TBSTYLE_LIST : 0));
    m_control->setClassName(s3String("ToolbarWindow32"));
    m_control->zGenericControl::create(this);
    if (!m_control->winId()) {
        delete m_control;
        m_control = nullptr;
        return;
    }
    addMessageHandler(this, &s3ToolBarWin::notifyHandler, WM_NOTIFY);
    addMessageHandler(this, &s3ToolBarWin::commandHandler, WM_COMMAND);
    send(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    send(TB_SETINDENT, 2);
    const QPoint padding = m_textUnder ? QPoint(10, 10) : m_textBeside ? QPoint(8, 8) : m_smallIcons ? QPoint(10, 10) : QPoint(7, 8);
    send(TB_SETPADDING, 0, MAKELPARAM(WORD(padding.x()), WORD(padding.y())));
    m_imageList->attachToControl(reinterpret_cast<HWND>(m_control->winId()), true);
    m_control->show();
}

s3ToolBarWin::~s3ToolBarWin()
{
    liveBars().removeOne(this);
    if (m_control) {
        removeMessageHandler(this, &s3ToolBarWin::notifyHandler, WM_NOTIFY);
        removeMessageHandler(this, &s3ToolBarWin::commandHandler, WM_COMMAND);
        delete m_control;
    }
    qDeleteAll(m_buttons);
}

LRESULT s3ToolBarWin::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return m_control ? SendMessageW(reinterpret_cast<HWND>(m_control->winId()), message, wParam, lParam) : 0;
}

int s3ToolBarWin::imageIndex(const s3String& imageFile, const s3String& imageName, s3String& errorText)
{
    s3ToolBarTheme theme;
    theme.load(m_kind);
    s3ToolBarIcon request(imageFile, imageName, m_imageList->size(), theme);
    int index = m_imageList->find(request);
    if (index == -1) {
        errorText = request.build(false);
        index = m_imageList->add(request);
    }
    return index;
}

void s3ToolBarWin::addButton(s3Action* action, const s3String& text, const s3String& toolTip, const s3String& imageFile,
                             const s3String& imageName, QMenu* menu, s3String& errorText)
{
    errorText.clear();
    if (!m_control || !action)
        return;
    int string = -1;
    if ((m_textUnder || m_textBeside) && !text.isEmpty()) {
        std::wstring list = text.toStdWString();
        list.push_back(L'\0');
        string = int(send(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(list.c_str())));
    }
    auto* entry = new s3ToolBarButtonWin(action->id(), string != -1, true, menu, toolTip);
    if (string != -1)
        entry->m_text = text;
    entry->m_image = imageIndex(imageFile, imageName, errorText);
    entry->m_tbButton.iBitmap = entry->m_image == -1 ? I_IMAGENONE : entry->m_image;
    entry->m_tbButton.idCommand = entry->m_id;
    entry->m_tbButton.fsState = TBSTATE_ENABLED;
    entry->m_tbButton.fsStyle = BYTE((entry->m_menu ? BTNS_DROPDOWN : 0) | (m_textUnder ? 0 : BTNS_AUTOSIZE));
    entry->m_tbButton.iString = string;
    entry->m_tbButton.dwData = reinterpret_cast<DWORD_PTR>(entry);
    m_buttons.append(entry);
    // The item's state as it is now.
    entry->m_enabled = action->isEnabled();
}

void s3ToolBarWin::appendSeparator()
{
    if (!m_control)
        return;
    auto* entry = new s3ToolBarButtonWin(0, false, false, nullptr, s3String());
    entry->m_tbButton.iBitmap = 10;
    entry->m_tbButton.fsState = TBSTATE_ENABLED;
    entry->m_tbButton.fsStyle = BTNS_SEP;
    entry->m_tbButton.dwData = reinterpret_cast<DWORD_PTR>(entry);
    m_buttons.append(entry);
}

void s3ToolBarWin::commitButtons()
{
    std::vector<TBBUTTON> pending;
    std::vector<s3ToolBarButtonWin*> added;
    for (s3ToolBarButtonWin* entry : qAsConst(m_buttons))
        if (!entry->m_added) {
            pending.push_back(entry->m_tbButton);
            entry->m_added = true;
            added.push_back(entry);
        }
    if (pending.empty())
        return;
    send(TB_ADDBUTTONSW, pending.size(), reinterpret_cast<LPARAM>(pending.data()));
    for (s3ToolBarButtonWin* entry : added)
        if (entry->m_isButton && !entry->m_enabled)
            applyButtonState(entry, false);
}

bool s3ToolBarWin::updateSize()
{
    if (!m_control)
        return false;
    commitButtons();
    int width = 0;
    int height = 0;
    const int n = buttonCount();
    if (n > 0) {
        const QRect r = itemRect(n - 1);
        width = r.right() + 1 + 4;
        height = r.height() + 2;
    }
    m_control->setGeometry(QRect(0, 0, width, height));
    resize(width, height);
    setSizeHint(QSize(width, height));
    return true;
}

int s3ToolBarWin::buttonCount() const
{
    return int(send(TB_BUTTONCOUNT));
}

QRect s3ToolBarWin::itemRect(int index) const
{
    RECT r{};
    if (!send(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)))
        return QRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect s3ToolBarWin::buttonRect(int id) const
{
    RECT r{};
    if (!send(TB_GETRECT, WPARAM(id), reinterpret_cast<LPARAM>(&r)))
        return QRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

bool s3ToolBarWin::pressButton(int id, bool pressed)
{
    return send(TB_PRESSBUTTON, WPARAM(id), MAKELPARAM(pressed ? TRUE : FALSE, 0)) != 0;
}

s3ToolBarButtonWin* s3ToolBarWin::findButton(int id) const
{
    for (s3ToolBarButtonWin* entry : m_buttons)
        if (entry->m_id == id)
            return entry;
    return nullptr;
}

// A checked button stays usable in the control even when its item is grey,
// as the item's check may still be taken back.
void s3ToolBarWin::applyButtonState(s3ToolBarButtonWin* entry, bool withCheck)
{
    send(TB_ENABLEBUTTON, WPARAM(entry->m_id), MAKELPARAM(entry->m_enabled || entry->m_checked ? TRUE : FALSE, 0));
    if (withCheck)
        send(TB_CHECKBUTTON, WPARAM(entry->m_id), MAKELPARAM(entry->m_checked ? TRUE : FALSE, 0));
}

void s3ToolBarWin::enableButton(int id, bool enabled)
{
    if (s3ToolBarButtonWin* entry = findButton(id)) {
        entry->m_enabled = enabled;
        applyButtonState(entry, false);
    }
}

void s3ToolBarWin::checkButton(int id, bool checked)
{
    if (s3ToolBarButtonWin* entry = findButton(id)) {
        entry->m_checked = checked;
        applyButtonState(entry, true);
    }
}

void s3ToolBarWin::removeButton(int id)
{
    if (!m_control)
        return;
    const int index = int(send(TB_COMMANDTOINDEX, WPARAM(id)));
    if (index == -1 || !send(TB_DELETEBUTTON, WPARAM(index)))
        return;
    s3ToolBarButtonWin* entry = findButton(id);
    m_buttons.removeOne(entry);
    delete entry;
}

s3MessageResult s3ToolBarWin::commandHandler(const s3NativeMessage& msg)
{
    if (!m_control || reinterpret_cast<HWND>(msg.lParam) != reinterpret_cast<HWND>(m_control->winId()))
        return 0;
    s3ToolBarButtonWin* entry = findButton(LOWORD(msg.wParam));
    auto* frame = m_docWindow ? m_docWindow->toDocWindowWin() : nullptr;
    // A grey item runs nothing, even through a checked button.
    if (entry && entry->m_enabled && frame)
        frame->triggerMenuCommand(entry->m_id);
    return 0;
}

s3MessageResult s3ToolBarWin::notifyHandler(const s3NativeMessage& msg)
{
    auto* hdr = reinterpret_cast<NMHDR*>(msg.lParam);
    if (!hdr || !m_control || hdr->hwndFrom != reinterpret_cast<HWND>(m_control->winId()))
        return 0;
    switch (hdr->code) {
    case TBN_DROPDOWN: showDropDownMenu(reinterpret_cast<NMTOOLBARW*>(hdr)->iItem); return TBDDRET_DEFAULT;
    case NM_CUSTOMDRAW: return customDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(hdr));
    default: return 0;
    }
}

// The control draws; the bar gives the theme's text colours of the states.
LRESULT s3ToolBarWin::customDraw(NMTBCUSTOMDRAW* cd)
{
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    const UINT s = cd->nmcd.uItemState;
    const int state = s & CDIS_DISABLED ? 1 : (s & (CDIS_HOT | CDIS_CHECKED)) && !(s & CDIS_SELECTED) ? 2 : 0;
    s3ToolBarTheme theme;
    theme.load(m_kind);
    const QColor colour = theme.textColor(state);
    if (!colour.isValid())
        return CDRF_DODEFAULT;
    cd->clrText = COLORREFFromQColor(colour);
    return TBCDRF_USECDCOLORS;
}

void s3ToolBarWin::showDropDownMenu(int id)
{
    s3ToolBarButtonWin* entry = findButton(id);
    if (!m_control || !entry || !entry->m_menu)
        return;
    const int index = int(send(TB_COMMANDTOINDEX, WPARAM(id)));
    if (index == -1)
        return;
    const QRect r = itemRect(index);
    const QPoint at = m_control->qWidget()->mapToGlobal(QPoint(r.left(), r.bottom() + 1 + GetSystemMetrics(SM_CYEDGE)));
    const HWND owner = m_docWindow ? reinterpret_cast<HWND>(m_docWindow->winId()) : reinterpret_cast<HWND>(winId());
    pressButton(id, true);
    TrackPopupMenu(entry->m_menu->handle(), TPM_RIGHTBUTTON, at.x(), at.y(), 0, owner, nullptr);
    pressButton(id, false);
}
