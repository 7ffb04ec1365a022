/*
 * Wraps a native ToolbarWindow32 control in a pane that paints the theme background and lays out
 * what stands on the bar. Buttons, separators and embedded controls are first collected as entries
 * in m_buttons; updateSize() then hands the new ones to the control, measures them and sets the
 * bar's size, so it has to follow the adding calls. Every layout pass shares out the button widths
 * first and then places embedded controls and logo by the resulting item rectangles. The control's
 * items point back to their entries through dwData, which custom drawing uses, while commands,
 * tips and drop-down menus find the entry by command id. A null m_control means that the window
 * could not be made, and the adding and layout methods then do nothing.
 */
#include "widget/toolbar/s3toolbarwin.h"

#include "event/s3inputhandlertoolbar.h"
#include "frame/s3docwindowwin.h"
#include "gdi/s3toolbartheme.h"
#include "menu/s3menuwin.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbaricon.h"
#include "widget/tooltip/s3tooltipwin.h"
#include "widget/toolbar/s3toolbarimagelist.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "widget/s3windowfunctions.h"
#include "s3globaloptions.h"
#include "gdi/s3visualstyles.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <platform/qtwindow.h>

#include <QCursor>

#include <algorithm>

s3ToolBarButtonWin::s3ToolBarButtonWin(int id, bool hasText, bool isButton, QMenu* menu, const s3String& toolTip)
    : m_id(id), m_hasText(hasText), m_isButton(isButton), m_menu(s3CastToMenuWin(dynamic_cast<s3Menu*>(menu))),
      m_toolTip(toolTip)
{
}

s3ToolBarButtonWin::~s3ToolBarButtonWin() = default;

// A bar enters the list in its constructor before its window is made, so a listed bar may have no
// control.
QList<s3ToolBarWin*>& s3ToolBarWin::liveBars()
{
    static QList<s3ToolBarWin*> bars;
    return bars;
}

namespace {

// The option for large icons beats both wishes for small ones: with smallIcons true and
// useToolBarLargeIcons set the result is false.
bool smallIconsWanted(bool smallIcons)
{
    const s3GlobalOptions* options = glob::globalOptions();
    return (smallIcons || options->useToolBarSmallIcons) && !options->useToolBarLargeIcons;
}

// Sent to the control as its indent and taken off the free width in fitButtonWidths(); both must
// use the same number, or the last button would end beyond the bar.
constexpr int kIndent = 2;

} // namespace

s3ToolBarBase::s3ToolBarBase(s3IWidget* parent, unsigned int styles) : s3Widget<s3GenericControlKind>(parent)
{
    // Styles and class name are set before create(), since the window is made with them.
    zWindow::setStyle(zWindow::style() | styles);
    s3EnsureControlClassRoute(s3String("ToolbarWindow32"));
    setClassName(s3String("ToolbarWindow32"));
    zGenericControl::create(parent);
}

// A result of 1 tells Windows that the background is erased, 0 that it is not. A foreign context,
// such as a memory bitmap's, gets the parent's background painted into it, and the base class
// steps in if that fails.
LRESULT s3ToolBarBase::paintBackground(const s3NativeMessage& msg)
{
    HDC dc = s3EraseBackgroundDC(msg);
    if (!dc)
        return 0;
    // The control's own context goes on to the control, which erases through
    // its parent as a transparent bar does; test flag 471 paints it here.
    if (WindowFromDC(dc) == winHWnd() && !glob::testFlag(471))
        return 0;
    if (s3PaintParentBackground(winHWnd(), dc))
        return 1;
    return s3Widget<s3GenericControlKind>::paintBackground(msg);
}

