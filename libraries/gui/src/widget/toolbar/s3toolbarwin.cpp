#include "widget/toolbar/s3toolbarwin.h"

#include "frame/s3docwindowwin.h"
#include "gdi/s3toolbartheme.h"
#include "menu/s3menuwin.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbaricon.h"
#include "widget/tooltip/s3tooltipwin.h"
#include "widget/toolbar/s3toolbarimagelist.h"

#include "gdi/s3brushcache.h"
#include "s3globaloptions.h"

#include <core/s3themeconfig.h>

#include <platform/qtwindow.h>

#include <QCursor>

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

s3ToolBarWin::s3ToolBarWin(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons, bool bottomBorder)
    : s3Pane(parent), m_kind(kind), m_textUnder(style == Qt::ToolButtonTextUnderIcon),
      m_textBeside(style == Qt::ToolButtonTextBesideIcon), m_smallIcons(smallIcons),
      m_imageList(smallIcons ? &s3ToolBarImageList::small() : &s3ToolBarImageList::large()),
      m_bottomBorder(bottomBorder)
{
    m_docWindow = s3DocWindowOfWidget(parent);
    liveBars().append(this);
    m_theme.load(m_kind);
    create();
    if (!winId())
        return;
    m_control = new s3Widget<s3GenericControlKind>(this);
    // A border without gradient of its own is the control's frame line.
    const bool borderLine = m_bottomBorder && m_theme.borderHeight() > 0 && m_theme.borderGradient().isEmpty();
    m_control->zWindow::setStyle(m_control->zWindow::style() | CCS_TOP | CCS_NODIVIDER | CCS_NORESIZE | TBSTYLE_TOOLTIPS |
                                 TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | (m_textBeside ? TBSTYLE_LIST : 0) |
                                 (borderLine ? WS_BORDER : 0));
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
    delete m_logo;
    for (const s3ToolBarControl& control : qAsConst(m_controls))
        delete control.m_widget;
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
    s3ToolBarIcon request(imageFile, imageName, m_imageList->size(), m_theme);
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
        if (entry->m_width != 0) {
            TBBUTTONINFOW info{};
            info.cbSize = sizeof(info);
            info.dwMask = TBIF_SIZE;
            info.cx = WORD(entry->m_width);
            send(TB_SETBUTTONINFOW, WPARAM(entry->m_id), reinterpret_cast<LPARAM>(&info));
        }
    for (s3ToolBarButtonWin* entry : added)
        if (entry->m_isButton && !entry->m_enabled)
            applyButtonState(entry, false);
}

bool s3ToolBarWin::updateSize()
{
    if (!m_control)
        return false;
    commitButtons();
    // Buttons as high as the tallest control and a little room.
    if (const int h = controlsHeight() + 4; !m_controls.isEmpty()) {
        const LRESULT size = send(TB_GETBUTTONSIZE);
        if (h > HIWORD(size)) {
            const LRESULT padding = send(TB_GETPADDING);
            send(TB_SETPADDING, 0, MAKELPARAM(LOWORD(padding), WORD(h - HIWORD(size) + HIWORD(padding))));
            send(TB_SETBUTTONSIZE, 0, MAKELPARAM(LOWORD(size), WORD(h)));
        }
    }
    int width = 0;
    int height = 0;
    const int n = buttonCount();
    if (n > 0) {
        const QRect r = itemRect(n - 1);
        width = r.right() + 1 + 4;
        height = r.height() + 2;
    } else if (m_logo) {
        height = m_logo->pixmap().height() + 2;
    }
    if (m_logo)
        width += m_logo->width() + 50;
    if (m_bottomBorder && !m_theme.borderGradient().isEmpty())
        height += m_theme.borderHeight();
    resize(width, height);
    setSizeHint(QSize(width, height));
    relayout(true);
    return true;
}

void s3ToolBarWin::relayout(bool resize)
{
    if (resize && m_control) {
        m_size = size();
        const int border = m_bottomBorder && !m_theme.borderGradient().isEmpty() ? m_theme.borderHeight() : 0;
        m_control->setGeometry(QRect(0, 0, m_size.width(), qMax(0, m_size.height() - border)));
    }
    placeControls();
    placeLogo();
}

void s3ToolBarWin::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    if (IsWindowVisible(reinterpret_cast<HWND>(winId())))
        relayout(true);
}

void s3ToolBarWin::setVisible(bool visible)
{
    if (visible)
        relayout(true);
    s3Pane::setVisible(visible);
}

