/*
 * Runs a Windows drop-down list control behind the combo box interface and lays a second window
 * over its field: a line edit when the box is editable, otherwise a text field shown while the box
 * is read-only. An item's data in the control may hold a heap string that this class owns. Opening
 * the list records the current index and resets the flags, changes while it is open are only
 * noted, and closing reports the choice or restores the index. Changing the items marks the list
 * for measuring at the next opening.
 */
#include "widget/combo/s3comboboxwin.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3inputhandleredittext.h"
#include "zapp/system.h"
#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/s3servicefunctions.h"
#include "event/s3shortcut.h"
#include "widget/s3windowfunctions.h"
#include "widget/combo/s3combotext.h"
#include "widget/combo/s3inputhandlercombobox.h"
#include "widget/edit/s3editfieldspec.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/s3widetext.h"

#include <core/s3assert.h>
#include <core/s3color.h>
#include <core/s3dbobjectdescriptor.h>
#include <core/s3imageloaderset.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QFontMetrics>

#include <vector>

s3ComboBoxWin::s3ComboBoxWin(s3IWidget* parent, const QRect& geometry, int maxVisibleItems, bool editable, bool hasIcons,
                             s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange)
    : s3ComboBox(parent, hasIcons)
{
    setFocusPolicy(Qt::StrongFocus);
    // The control is a drop-down list even for an editable box, because typing happens in the line
    // edit over it. The bits must be set before create().
    DWORD bits = WS_VSCROLL | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST;
    if (hasIcons)
        bits |= CBS_OWNERDRAWFIXED;
    zWindow::setStyle(zWindow::style() | bits);
    if (!font)
        font = s3RefFontDescriptor::find(s3String("font_dlg"));
    if (maxVisibleItems < 1)
        maxVisibleItems = QComboBox::maxVisibleItems();
    s3AsIWidget(this)->setGeometry(geometry);
    create();
    if (winHWnd())
        send(CB_SETMINVISIBLE, WPARAM(maxVisibleItems));
    if (hasIcons) {
        if (const s3RefFont* f = font ? font->refFont() : nullptr) {
            const int h = f->linesToPixels(1);
            send(CB_SETITEMHEIGHT, WPARAM(-1), h + 2);
            send(CB_SETITEMHEIGHT, 0, std::max(h, 16));
        }
        registerDrawItem(this, &s3ComboBoxWin::drawItem);
    }
    m_overlayLeft = GetSystemMetrics(SM_CXEDGE) + 1;
    m_overlayTop = GetSystemMetrics(SM_CYEDGE) + 1;
    m_overlayRight = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 1;
    m_overlayBottom = GetSystemMetrics(SM_CYEDGE) + 1;
    if (editable) {
        createEditOverlay(font, readOnly, readOnlyChange);
        resizeOverlayWindow();
    } else {
        createTextOverlay(font, readOnly, readOnlyChange);
    }
    setupNotify(this, &s3ComboBoxWin::dropDownHandler, CBN_DROPDOWN);
    setupNotify(this, &s3ComboBoxWin::closeUpHandler, CBN_CLOSEUP);
    setupNotify(this, &s3ComboBoxWin::selEndCancelHandler, CBN_SELENDCANCEL);
    setupNotify(this, &s3ComboBoxWin::selectHandler, CBN_SELCHANGE);
    addMessageHandler(this, &s3ComboBoxWin::mouseDownHandler, WM_LBUTTONDOWN);
    addMessageHandler(this, &s3ComboBoxWin::mouseDownHandler, WM_LBUTTONDBLCLK);
    addMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_KEYDOWN);
    addMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_SYSKEYDOWN);
    readOnlyChanged();
}

void s3ComboBoxWin::createEditOverlay(s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange)
{
    auto* edit = new s3LineEditWin(this, QRect(), s3EditFieldSpec(), font);
    m_winOverlay = edit;
    new s3InputHandlerComboBox(this, nullptr, font, readOnly, readOnlyChange, &m_childInfo);
    edit->zWindow::setStyle(edit->zWindow::style() & ~WS_BORDER);
    edit->applyStyle();
    edit->frameChanged();
    // With the line edit focused the keys arrive there, so the handler listens on both windows;
    // the destructor removes both.
    edit->addMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_KEYDOWN);
    edit->addMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_SYSKEYDOWN);
    static_cast<s3IWidget*>(edit)->show();
    // A click on the box reaches the line edit; the line edit reports the focus.
    setFocusPolicy(Qt::ClickFocus);
    if (s3InputHandlerBase* handler = inputHandler())
        handler->setRedirFocus(false);
}