// Some initialisers read other members: m_textUnder needs m_collapsed, and m_imageList needs
// m_smallIcons. Members are initialised in the order of their declaration, so the class must
// declare the ones read first. A collapsed bar drops text under the icons and has a bottom border
// in any case.
s3ToolBarWin::s3ToolBarWin(s3IWidget* parent, int kind, Qt::ToolButtonStyle style, bool smallIcons, bool bottomBorder)
    : s3Pane(parent), m_kind(kind), m_collapsed(glob::globalOptions()->useToolBarCollapsed),
      m_textUnder(style == Qt::ToolButtonTextUnderIcon && !m_collapsed),
      m_textBeside(style == Qt::ToolButtonTextBesideIcon), m_smallIcons(smallIconsWanted(smallIcons)),
      m_hotIcons(glob::globalOptions()->useToolBarHotIcons),
      m_imageList(m_smallIcons ? &s3ToolBarImageList::small() : &s3ToolBarImageList::large()),
      m_bottomBorder(bottomBorder || m_collapsed)
{
    // Buttons with text under the icon get no BTNS_AUTOSIZE, so they take the common width set by
    // TB_SETBUTTONWIDTH instead of fitting their own text.
    m_autoSize = !m_textUnder;
    m_docWindow = s3DocWindowOfWidget(parent);
    liveBars().append(this);
    // Has to come before the border test below, which reads the theme's border height and
    // gradient, and before the padding is chosen from m_largePadding.
    reloadTheme();
    create();
    if (!winId())
        return;
    // A border without gradient of its own is the control's frame line.
    const bool borderLine = m_bottomBorder && m_theme.borderHeight() > 0 && m_theme.borderGradient().isEmpty();
    m_control = new s3ToolBarBase(this, CCS_TOP | CCS_NODIVIDER | CCS_NORESIZE | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT |
                                            TBSTYLE_TRANSPARENT | (m_textBeside || m_collapsed ? TBSTYLE_LIST : 0) |
                                            (borderLine ? WS_BORDER : 0));
    if (!m_control->winId()) {
        // A control without a window is dropped at once, so that the other methods need to test
        // the pointer alone and not the window as well.
        delete m_control;
        m_control = nullptr;
        return;
    }
    // A toolbar control sends its commands and notifications to its parent window, so they are
    // handled on the bar and not on the control.
    addMessageHandler(this, &s3ToolBarWin::notifyHandler, WM_NOTIFY);
    addMessageHandler(this, &s3ToolBarWin::commandHandler, WM_COMMAND);
    new s3InputHandlerToolBar(m_control, &childInfoRef());
    send(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    // The control must know the size of TBBUTTON before it is given any button; commitButtons()
    // relies on this.
    send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    send(TB_SETINDENT, kIndent);
    const QPoint padding = m_textUnder ? QPoint(10, 10) : m_textBeside ? QPoint(8, 8)
                                                      : m_smallIcons   ? QPoint(10, 10)
                                                                       : m_largePadding;
    setPadding(padding.x(), padding.y());
    // Width of the arrow part of a drop-down button. It is kept out of m_width and counted
    // separately in fitButtonWidths(), and customDrawButton() leaves it free when placing image
    // and text.
    m_dropDownArrowWidth = GetSystemMetrics(SM_CXVSCROLL);
    m_customDraw = !glob::testFlag(247);
    m_imageList->attachToControl(reinterpret_cast<HWND>(m_control->winId()), m_hotIcons);
    m_control->show();
}

void s3ToolBarWin::reloadTheme()
{
    if (m_kind == 1)
        m_largePadding = QPoint(s3ThemeNumber(6), s3ThemeNumber(7));
    m_theme.load(m_kind);
    update();
    // The control is a window of its own, so updating the bar alone does not make it redraw its
    // buttons in the new colours.
    if (m_control)
        InvalidateRect(reinterpret_cast<HWND>(m_control->winId()), nullptr, TRUE);
}

// m_padding keeps a copy of what the control was told, because customDrawButton() places images
// and texts by the same numbers.
void s3ToolBarWin::setPadding(int x, int y)
{
    send(TB_SETPADDING, 0, MAKELPARAM(WORD(x), WORD(y)));
    m_padding = QPoint(x, y);
}

s3ToolBarWin::~s3ToolBarWin()
{
    // The logo is a child of the control and goes before it, and the widgets given to addControl()
    // are deleted here too. The entries go last, since the control's items hold pointers to them
    // for as long as it exists.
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

s3InputHandlerBase* s3ToolBarWin::inputHandler() const
{
    // The pane must have no input handler of its own, as the answer given here is the control's.
    ASSERT(1111, s3Pane::inputHandler() == nullptr, s3String("s3ToolBarWin::inputHandler"));
    return m_control ? m_control->inputHandler() : nullptr;
}

LRESULT s3ToolBarWin::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // Without a control the answer is 0, which suits a count but is also a valid index. Callers
    // that ask for an index by TB_COMMANDTOINDEX therefore test m_control first.
    return m_control ? SendMessageW(reinterpret_cast<HWND>(m_control->winId()), message, wParam, lParam) : 0;
}

int s3ToolBarWin::imageIndex(const s3String& imageFile, const s3String& imageName, s3String& errorText)
{
    // The image list is shared by the bars of the same icon size, so an image is built only when
    // no equal request is found. In that case errorText is left untouched, which is why
    // addButton() clears it beforehand.
    s3ToolBarIcon request(imageFile, imageName, m_imageList->size(), m_theme);
    int index = m_imageList->find(request);
    if (index == -1) {
        errorText = request.build(false);
        index = m_imageList->add(request);
    }
    return index;
}

// Only records the button; the control receives it in commitButtons(). The text is the exception
// and goes into the control's string pool at once, because the entry needs its index. Without a
// control or an action nothing is added and errorText stays empty.
void s3ToolBarWin::addButton(s3Action* action, const s3String& text, const s3String& toolTip, const s3String& imageFile,
                             const s3String& imageName, QMenu* menu, s3String& errorText)
{
    errorText.clear();
    if (!m_control || !action)
        return;
    int string = -1;
    if ((m_textUnder || m_textBeside) && !text.isEmpty()) {
        std::wstring list = text.toStdWString();
        // TB_ADDSTRINGW expects a list of strings closed by an additional null. c_str() supplies
        // one terminator, this character the other.
        list.push_back(L'\0');
        string = int(send(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(list.c_str())));
    }
    // A string index of -1, for an unwanted, empty or refused text, makes this a button without
    // text, which keeps its own width in fitButtonWidths().
    auto* entry = new s3ToolBarButtonWin(action->id(), string != -1, true, menu, toolTip);
    if (string != -1)
        entry->m_text = text;
    entry->m_image = imageIndex(imageFile, imageName, errorText);
    // Custom drawing paints the image over a nearly invisible placeholder
    // that keeps its room in the control.
    int drawn = entry->m_image;
    // iBitmap then differs from m_image, and customDraw() takes that difference as the sign to ask
    // for the paint stage after the item. If there is no placeholder, both stay equal and the
    // control draws the image itself.
    if (m_customDraw) {
        s3String ignored;
        const int placeholder = imageIndex(s3String(), s3String("toolbar:transparent"), ignored);
        if (placeholder != -1)
            drawn = placeholder;
    }
    entry->m_tbButton.iBitmap = drawn == -1 ? I_IMAGENONE : drawn;
    entry->m_tbButton.idCommand = entry->m_id;
    entry->m_tbButton.fsState = TBSTATE_ENABLED;
    entry->m_tbButton.fsStyle = BYTE((entry->m_menu ? BTNS_DROPDOWN : 0) | (m_autoSize ? BTNS_AUTOSIZE : 0));
    entry->m_tbButton.iString = string;
    entry->m_tbButton.dwData = reinterpret_cast<DWORD_PTR>(entry);
    // The bar owns the entry from here on; it is deleted in removeButton() or in the destructor.
    m_buttons.append(entry);
    if (entry->m_menu)
        m_hasDropDown = true;
    // The item's state as it is now.
    entry->m_enabled = action->isEnabled();
}

void s3ToolBarWin::appendSeparator()
{
    if (!m_control)
        return;
    auto* entry = new s3ToolBarButtonWin(0, false, false, nullptr, s3String());
    // For a separator the control reads iBitmap as the width in pixels, not as an image index. The
    // command id stays 0, which fitButtonWidths() uses to skip separators.
    entry->m_tbButton.iBitmap = 10;
    entry->m_tbButton.fsState = TBSTATE_ENABLED;
    entry->m_tbButton.fsStyle = BTNS_SEP;
    entry->m_tbButton.dwData = reinterpret_cast<DWORD_PTR>(entry);
    m_buttons.append(entry);
}

bool s3ToolBarWin::appendSectionSeparator()
{
    if (!m_collapsed)
        return false;
    // Up to here a collapsed bar without text beside its icons adds its buttons as icons only;
    // switching m_textBeside on makes addButton() store the texts of those that follow. The
    // control can show them, as the constructor gave it TBSTYLE_LIST.
    appendSeparator();
    m_textBeside = true;
    return true;
}

// m_added marks what the control already has, so a repeated call passes on only the newer entries.
// They keep the order of m_buttons.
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
    // Only placeholders from addControl() normally bring a width at this point; buttons get theirs
    // when updateSize() measures them. The width can be set only once the item exists, hence the
    // separate pass.
    for (s3ToolBarButtonWin* entry : added)
        if (entry->m_width != 0) {
            TBBUTTONINFOW info{};
            info.cbSize = sizeof(info);
            info.dwMask = TBIF_SIZE;
            info.cx = WORD(entry->m_width);
            send(TB_SETBUTTONINFOW, WPARAM(entry->m_id), reinterpret_cast<LPARAM>(&info));
        }
    // Buttons are handed over as enabled, so the ones whose item is grey are switched off
    // afterwards.
    for (s3ToolBarButtonWin* entry : added)
        if (entry->m_isButton && !entry->m_enabled)
            applyButtonState(entry, false);
}