int s3ToolBarWin::controlsHeight() const
{
    int height = 0;
    for (const s3ToolBarControl& control : m_controls)
        height = qMax(height, control.m_size.height());
    return height;
}

bool s3ToolBarWin::addControl(s3IWidget* widget, const QSize& size, int margin)
{
    if (!m_control || !widget)
        return false;
    const int id = 100 - m_controls.size();
    auto* entry = new s3ToolBarButtonWin(id, false, false, nullptr, s3String());
    entry->m_width = size.width() + 2 * margin;
    entry->m_tbButton.iBitmap = I_IMAGENONE;
    entry->m_tbButton.idCommand = id;
    entry->m_tbButton.iString = -1;
    entry->m_tbButton.dwData = reinterpret_cast<DWORD_PTR>(entry);
    m_buttons.append(entry);
    m_controls.append(s3ToolBarControl{widget, id, size});
    return true;
}

// Each control stands centred over its placeholder; a control whose place
// went is hidden.
void s3ToolBarWin::placeControls()
{
    if (!m_control)
        return;
    for (const s3ToolBarControl& control : qAsConst(m_controls)) {
        const int index = int(send(TB_COMMANDTOINDEX, WPARAM(control.m_id)));
        if (index == -1) {
            control.m_widget->setVisible(false);
            continue;
        }
        const QRect r = itemRect(index);
        const int y = qMax(0, (m_control->height() - control.m_size.height()) / 2);
        const int x = r.left() + qMax(0, (r.width() - control.m_size.width()) / 2);
        control.m_widget->setGeometry(QRect(QPoint(x, y), control.m_size));
        control.m_widget->setVisible(true);
    }
}

// At the right end, never closer than 20 pixels to the last button.
void s3ToolBarWin::placeLogo()
{
    if (!m_control || !m_logo)
        return;
    const int logoWidth = m_logo->pixmap().width();
    const int logoHeight = m_logo->pixmap().height();
    int available = m_control->height() - 1;
    int edge = GetSystemMetrics(SM_CYEDGE);
    if (available < logoHeight + 2 * edge)
        edge = 1;
    if (available < logoHeight)
        edge = 0;
    available -= 2 * edge;
    int x = m_control->width() - logoWidth - 1;
    if (const int n = buttonCount(); n > 0) {
        const QRect r = itemRect(n - 1);
        x = qMax(x, r.left() + r.width() + 20);
    }
    m_logo->setGeometry(QRect(x, edge, logoWidth, qMax(0, available)));
    m_logo->setVisible(true);
}

void s3ToolBarWin::addLogo(s3String& errorText)
{
    errorText.clear();
    if (!m_control || m_logo)
        return;
    s3Pixmap pixmap;
    s3ToolBarLogoPixmap(pixmap, m_textUnder, errorText);
    if (pixmap.isNull())
        return;
    m_logo = new s3ToolBarLogoWin(m_control, pixmap, glob::themeConfig()->logoURL());
    // Its tip is the address, asked of the bar when it shows.
    if (const HWND tip = reinterpret_cast<HWND>(send(TB_GETTOOLTIPS)))
        s3AddToolTip(tip, m_logo, false, s3String(), false, this);
    placeLogo();
}

bool s3ToolBarWin::setBottomBorder()
{
    if (m_bottomBorder)
        return false;
    if (!m_theme.borderGradient().isEmpty()) {
        m_bottomBorder = true;
        resize(width(), height() + m_theme.borderHeight());
        setSizeHint(QSize(sizeHint().width(), height()));
    } else if (m_control && !(m_control->zWindow::style() & WS_BORDER)) {
        m_control->zWindow::setStyle(m_control->zWindow::style() | WS_BORDER);
        SetWindowPos(reinterpret_cast<HWND>(m_control->winId()), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        m_bottomBorder = true;
    }
    return m_bottomBorder;
}

// The theme's gradient behind the transparent control, its border gradient
// along the bottom.
LRESULT s3ToolBarWin::paintBackground(const s3NativeMessage& msg)
{
    HDC dc = s3EraseBackgroundDC(msg);
    if (!dc)
        return 0;
    const s3ColorGradient bar = m_theme.barGradient();
    const s3ColorGradient border = m_theme.borderGradient();
    const bool withBorder = m_bottomBorder && !border.isEmpty();
    if (!bar.isFull() || (withBorder && !border.isFull()))
        s3Pane::paintBackground(msg);
    const QRect r = rect();
    if (withBorder) {
        const int b = m_theme.borderHeight();
        s3DrawColorGradient(dc, r.adjusted(0, 0, 0, -b), bar);
        s3DrawColorGradient(dc, QRect(r.left(), r.bottom() + 1 - b, r.width(), b), border);
    } else {
        s3DrawColorGradient(dc, r, bar);
    }
    return 1;
}

int s3ToolBarWin::commandAt(int index) const
{
    TBBUTTON button{};
    if (index < 0 || !send(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)))
        return -1;
    return button.idCommand;
}