void s3ComboBoxWin::createTextOverlay(s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange)
{
    auto* field = new s3ComboText(this, font);
    m_winOverlay = field;
    new s3InputHandlerComboBox(this, field, font, readOnly, readOnlyChange, &m_childInfo);
    static_cast<s3IWidget*>(field)->hide();
}

s3ComboBoxWin::~s3ComboBoxWin()
{
    // The item strings are reachable only through the control's item data, so they are freed while
    // its window still exists.
    clearItems();
    if (s3LineEditWin* edit = overlayLineEdit()) {
        edit->removeMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_KEYDOWN);
        edit->removeMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_SYSKEYDOWN);
    }
    // The text field is the box's sibling: it goes with the box.
    if (s3ComboText* field = overlayText())
        field->detach();
    m_winOverlay = nullptr;
    removeMessageHandler(this, &s3ComboBoxWin::mouseDownHandler, WM_LBUTTONDOWN);
    removeMessageHandler(this, &s3ComboBoxWin::mouseDownHandler, WM_LBUTTONDBLCLK);
    removeMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_KEYDOWN);
    removeMessageHandler(this, &s3ComboBoxWin::keyDownHandler, WM_SYSKEYDOWN);
    removeNotify(this, &s3ComboBoxWin::dropDownHandler, CBN_DROPDOWN);
    removeNotify(this, &s3ComboBoxWin::closeUpHandler, CBN_CLOSEUP);
    removeNotify(this, &s3ComboBoxWin::selEndCancelHandler, CBN_SELENDCANCEL);
    removeNotify(this, &s3ComboBoxWin::selectHandler, CBN_SELCHANGE);
    if (m_hasIcons)
        unregisterDrawItem(this, &s3ComboBoxWin::drawItem);
    deleteChildren();
}

s3LineEditWin* s3ComboBoxWin::overlayLineEdit() const
{
    return s3IWidget::toLineEditWin(m_winOverlay);
}

s3ComboText* s3ComboBoxWin::overlayText() const
{
    return dynamic_cast<s3ComboText*>(m_winOverlay);
}

void s3ComboBoxWin::setChildInfo(const s3ChildInfo& childInfo)
{
    s3ComboBox::setChildInfo(childInfo);
    if (s3EditInterface* edit = s3EditInterfaceOf(overlayLineEdit()))
        edit->setChildInfo(m_childInfo);
    else if (s3ComboText* field = overlayText())
        field->setChildInfo(m_childInfo);
}

void s3ComboBoxWin::resizeOverlayWindow()
{
    if (!m_winOverlay)
        return;
    RECT client{};
    if (!winHWnd() || !GetClientRect(winHWnd(), &client))
        client = RECT{0, 0, QComboBox::width(), QComboBox::height()};
    // A QRect built from two points includes both corners, hence the extra -1. With a client width
    // of 100 and margins of 3 and 20, x runs from 3 to 79, which is 77 pixels.
    QRect r(QPoint(client.left + m_overlayLeft, client.top + m_overlayTop),
            QPoint(client.right - m_overlayRight - 1, client.bottom - m_overlayBottom - 1));
    if (overlayText()) {
        if (m_winOverlay->parentIWidget() == this)
            s3AssertFailed(1111, "m_winOverlay -> parentIWidget() != this", s3String(), __FILE__, __LINE__,
                           "s3ComboBoxWin::resizeOverlayWindow");
        // The text field needs the rectangle in the parent's coordinates; if the mapping fails it
        // keeps its old place.
        QPoint topLeft = r.topLeft();
        if (!s3MapPoint(this, m_winOverlay->parentIWidget(), topLeft))
            return;
        r.moveTopLeft(topLeft);
    }
    traceWin("s3ComboBoxWin::resizeOverlayWindow",
             s3String("() size={%1, %2}").arg(QString::number(r.width()), QString::number(r.height())));
    m_winOverlay->setGeometry(r);
}

void s3ComboBoxWin::resizeEvent(QResizeEvent* event)
{
    s3ComboBox::resizeEvent(event);
    resizeOverlayWindow();
}