bool s3ToolBarWin::updateSize()
{
    if (!m_control)
        return false;
    // A themed drop-down button needs less room above and below.
    if (m_hasDropDown && m_dropDownShift == 0 && s3IsThemeActive()) {
        // The non-zero shift keeps a second call from taking the 8 pixels off again. A vertical
        // padding of 10 becomes 2, and customDrawButton() adds half the shift back where it places
        // images above texts.
        m_dropDownShift = 8;
        setPadding(m_padding.x(), qMax(m_padding.y() - 8, 0));
    }
    commitButtons();
    // Buttons as high as the tallest control and a little room.
    if (const int h = controlsHeight() + 4; !m_controls.isEmpty()) {
        const LRESULT size = send(TB_GETBUTTONSIZE);
        // With buttons 24 high, a vertical padding of 7 and a tallest control of 26, h is 30: the
        // padding becomes 30 - 24 + 7 = 13 and the button height 30.
        if (h > HIWORD(size)) {
            const LRESULT padding = send(TB_GETPADDING);
            setPadding(LOWORD(padding), h - HIWORD(size) + HIWORD(padding));
            send(TB_SETBUTTONSIZE, 0, MAKELPARAM(LOWORD(size), WORD(h)));
        }
    }
    if (m_collapsed)
        m_textBeside = true;
    // Depends on m_textBeside as set just above: for a bar with neither kind of text the minimum
    // is 0.
    m_minButtonWidth = minimumButtonWidth();
    int width = 0;
    int height = 0;
    const int n = buttonCount();
    if (n > 0) {
        // The last item's right edge gives the length of the row. If it ends at pixel 239, the
        // width is 239 + 1 + 4 = 244, unless maxBarWidth() is smaller.
        const QRect r = itemRect(n - 1);
        width = qMin(r.right() + 1 + 4, maxBarWidth());
        height = r.height() + 2;
        // The widths as laid out now are what the width sharing starts from.
        for (s3ToolBarButtonWin* entry : qAsConst(m_buttons)) {
            entry->m_width = buttonRect(entry->m_id).width();
            if (entry->m_menu)
                entry->m_width = qMax(0, entry->m_width - m_dropDownArrowWidth);
        }
    } else if (m_logo) {
        // A bar with nothing but a logo takes its height from the picture, since there is no item
        // to measure.
        height = m_logo->pixmap().height() + 2;
    }
    if (m_logo)
        width += m_logo->width() + 50;
    // A gradient border is painted by the bar below the control and needs rows of its own; a
    // WS_BORDER line belongs to the control's frame and adds nothing here.
    if (m_bottomBorder && !m_theme.borderGradient().isEmpty())
        height += m_theme.borderHeight();
    resize(width, height);
    setSizeHint(QSize(width, height));
    // Called explicitly because sizeChanged() lays out only a visible bar, and the size is usually
    // set before the bar is shown.
    relayout(true);
    return true;
}