int s3ToolBarWin::commandUnderCursor() const
{
    if (!m_control)
        return -1;
    const QPoint at = m_control->qWidget()->mapFromGlobal(QCursor::pos());
    for (int index = 0; index < buttonCount(); ++index)
        if (itemRect(index).contains(at)) {
            const s3ToolBarButtonWin* entry = findButton(commandAt(index));
            return entry && entry->m_isButton ? entry->m_id : -1;
        }
    return -1;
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
    relayout(false);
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
    if (!hdr || !m_control)
        return 0;
    const HWND tip = reinterpret_cast<HWND>(send(TB_GETTOOLTIPS));
    if (hdr->hwndFrom != reinterpret_cast<HWND>(m_control->winId()) && (!tip || hdr->hwndFrom != tip))
        return 0;
    switch (hdr->code) {
    case TTN_GETDISPINFOW: {
        m_toolTipText.clear();
        // A window's handle and a button's id may be the same number: the
        // flags tell the logo's tool from a button's.
        const bool byWindow = reinterpret_cast<NMTTDISPINFOW*>(hdr)->uFlags & TTF_IDISHWND;
        if (glob::globalOptions()->useToolBarToolTips) {
            if (byWindow && m_logo && UINT_PTR(m_logo->winId()) == hdr->idFrom)
                m_toolTipText = m_logo->url();
            else if (const s3ToolBarButtonWin* entry = byWindow ? nullptr : findButton(int(hdr->idFrom)))
                m_toolTipText = entry->m_toolTip;
        }
        if (m_toolTipText.isEmpty())
            return 0;
        m_toolTipBuffer = m_toolTipText.toStdWString();
        reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = m_toolTipBuffer.data();
        return 1;
    }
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
    const QColor colour = m_theme.textColor(state);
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

// --- The logo ----------------------------------------------------------------------

s3ToolBarLogoWin::s3ToolBarLogoWin(s3IWidget* parent, const s3Pixmap& pixmap, const s3String& url)
    : s3Pane(parent), m_pixmap(pixmap), m_url(url)
{
    setGeometry(QRect(QPoint(0, 0), pixmap.size()));
    create();
    const QColor corner = pixmap.toImage().pixelColor(0, 0);
    if (corner.isValid())
        setBackgroundColor(corner);
    addMessageHandler(this, &s3ToolBarLogoWin::buttonDown, WM_LBUTTONDOWN);
    addMessageHandler(this, &s3ToolBarLogoWin::relayToTip, WM_MOUSEMOVE);
}

s3ToolBarLogoWin::~s3ToolBarLogoWin()
{
    removeMessageHandler(this, &s3ToolBarLogoWin::buttonDown, WM_LBUTTONDOWN);
    removeMessageHandler(this, &s3ToolBarLogoWin::relayToTip, WM_MOUSEMOVE);
}

// The bar's tip learns of the mouse over the logo, as over its buttons.
s3MessageResult s3ToolBarLogoWin::relayToTip(const s3NativeMessage& msg)
{
    const HWND self = reinterpret_cast<HWND>(winId());
    if (const HWND tip = reinterpret_cast<HWND>(SendMessageW(GetParent(self), TB_GETTOOLTIPS, 0, 0))) {
        MSG relayed{self, msg.message, msg.wParam, msg.lParam, 0, {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    return 0;
}

// Opens the address even while the window waits: the browser is not the window's.
s3MessageResult s3ToolBarLogoWin::buttonDown(const s3NativeMessage&)
{
    s3ToolBarLogo::openUrl(m_url);
    return 0;
}

LRESULT s3ToolBarLogoWin::paintBackground(const s3NativeMessage& msg)
{
    HDC dc = s3EraseBackgroundDC(msg);
    if (!dc)
        return 0;
    const bool painted = m_pixmap.hasAlphaChannel() ? s3PaintParentBackground(reinterpret_cast<HWND>(winId()), dc)
                                                     : s3Pane::paintBackground(msg) != 0;
    if (painted && !m_pixmap.isNull())
        m_pixmap.draw(dc, QRect(QPoint(0, (height() - m_pixmap.height()) / 2), m_pixmap.size()), SRCCOPY, HALFTONE);
    return painted ? 1 : 0;
}