void s3ComboBoxWin::setVisible(bool visible)
{
    if (visible) {
        s3ComboBox::setVisible(true);
        readOnlyChanged();
        return;
    }
    // As a sibling the field would stay on screen when the box disappears, so it is hidden
    // explicitly.
    if (s3ComboText* field = overlayText())
        static_cast<s3IWidget*>(field)->hide();
    s3ComboBox::setVisible(false);
}

void s3ComboBoxWin::setFocus(Qt::FocusReason reason)
{
    s3ComboBox::setFocus(reason);
    if (s3LineEditWin* edit = overlayLineEdit()) {
        if (!m_dropped)
            static_cast<s3IWidget*>(edit)->setFocus(Qt::OtherFocusReason);
    } else if (s3ComboText* field = overlayText()) {
        if (static_cast<const s3IWidget*>(this)->isReadOnly())
            static_cast<s3IWidget*>(field)->setFocus(reason);
    }
}

void s3ComboBoxWin::setToolTip(const s3String& tip)
{
    s3ComboBox::setToolTip(tip);
    if (m_winOverlay)
        m_winOverlay->setToolTip(tip);
}

// Without a current item the line edit keeps its text. With takeOver the handler also saves the
// text as its value, as selectItemText wants; a choice by the user passes false.
void s3ComboBoxWin::showCurrentInLineEdit(bool takeOver)
{
    s3LineEditWin* edit = overlayLineEdit();
    const int current = currentItem();
    if (!edit || current < 0)
        return;
    static_cast<s3IWidget*>(edit)->setText(itemTextAt(current));
    if (takeOver)
        if (s3InputHandlerBase* handler = edit->inputHandler())
            handler->saveValue();
}

int s3ComboBoxWin::textWidth(const s3String& text) const
{
    // Without a configured font the box measures in the font it shows.
    if (const s3RefFont* f = refFont(false))
        return f->size(text).width();
    return QFontMetrics(QWidget::font()).horizontalAdvance(text);
}

// Without a window the answer is CB_ERR, which callers turn into no items, no current index and
// empty texts.
LRESULT s3ComboBoxWin::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return winHWnd() ? SendMessageW(winHWnd(), message, wParam, lParam) : CB_ERR;
}

void s3ComboBoxWin::traceWin(const char* method, const s3String& text) const
{
    if (glob::testFlags()->contains(310))
        s3TestausProxy::instance()->write(s3String(method) + s3String("{\"%1\"}").arg(m_childInfo.name()) + text);
}

void s3ComboBoxWin::setItems(const QStringList& items)
{
    s3SetRedraw(this, false);
    s3ComboBox::setItems(items);
    s3SetRedraw(this, true);
    QComboBox::update();
}

// Returns null when the item has no string or the index is invalid. The item keeps ownership: the
// pointer dies when setItemDataString replaces it or removeItemAt or clearItems frees it.
const s3String* s3ComboBoxWin::itemDataString(int index) const
{
    if (index < 0)
        return nullptr;
    const LRESULT data = send(CB_GETITEMDATA, WPARAM(index));
    return data == CB_ERR ? nullptr : reinterpret_cast<const s3String*>(data);
}