void s3ToolBarWin::relayout(bool resize)
{
    // With resize false the control keeps its geometry and only the contents are arranged anew, as
    // after removeButton().
    if (resize && m_control) {
        m_size = size();
        const int border = m_bottomBorder && !m_theme.borderGradient().isEmpty() ? m_theme.borderHeight() : 0;
        m_control->setGeometry(QRect(0, 0, m_size.width(), qMax(0, m_size.height() - border)));
    }
    // Widths come first: the two calls after it read item rectangles, which this one changes.
    fitButtonWidths();
    placeControls();
    placeLogo();
}

// Short texts keep their own width; the rest share what is left equally and
// are elided to it.
void s3ToolBarWin::fitButtonWidths()
{
    // m_size is set by relayout(true) alone, so before the first such call there is no width to
    // share.
    if (!m_control || !m_size.isValid())
        return;
    int avail = m_size.width();
    int n = m_buttons.size();
    bool hasDropDown = false;
    for (s3ToolBarButtonWin* entry : qAsConst(m_buttons))
        entry->m_fits = false;
    if (m_logo)
        avail -= m_logo->width() + 20;
    for (const s3ToolBarButtonWin* entry : qAsConst(m_buttons)) {
        // Icons, separators and embedded controls keep their width in full, so they leave both the
        // free width and the number of sharers.
        if (!entry->m_hasText) {
            avail -= entry->m_width;
            --n;
        }
        if (entry->m_menu) {
            avail -= m_dropDownArrowWidth;
            hasDropDown = true;
        }
    }
    // The row starts after the control's indent, and a text button is never
    // narrower than the smallest button width, so that the last button ends
    // on the bar.
    avail = qMax(0, avail - 4 - kIndent);
    const auto taken = [this](const s3ToolBarButtonWin* entry) { return qMax(entry->m_width, m_minButtonWidth); };
    // With 300 pixels free and texts of 40, 90 and 200, the first share is 100: 40 and 90 fit and
    // leave 170 for one button. The second share is 170, which 200 exceeds, so nothing changes and
    // the limit is 170. A further pass needs a button that has just fitted, so n falls each time
    // and the loop ends.
    for (bool changed = true; changed && n > 0 && avail > 0;) {
        changed = false;
        const int share = avail / n;
        for (s3ToolBarButtonWin* entry : qAsConst(m_buttons))
            if (entry->m_hasText && !entry->m_fits && taken(entry) <= share) {
                entry->m_fits = true;
                avail = qMax(0, avail - taken(entry));
                --n;
                changed = true;
            }
    }
    // When every text fits, n is 0 and the bar's whole width is the limit. The lower bound of 1
    // covers a bar with no room left.
    const int maxWidth = qMax(1, n > 0 ? avail / n : m_size.width());
    for (const s3ToolBarButtonWin* entry : qAsConst(m_buttons))
        if (entry->m_id != 0 && entry->m_hasText) {
            TBBUTTONINFOW info{};
            info.cbSize = sizeof(info);
            info.dwMask = TBIF_STYLE;
            // TBIF_STYLE replaces the whole style, so the drop-down flag has to be given again. A
            // button wider than the limit loses BTNS_AUTOSIZE, as it would otherwise keep the
            // width of its text and ignore the limit.
            info.fsStyle = BYTE((entry->m_menu ? BTNS_DROPDOWN : 0) |
                                (m_autoSize && entry->m_width <= maxWidth ? BTNS_AUTOSIZE : 0));
            send(TB_SETBUTTONINFOW, WPARAM(entry->m_id), reinterpret_cast<LPARAM>(&info));
        }
    send(TB_SETBUTTONWIDTH, 0, MAKELPARAM(WORD(m_minButtonWidth), WORD(qMin(maxWidth, 0xffff))));
    if (!hasDropDown || !s3IsThemeActive())
        return;
    // Under themed drawing the first button still too wide is squeezed a little.
    for (int i = 0; i < buttonCount(); ++i) {
        QRect r = itemRect(i);
        const s3ToolBarButtonWin* entry = findButton(commandAt(i));
        if (r.width() <= maxWidth || !entry || entry->m_menu)
            continue;
        // With a button of 130, a limit of 120 and a minimum of 50, over starts at 10, so the
        // control is asked for 110, then 109 and so on, ten times at most, until the button
        // measures 120 or less. The setting holds for the whole control, so one button is enough
        // and the loop is left after it.
        int over = r.width() - qMax(m_minButtonWidth, maxWidth);
        for (int attempt = 0; over > 0 && attempt < 10 && r.width() > maxWidth; ++attempt, ++over) {
            send(TB_SETBUTTONWIDTH, 0, MAKELPARAM(WORD(qMax(0, m_minButtonWidth - over)), WORD(qMax(0, maxWidth - over))));
            r = itemRect(i);
        }
        break;
    }
}

// The bar's font is its control's, given by the input handler.
const s3RefFont* s3ToolBarWin::barFont() const
{
    const s3RefFont* font = m_control ? m_control->refFont(false) : nullptr;
    // An unusable font is reported as null, and both callers then fall back to figures that need
    // no font.
    return s3IsValidRefFont(font) ? font : nullptr;
}

int s3ToolBarWin::maxBarWidth() const
{
    // The limit is a number of characters in the bar's font, larger for a collapsed bar. Without a
    // font it is the screen's work area less the window frame.
    if (const s3RefFont* font = barFont())
        return font->charsToPixels(m_collapsed ? 164 : 132);
    const QMargins frame = s3DocWindow::frameMarginsForFlags(m_docWindow ? m_docWindow->windowFlags() : Qt::WindowFlags());
    return s3GetWorkArea().width() - frame.left() - frame.right();
}

int s3ToolBarWin::minimumButtonWidth() const
{
    const s3RefFont* font = barFont();
    // Room for one letter and the ellipsis, so that an elided text still shows something. Without
    // a font and with large icons this gives 35 + 35 = 70 for text beside and max(55, 45) = 55 for
    // text under.
    const int m = font ? font->size(s3String("M...")).width() : 35;
    if (m_textBeside)
        return m + (m_smallIcons ? 26 : 35);
    if (m_textUnder)
        return qMax(m_smallIcons ? 45 : 55, m + 10);
    return 0;
}

void s3ToolBarWin::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    // A hidden bar is skipped here, since setVisible() lays it out.
    if (IsWindowVisible(reinterpret_cast<HWND>(winId())))
        relayout(true);
}