s3String s3ComboBoxWin::itemTextAt(int index) const
{
    // An icon box keeps no text in the control; the item data holds both lines. With "Open" on the
    // first line and "folder" on the second, the text is "Open" and itemIconName returns "folder".
    if (m_hasIcons) {
        const s3String* data = itemDataString(index);
        return data ? s3String(data->section(QLatin1Char('\n'), 0, 0)) : s3String();
    }
    const LRESULT length = send(CB_GETLBTEXTLEN, WPARAM(index));
    if (length == CB_ERR || length <= 0)
        return s3String();
    std::vector<wchar_t> buffer(size_t(length) + 1, 0);
    const LRESULT got = send(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    return got == CB_ERR ? s3String() : s3String(QString::fromWCharArray(buffer.data(), int(got)));
}

s3String s3ComboBoxWin::itemValueAt(int index) const
{
    const s3String* data = itemDataString(index);
    return data ? *data : s3String();
}

s3String s3ComboBoxWin::itemIconName(int index) const
{
    if (!m_hasIcons)
        return s3String();
    const s3String* data = itemDataString(index);
    return data ? s3String(data->section(QLatin1Char('\n'), 1, 1)) : s3String();
}

s3String s3ComboBoxWin::itemCompareText(int index) const
{
    return m_textAsValue ? itemValueAt(index) : itemTextAt(index);
}

// An index of -1 appends; the control answers with the position it used, and the item data is
// stored there. With icons or m_textAsValue that data is the text, and the value argument is
// dropped.
void s3ComboBoxWin::insertItemAt(int index, const s3String& text, const s3String& value)
{
    LRESULT at;
    if (m_hasIcons) {
        // Without strings in the control this argument is the item data itself; 0 makes it start
        // as null, so setItemDataString finds nothing to delete.
        at = send(CB_INSERTSTRING, WPARAM(index), 0);
    } else {
        s3WideText wide(text);
        at = send(CB_INSERTSTRING, WPARAM(index), wide.lParam());
    }
    if (at == CB_ERR || at == CB_ERRSPACE)
        return;
    setItemDataString(int(at), m_hasIcons || m_textAsValue ? text : value);
    m_itemsChanged = true;
}

void s3ComboBoxWin::setItemDataString(int index, const s3String& text)
{
    if (index == -1)
        return;
    const s3String* old = itemDataString(index);
    if (old && *old == text)
        return;
    if (!old && text.isEmpty())
        return;
    // Empty text is stored as null. The old string is deleted only once the control has taken the
    // new pointer; if it refuses, the item keeps what it had.
    s3String* fresh = text.isEmpty() ? nullptr : new s3String(text);
    if (send(CB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(fresh)) != CB_ERR)
        delete old;
    else
        delete fresh;
}

// An index out of range clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so setting an
// item from code does not reach selectHandler.
void s3ComboBoxWin::setCurrentItem(int index)
{
    send(CB_SETCURSEL, WPARAM(index < 0 || index >= itemCount() ? -1 : index));
}

void s3ComboBoxWin::selectItemText(const s3String& text)
{
    const int n = itemCount();
    // The whole list is searched for an exact match before prefixes count: with the items "10" and
    // "1", the text "1" selects the second although the first starts with it.
    for (int i = 0; i < n; ++i) {
        if (itemCompareText(i) == text) {
            setCurrentItem(i);
            showCurrentInLineEdit(true);
            return;
        }
    }
    int found = -1;
    // Any text starts with an empty one, so without this check empty input would select the first
    // item instead of none.
    if (!text.isEmpty()) {
        for (int i = 0; i < n && found < 0; ++i)
            if (itemCompareText(i).startsWith(text, Qt::CaseSensitive))
                found = i;
    }
    // Without a match the line edit keeps its text.
    setCurrentItem(found);
    showCurrentInLineEdit(true);
}

int s3ComboBoxWin::currentItem() const
{
    return int(send(CB_GETCURSEL));
}

void s3ComboBoxWin::removeItemAt(int index)
{
    if (index == -1)
        return;
    // The pointer is fetched before the deletion because the control cannot give it back
    // afterwards, and freed only if the item really went.
    const s3String* data = itemDataString(index);
    if (send(CB_DELETESTRING, WPARAM(index)) != CB_ERR) {
        delete data;
        m_itemsChanged = true;
    }
}

void s3ComboBoxWin::clearItems()
{
    const int n = itemCount();
    // CB_RESETCONTENT drops the pointers without freeing them, so each string is deleted first.
    for (int i = 0; i < n; ++i)
        setItemDataString(i, s3String());
    send(CB_RESETCONTENT);
    m_itemsChanged = true;
}

int s3ComboBoxWin::itemCount() const
{
    const LRESULT n = send(CB_GETCOUNT);
    return n == CB_ERR ? 0 : int(n);
}

void s3ComboBoxWin::showPopup()
{
    if (!static_cast<s3IWidget*>(this)->isReadOnly())
        send(CB_SHOWDROPDOWN, TRUE);
}

void s3ComboBoxWin::hidePopup()
{
    send(CB_SHOWDROPDOWN, FALSE);
}

bool s3ComboBoxWin::setTextAsValue(bool on)
{
    const bool previous = m_textAsValue;
    m_textAsValue = on;
    return previous;
}

s3String s3ComboBoxWin::text() const
{
    return itemCompareText(currentItem());
}

// Does nothing while the box is hidden; setVisible and WM_SHOWWINDOW call it again. Without a line
// edit, the text field covers a read-only box and is hidden again when the box becomes writable.
void s3ComboBoxWin::readOnlyChanged()
{
    if (!inputHandler() || static_cast<const s3IWidget*>(this)->isHidden())
        return;
    inputHandler()->applyReadOnly();
    const bool readOnly = static_cast<const s3IWidget*>(this)->isReadOnly();
    s3ComboText* field = overlayText();
    if (field && readOnly) {
        static_cast<s3IWidget*>(this)->setBackgroundColor(s3ThemeColor(colorFieldReadOnly));
        resizeOverlayWindow();
        static_cast<s3IWidget*>(field)->show();
    } else if (field) {
        static_cast<s3IWidget*>(field)->hide();
        static_cast<s3IWidget*>(this)->setBackgroundColor(s3ThemeColor(colorField));
        updateWindow();
    } else {
        static_cast<s3IWidget*>(this)->setBackgroundColor(s3ThemeColor(readOnly ? colorFieldReadOnly : colorField));
    }
}

LRESULT s3ComboBoxWin::defaultProc(const s3NativeMessage& msg)
{
    switch (msg.message) {
    case WM_COPY: s3SetClipboardText(text()); return 1;
    // The base handles the message first, so the overlay is laid out against the new state; a
    // sibling field would not move along by itself.
    case WM_SETFONT:
    case WM_MOVE: {
        const LRESULT result = s3ComboBox::defaultProc(msg);
        resizeOverlayWindow();
        return result;
    }
    case WM_PAINT:
        if (m_winOverlay)
            m_winOverlay->update();
        break;
    case WM_SHOWWINDOW:
        if (msg.wParam) {
            const LRESULT result = s3ComboBox::defaultProc(msg);
            readOnlyChanged();
            return result;
        }
        break;
    default: break;
    }
    return s3ComboBox::defaultProc(msg);
}

LRESULT s3ComboBoxWin::dropDownHandler(const s3NativeMessage&)
{
    traceWin("s3ComboBoxWin::dropDownHandler", s3String("()"));
    // Formatting comes before measuring because padding changes the texts. It also sets
    // m_itemsChanged again through its insertions, so the flag is cleared last; an unchanged list
    // reuses m_maxItemWidth.
    if (m_itemsChanged) {
        if (m_descriptorColumns)
            formatDescriptorColumns();
        int widest = 0;
        for (int i = 0; i < itemCount(); ++i)
            widest = std::max(widest, textWidth(itemTextAt(i)));
        m_maxItemWidth = widest;
        m_itemsChanged = false;
    }
    updateDroppedWidth(m_maxItemWidth);
    // This has to be set before the setFocus below, which would otherwise pass the focus straight
    // on to the line edit.
    m_dropped = true;
    m_selChanged = false;
    m_selCanceled = false;
    m_indexAtDropDown = currentItem();
    if (s3LineEditWin* edit = overlayLineEdit()) {
        m_editSelection = edit->selection();
        static_cast<s3IWidget*>(this)->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

void s3ComboBoxWin::updateDroppedWidth(int width)
{
    if (const s3RefFont* f = refFont(false)) {
        width += f->widthOfM() / 2;
        if (m_hasIcons)
            width += f->linesToPixels(2);
    } else {
        const QFontMetrics metrics(QWidget::font());
        width += metrics.horizontalAdvance(QLatin1Char('M')) / 2;
        if (m_hasIcons)
            width += 2 * metrics.height();
    }
    RECT r{};
    GetWindowRect(winHWnd(), &r);
    const int boxWidth = r.right - r.left;
    const int boxHeight = r.bottom - r.top;
    bool scrollBar = itemCount() > 0;
    RECT dropped{};
    const LRESULT itemHeight = send(CB_GETITEMHEIGHT, 0);
    if (boxHeight > 0 && itemHeight != CB_ERR && itemHeight > 0 && send(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)) != 0) {
        // The dropped rectangle includes the closed box. With a height of 183, a box of 21 and
        // rows of 16, 10 rows fit, so an 11th item needs the scroll bar.
        const int rows = int(((dropped.bottom - dropped.top) - boxHeight) / itemHeight);
        if (itemCount() <= rows)
            scrollBar = false;
    }
    if (scrollBar)
        width += GetSystemMetrics(SM_CXVSCROLL);
    width += 2 * GetSystemMetrics(SM_CXBORDER) + 2;
    const QRect work = s3GetWorkArea();
    // The list may reach to the right end of the work area: a box at 1700 on an area 1920 wide
    // gets at most 220 pixels.
    const int limit = std::max(0, work.width() + work.left() - r.left);
    width = std::min(width, limit);
    const LRESULT current = send(CB_GETDROPPEDWIDTH);
    // A width up to the box's own makes no difference to a list no wider than the box. With both
    // at 120, a wanted 90 sends nothing and 200 is sent; from 200, a wanted 150 is sent too.
    if (current == CB_ERR || (current <= boxWidth && width > boxWidth) || (current > boxWidth && width != current))
        send(CB_SETDROPPEDWIDTH, WPARAM(width));
}

// Lines up number, word and rest by padding with spaces. The first pass finds the widest number
// and word in pixels, the second rebuilds the lines that have both. Without a font the texts stay.
void s3ComboBoxWin::formatDescriptorColumns()
{
    const s3RefFont* f = refFont(false);
    if (!f)
        return;
    const int current = currentItem();
    const int n = itemCount();
    int w0 = 0;
    int w1 = 0;
    for (int i = 0; i < n; ++i) {
        const s3DbObjectDescriptor d(itemTextAt(i), s3String());
        if (!d.hasNumber())
            continue;
        w0 = std::max(w0, f->size(d.number()).width());
        if (d.hasWord())
            w1 = std::max(w1, f->size(d.word()).width());
    }
    const s3String separator(f->isFixedPitch() ? "  " : "    ");
    const auto padded = [f](s3String text, int width) {
        while (f->size(text).width() < width)
            text += QLatin1Char(' ');
        return text;
    };
    for (int i = 0; i < n; ++i) {
        const s3String text = itemTextAt(i);
        const s3DbObjectDescriptor d(text, s3String());
        if (!d.hasNumber() || !d.hasWord())
            continue;
        const s3String p1 = padded(d.number(), w0);
        // Whole spaces can overshoot, so the word makes up for it: with w0 = 30, w1 = 50 and a
        // padded number of 32, the word is filled to 48 and the rest still starts in line.
        const s3String p2 = d.hasRest() ? padded(d.word(), w0 + w1 - f->size(p1).width()) : d.word();
        const s3String tail = d.hasRest() ? separator + d.rest() : s3String();
        const s3String line = p1 + separator + p2 + tail;
        if (line == text)
            continue;
        // With m_textAsValue on, insertItemAt would store the padded line in place of the value.
        // The value is copied out first, because removeItemAt deletes its string.
        const bool textAsValue = setTextAsValue(false);
        const s3String value = itemValueAt(i);
        removeItemAt(i);
        insertItemAt(i, line, value);
        setTextAsValue(textAsValue);
    }
    // Replacing the selected item clears the selection, so the remembered index is set again.
    setCurrentItem(current);
}

LRESULT s3ComboBoxWin::closeUpHandler(const s3NativeMessage&)
{
    traceWin("s3ComboBoxWin::closeUpHandler",
             s3String("() selChanged=%1, selCanceled=%2").arg(s3String::fromBool(m_selChanged), s3String::fromBool(m_selCanceled)));
    // Cleared first, so that the selectHandler call below takes its closed-list branch and reports
    // the choice.
    m_dropped = false;
    if (!eventsOn()) {
        m_selChanged = false;
        m_selCanceled = true;
    }
    const bool changed = m_selChanged;
    m_selChanged = false;
    // dropDownHandler moved the focus to the box; it goes back now, with the old text marking
    // unless a new item was chosen.
    if (s3LineEditWin* edit = overlayLineEdit(); edit && hasFocus()) {
        if (auto* handler = qobject_cast<s3InputHandlerEditTextWin*>(edit->inputHandler())) {
            handler->setFocusWithReason(Qt::PopupFocusReason);
            if (!changed)
                edit->setSelection(m_editSelection);
        }
    }
    if (changed)
        selectHandler(s3NativeMessage());
    else if (m_selCanceled)
        setCurrentItem(m_indexAtDropDown);
    return 0;
}

LRESULT s3ComboBoxWin::selEndCancelHandler(const s3NativeMessage&)
{
    traceWin("s3ComboBoxWin::selEndCancelHandler",
             s3String("() dropped=%1, selChanged=%2").arg(s3String::fromBool(m_dropped), s3String::fromBool(m_selChanged)));
    // Only a change made in the open list needs undoing: the pending choice is dropped and
    // closeUpHandler restores the index from the opening.
    if (m_selChanged) {
        m_selChanged = false;
        m_selCanceled = true;
    }
    return 0;
}

// Windows may send CBN_SELCHANGE before or after CBN_CLOSEUP. While the list is open the change is
// only noted, so browsing reports nothing; with the list closed it is shown and processed at once.
LRESULT s3ComboBoxWin::selectHandler(const s3NativeMessage&)
{
    traceWin("s3ComboBoxWin::selectHandler", s3String("() dropped=%1, selection='%2'").arg(s3String::fromBool(m_dropped), text()));
    if (m_dropped) {
        m_selChanged = true;
    } else if (eventsOn()) {
        showCurrentInLineEdit(false);
        s3ProcessSelection(this);
    }
    return 0;
}

// Returning 0 leaves the click to the control, 1 uses it up. With a line edit, the focus goes
// there and the list is opened here; if the box is read-only, showPopup does not open it.
s3MessageResult s3ComboBoxWin::mouseDownHandler(const s3NativeMessage&)
{
    if (GetKeyState(VK_RBUTTON) < 0 || m_dropped)
        return 0;
    if (!eventsOn())
        return 1;
    s3LineEditWin* edit = overlayLineEdit();
    if (!edit)
        return 0;
    if (!static_cast<const s3IWidget*>(edit)->hasFocus())
        static_cast<s3IWidget*>(edit)->setFocus(Qt::OtherFocusReason);
    showPopup();
    return 1;
}

// Alt combinations arrive as WM_SYSKEYDOWN, so this handler is registered for that message as well
// as WM_KEYDOWN.
s3MessageResult s3ComboBoxWin::keyDownHandler(const s3NativeMessage& msg)
{
    return handlePopupKey(s3KeyCombination::fromWinMsg(&msg)) ? 1 : 0;
}

LRESULT s3ComboBoxWin::drawItem(const s3NativeMessage& msg)
{
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam);
    if (!dis || dis->hwndItem != winHWnd())
        return 0;
    // DrawFocusRect inverts pixels, so drawing it again erases it. A full redraw needs it only for
    // a focused item; a pure ODA_FOCUS action toggles the one already there.
    bool focusDue = false;
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        focusDue = dis->itemState & ODS_FOCUS;
        const bool selected = dis->itemState & ODS_SELECTED;
        const QColor background = selected ? s3SysColor(COLOR_HIGHLIGHT) : static_cast<s3IWidget*>(this)->backgroundColor();
        const QColor textColor = selected ? s3SysColor(COLOR_HIGHLIGHTTEXT) : static_cast<s3IWidget*>(this)->textColor();
        FillRect(dis->hDC, &dis->rcItem, s3GetBrush(background.isValid() ? background : s3ThemeColor(colorField)));
        const int height = dis->rcItem.bottom - dis->rcItem.top;
        const bool field = dis->itemState & ODS_COMBOBOXEDIT;
        // With a height of 18 and a left edge of 0, the icon spans 1 to 17 in the closed field
        // with text from 21, and 3 to 21 in a list row with text from 25.
        RECT icon = dis->rcItem;
        icon.left += field ? 1 : 3;
        icon.right = icon.left + (field ? height - 2 : height);
        // An empty field arrives with itemID -1, for which icon name and text come back empty, so
        // only the background is painted.
        const int item = int(dis->itemID);
        const s3String iconName = itemIconName(item);
        if (!iconName.isEmpty())
            s3DrawImage(dis->hDC, icon, iconName);
        RECT textRect = dis->rcItem;
        textRect.left = icon.right + 4;
        s3DrawText(dis->hDC, textRect, itemTextAt(item), textColor.isValid() ? textColor : s3SysColor(COLOR_WINDOWTEXT), false, true);
    }
    if (dis->itemAction & ODA_FOCUS)
        focusDue = true;
    if (focusDue && dis->rcItem.right > dis->rcItem.left && dis->rcItem.bottom > dis->rcItem.top)
        DrawFocusRect(dis->hDC, &dis->rcItem);
    return 1;
}