void s3ToolBarWin::setVisible(bool visible)
{
    // Done before the window is shown, so that the bar appears with its contents already in place.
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
    // Ids count down: 100, 99, 98 and so on. They must not meet the id of a menu item on the same
    // bar, because findButton() returns the first match.
    const int id = 100 - m_controls.size();
    // The entry is a mere placeholder that holds the space in the row; being no button, it is
    // ignored by commandUnderCursor(). On success the bar takes over the widget and deletes it in
    // the destructor; on false it stays with the caller.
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
        // Height is centred in the whole control, width in the placeholder. A widget of 80x22 over
        // an item at 100 with width 90, in a control 30 high, lands at x 105 and y 4.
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
    // The margin above and below shrinks before the picture is cut. For a logo 24 high and an edge
    // of 2, a control of 29 leaves 28 and keeps 2, one of 27 leaves 26 and gets 1, and one of 24
    // leaves 23 and gets 0.
    if (available < logoHeight + 2 * edge)
        edge = 1;
    if (available < logoHeight)
        edge = 0;
    available -= 2 * edge;
    int x = m_control->width() - logoWidth - 1;
    if (const int n = buttonCount(); n > 0) {
        const QRect r = itemRect(n - 1);
        // On a narrow bar the distance to the last button wins, so the logo may run out over the
        // right end.
        x = qMax(x, r.left() + r.width() + 20);
    }
    m_logo->setGeometry(QRect(x, edge, logoWidth, qMax(0, available)));
    m_logo->setVisible(true);
}

void s3ToolBarWin::addLogo(s3String& errorText)
{
    errorText.clear();
    // A bar has one logo at most; a second call changes nothing and reports no error.
    if (!m_control || m_logo)
        return;
    s3Pixmap pixmap;
    s3ToolBarLogoPixmap(pixmap, m_textUnder, errorText);
    if (pixmap.isNull())
        return;
    // The control is the parent, not the bar: placeLogo() works in the control's coordinates, and
    // relayToTip() reaches the tip window through the logo's parent.
    m_logo = new s3ToolBarLogoWin(m_control, pixmap, glob::themeConfig()->logoURL());
    // Its tip is the address, asked of the bar when it shows.
    if (const HWND tip = reinterpret_cast<HWND>(send(TB_GETTOOLTIPS)))
        s3AddToolTip(tip, m_logo, false, s3String(), false, this);
    placeLogo();
}

bool s3ToolBarWin::setBottomBorder()
{
    // True means that this call added the border; a bar that already has one gives false.
    if (m_bottomBorder)
        return false;
    if (!m_theme.borderGradient().isEmpty()) {
        m_bottomBorder = true;
        // The bar grows by the border's height, so the control above it keeps its own.
        resize(width(), height() + m_theme.borderHeight());
        setSizeHint(QSize(sizeHint().width(), height()));
    } else if (m_control && !(m_control->zWindow::style() & WS_BORDER)) {
        m_control->zWindow::setStyle(m_control->zWindow::style() | WS_BORDER);
        // Windows applies a changed frame style only after SWP_FRAMECHANGED; position, size and
        // order stay as they are.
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
    // A gradient that is not full gets the pane's own background beneath it first.
    if (!bar.isFull() || (withBorder && !border.isFull()))
        s3Pane::paintBackground(msg);
    const QRect r = rect();
    if (withBorder) {
        const int b = m_theme.borderHeight();
        // For a bar 40 high with a border of 3, the bar gradient covers rows 0 to 36 and the
        // border gradient rows 37 to 39.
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
    // -1 stands for no such item, while a separator gives its id 0.
    if (index < 0 || !send(TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)))
        return -1;
    return button.idCommand;
}

int s3ToolBarWin::commandUnderCursor() const
{
    if (!m_control)
        return -1;
    POINT cursor{};
    if (!GetCursorPos(&cursor) || !ScreenToClient(reinterpret_cast<HWND>(m_control->winId()), &cursor))
        return -1;
    const QPoint at(cursor.x, cursor.y);
    for (int index = 0; index < buttonCount(); ++index)
        if (itemRect(index).contains(at)) {
            const s3ToolBarButtonWin* entry = findButton(commandAt(index));
            // Separators and the placeholders of embedded controls give -1, like a place beside
            // all items.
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
    // RECT excludes its right and bottom edge, QRect's corner points belong to it, hence the -1:
    // edges 20 and 44 become pixels 20 to 43, width 24. A failed request gives an empty rectangle.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Same conversion as itemRect(), but looked up by command id instead of position.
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
        // The state stays in the entry, so a call before commitButtons() is not lost: the button
        // is switched off once it has been added.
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
    // The item has to leave the control before the entry is deleted, as its dwData points there. A
    // button the control does not have yet is not removed.
    if (index == -1 || !send(TB_DELETEBUTTON, WPARAM(index)))
        return;
    s3ToolBarButtonWin* entry = findButton(id);
    m_buttons.removeOne(entry);
    delete entry;
    // The bar keeps its size; the freed width goes to the remaining texts, and embedded controls
    // and logo move along.
    relayout(false);
}

s3MessageResult s3ToolBarWin::commandHandler(const s3NativeMessage& msg)
{
    // lParam names the sending control, so commands from other children of the bar are passed
    // over.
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
    // Besides the control, its tip window reports here too, asking for the text to show.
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
        // The tip window reads the text after this handler has returned, so the buffer has to be a
        // member and not a local string.
        m_toolTipBuffer = m_toolTipText.toStdWString();
        reinterpret_cast<NMTTDISPINFOW*>(hdr)->lpszText = m_toolTipBuffer.data();
        return 1;
    }
    // The call returns after the menu has closed, so the button is released again before the
    // control goes on.
    case TBN_DROPDOWN: showDropDownMenu(reinterpret_cast<NMTOOLBARW*>(hdr)->iItem); return TBDDRET_DEFAULT;
    case NM_CUSTOMDRAW: return m_customDraw ? customDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(hdr)) : 0;
    default: return 0;
    }
}

namespace {

// The drawing state of an item: 1 disabled, 2 active (hot or checked, unless
// pressed), else 0 normal.
int drawState(UINT itemState)
{
    if (itemState & CDIS_DISABLED)
        return 1;
    if ((itemState & (CDIS_HOT | CDIS_CHECKED)) && !(itemState & CDIS_SELECTED))
        return 2;
    return 0;
}

} // namespace

// The control draws frames and texts in the theme's colours; the bar paints
// the images itself, and the whole of a disabled button.
LRESULT s3ToolBarWin::customDraw(NMTBCUSTOMDRAW* cd)
{
    switch (cd->nmcd.dwDrawStage) {
    // Without this answer the control would not report the single items, and neither colours nor
    // images would be handled.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPOSTPAINT: customDrawButton(cd, drawState(cd->nmcd.uItemState), true); return 0;
    case CDDS_ITEMPREPAINT: break;
    default: return 0;
    }
    LRESULT result = CDRF_DODEFAULT;
    // lItemlParam carries the item's dwData, that is, the entry. ownsButton() confirms that it is
    // in the list before its fields are read.
    const auto* entry = reinterpret_cast<const s3ToolBarButtonWin*>(cd->nmcd.lItemlParam);
    if (entry && ownsButton(entry) && entry->m_image != entry->m_tbButton.iBitmap)
        result |= CDRF_NOTIFYPOSTPAINT;
    const int state = drawState(cd->nmcd.uItemState);
    // If the bar draws the disabled button in full, the control's own drawing is skipped.
    // Otherwise, for a button without text or a theme without that colour, result still asks for
    // the later stage where the image is painted.
    if (state == 1)
        return customDrawButton(cd, 1, false) ? CDRF_SKIPDEFAULT : result;
    const QColor colour = m_theme.textColor(state);
    if (colour.isValid()) {
        // The control takes clrText into account only together with the TBCDRF_USECDCOLORS flag.
        cd->clrText = COLORREFFromQColor(colour);
        result |= TBCDRF_USECDCOLORS;
    }
    return result;
}

bool s3ToolBarWin::ownsButton(const s3ToolBarButtonWin* entry) const
{
    // Compares pointers alone and never reads through entry, so it can be asked about one that no
    // longer exists.
    return std::find(m_buttons.cbegin(), m_buttons.cend(), entry) != m_buttons.cend();
}

bool s3ToolBarWin::customDrawButton(NMTBCUSTOMDRAW* cd, int state, bool postPaint)
{
    const auto* entry = reinterpret_cast<const s3ToolBarButtonWin*>(cd->nmcd.lItemlParam);
    if (!entry || !ownsButton(entry))
        return false;
    QColor colour;
    // Before the item is painted this draws image and text together and needs a colour for the
    // text; afterwards it adds the image alone. The result tells customDraw() whether anything was
    // drawn.
    if (!postPaint) {
        if (entry->m_hasText)
            colour = m_theme.textColor(state);
        // Without a colour of its own the control draws the item.
        if (!colour.isValid())
            return false;
    }
    const RECT& rc = cd->nmcd.rc;
    QRect r(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
    if (entry->m_menu)
        r.setWidth(r.width() - m_dropDownArrowWidth);
    if (glob::testFlag(246))
        s3TestausProxy::instance()->write(s3String("s3ToolBarWin::customDrawButton") +
                                          s3String("() buttonRect = %1,%2,%3,%4")
                                              .arg(r.left())
                                              .arg(r.top())
                                              .arg(r.right() + 1)
                                              .arg(r.bottom() + 1));
    const s3Pixmap pixmap = m_imageList->pixmap(entry->m_image, state);
    const QSize image = m_imageList->size();
    QPoint pos = r.topLeft();
    QRect t = r;
    if (m_textBeside && entry->m_hasText) {
        // For a button of 100x30 at the origin, padding 8, an image of 16x16 and a gap of 4, the
        // image stands at 4,7 and the text runs from 24 to 95. Without an image the text starts at
        // 4.
        pos.rx() += m_padding.x() / 2;
        pos.ry() += (r.height() - image.height()) / 2;
        t.setLeft(pixmap.isNull() ? pos.x() : pos.x() + image.width() + cd->iListGap);
        t.setRight(t.right() - (m_padding.x() + 1) / 2);
    } else {
        // Half the shift makes up for the padding taken off in updateSize(): 10 / 2 = 5 before, 2
        // / 2 + 8 / 2 = 5 after. Drop-down buttons painted after the control go without it.
        if (m_textUnder)
            pos.ry() += m_padding.y() / 2 + (postPaint && entry->m_menu ? 0 : m_dropDownShift / 2);
        else
            pos.ry() += (r.height() - image.height()) / 2;
        pos.rx() += (r.width() - image.width()) / 2;
        // The text starts one pixel below the image.
        t.setTop(pos.y() + image.height() + 1);
        t.setLeft(t.left() + m_padding.x() / 2);
        t.setRight(t.right() - (m_padding.x() + 1) / 2);
    }
    if (!pixmap.isNull())
        pixmap.draw(cd->nmcd.hdc, QRect(pos, pixmap.size()), SRCCOPY, COLORONCOLOR);
    if (!postPaint)
        drawButtonText(cd->nmcd.hdc, t, entry->m_text, colour);
    return true;
}

void s3ToolBarWin::drawButtonText(HDC dc, const QRect& rect, const s3String& text, const QColor& colour)
{
    if (text.isEmpty())
        return;
    // The control's font keeps this text like the ones the control draws itself; without one the
    // context's font is left in place.
    const HGDIOBJ font = m_control ? reinterpret_cast<HGDIOBJ>(send(WM_GETFONT)) : nullptr;
    const HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, COLORREFFromQColor(colour));
    RECT r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    const std::wstring w = text.toStdWString();
    // Text beside the icon is held to one line and centred in height. Text under it is centred in
    // width and may contain line breaks.
    DrawTextW(dc, w.c_str(), int(w.size()), &r,
              (m_textBeside ? DT_VCENTER | DT_SINGLELINE : DT_CENTER) | DT_END_ELLIPSIS);
    // The context belongs to the control, which goes on drawing with it, so colour, mode and font
    // are put back.
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont)
        SelectObject(dc, oldFont);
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
    // The menu opens below the button's left corner, an edge's width lower, in screen coordinates
    // as TrackPopupMenu() expects.
    POINT at{r.left(), r.bottom() + 1 + GetSystemMetrics(SM_CYEDGE)};
    ClientToScreen(reinterpret_cast<HWND>(m_control->winId()), &at);
    const HWND owner = m_docWindow ? reinterpret_cast<HWND>(m_docWindow->winId()) : reinterpret_cast<HWND>(winId());
    // The button looks pressed for as long as the menu is open, because TrackPopupMenu() returns
    // only when it closes. The chosen command goes to the owner, the document window if there is
    // one, and not through commandHandler().
    pressButton(id, true);
    TrackPopupMenu(s3CastToMenuWin(entry->m_menu)->handle(), TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    pressButton(id, false);
}

// --- The logo ----------------------------------------------------------------------

s3ToolBarLogoWin::s3ToolBarLogoWin(s3IWidget* parent, const s3Pixmap& pixmap, const s3String& url)
    : s3Pane(parent), m_pixmap(pixmap), m_url(url)
{
    setGeometry(QRect(QPoint(0, 0), pixmap.size()));
    create();
    // The picture's top left pixel gives the background colour, so that an opaque logo blends into
    // a pane higher than itself.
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
    // The logo is a separate window, so the toolbar's tip does not see the mouse over it unless
    // the message is passed on.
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
    // A transparent picture needs the parent's background beneath it; an opaque one stands on the
    // pane's own colour. If neither can be painted, the picture is left out and 0 reports the
    // background as not erased.
    const bool painted = m_pixmap.hasAlphaChannel() ? s3PaintParentBackground(reinterpret_cast<HWND>(winId()), dc)
                                                    : s3Pane::paintBackground(msg) != 0;
    // In a pane of 28 a logo 24 high starts at row 2; in a pane of 20 it starts at -2 and loses
    // two rows at the top and two at the bottom.
    if (painted && !m_pixmap.isNull())
        m_pixmap.draw(dc, QRect(QPoint(0, (height() - m_pixmap.height()) / 2), m_pixmap.size()), SRCCOPY, HALFTONE);
    return painted ? 1 : 0;
}
