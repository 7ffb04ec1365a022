// The "SysTabControl32" class: a QTabBar over a framed display area. With
// TCS_OWNERDRAWFIXED the control draws the tabs' frames and asks its parent
// to draw each tab's face (WM_DRAWITEM, ODT_TAB) in its own coordinates.
#include "controls/control.h"
#include "gdi/gdi.h"
#include "user/shimwidget.h"

#include <platform/tabcontrol.h>

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QToolTip>

namespace w32 {

namespace {

// Keeps a list of tab texts and parameters in step with a QTabBar and answers the tab messages
// from the two. Clicks arrive as window messages, are matched to a tab, and change the selection
// only after the parent has been asked. Painting, tooltips and shortcuts arrive as Qt events
// instead, and the widgets find the window's record and state through its handle. The parent can
// run code of its own during a notification, even destroy the window, so state is fetched again
// before it is used afterwards.
struct TabItem
{
    QString text;
    LPARAM param = 0;
};

// Needs the window handle because the style, the parent and the items belong to the window, and
// they are looked up at each paint.
class TabBar : public QTabBar
{
public:
    TabBar(HWND hwnd, QWidget* parent) : QTabBar(parent), m_hwnd(hwnd) {}

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    HWND m_hwnd;
};

class TabControlWidget : public QWidget
{
public:
    explicit TabControlWidget(HWND hwnd) : m_hwnd(hwnd), m_bar(new TabBar(hwnd, this))
    {
        // The container paints the frame itself, so the bar's own base line would be a second one.
        m_bar->setDrawBase(false);
        m_bar->setExpanding(false);
        m_bar->setUsesScrollButtons(true);
        m_bar->setFocusPolicy(Qt::NoFocus);
        // Tooltip events go to the bar, which covers the tab row; the filter lets the container
        // answer them by asking the parent.
        m_bar->installEventFilter(this);
    }
    QTabBar* bar() const { return m_bar; }
    // The height of the tab row, also while there is no tab.
    int rowHeight() const
    {
        if (m_bar->count() > 0)
            return m_bar->sizeHint().height();
        // The bar has no tab to measure here, so the height comes from the font. The row and the
        // display area then keep a usable size while the control is empty.
        return fontMetrics().height() + 8;
    }
    void layoutBar() { m_bar->setGeometry(2, 0, qMax(0, width() - 4), rowHeight()); }

protected:
    void resizeEvent(QResizeEvent*) override { layoutBar(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        // The frame starts one pixel above the row's end, so the bar, a child painted on top,
        // overlaps the frame's upper edge. With a row height of 24 it starts at y = 23.
        frame.rect = rect().adjusted(0, rowHeight() - 1, 0, 0);
        frame.shape = QTabBar::RoundedNorth;
        style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar && event->type() == QEvent::ToolTip)
            return showTip(static_cast<QHelpEvent*>(event));
        return QWidget::eventFilter(watched, event);
    }

private:
    bool showTip(QHelpEvent* event);

    HWND m_hwnd;
    QTabBar* m_bar;
};

struct TabState : Control
{
    // Entry i belongs to tab i of the bar. Each insertion or removal must change both at the same
    // index, or texts and parameters go to the wrong tabs.
    std::vector<TabItem> items;
    TabControlWidget* tabs() const { return static_cast<TabControlWidget*>(widget()); }
};

// Without a header a plain NMHDR is sent. A given header must be the first member of its
// structure, since the parent gets its address as the whole structure, and its idFrom is kept:
// showTip puts the tab index there. With no parent the result is 0, which clickTab takes as leave
// to change.
LRESULT notify(HWND hwnd, UINT code, NMHDR* header = nullptr)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->parent)
        return 0;
    NMHDR own{hwnd, UINT_PTR(rec->id), code};
    NMHDR* h = header ? header : &own;
    h->hwndFrom = hwnd;
    h->idFrom = header ? h->idFrom : UINT_PTR(rec->id);
    h->code = code;
    return SendMessageW(rec->parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(h));
}

// Owner drawing takes two passes: the style first draws every tab's shape with no text or icon,
// then the parent draws each face over it. Without the style bit or a parent, Qt paints the whole
// bar.
void TabBar::paintEvent(QPaintEvent* event)
{
    WindowRecord* rec = w32::find(m_hwnd);
    auto* state = controlOf<TabState>(m_hwnd);
    if (!rec || !state || !(rec->style & TCS_OWNERDRAWFIXED) || !rec->parent) {
        QTabBar::paintEvent(event);
        return;
    }
    // Copied out of the record, which may be gone once the parent has handled a WM_DRAWITEM.
    const HWND parent = rec->parent;
    const UINT id = UINT(rec->id);
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab tab;
        initStyleOption(&tab, i);
        tab.text.clear();
        tab.icon = QIcon();
        style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, this);
    }
    // The owner draws in the tab control's coordinates, with its font.
    painter.translate(-pos());
    // The painter was moved back by the bar's position, so drawing at x = 2 in the tab control
    // lands at x = 0 in a bar placed at 2.
    HDC dc = gdi::createPaintDC(&painter, m_hwnd, parentWidget()->size());
    if (state->font)
        SelectObject(dc, state->font);
    const QPoint origin = pos();
    const int current = currentIndex();
    // The parent's handler may destroy the window, so this is checked before each tab.
    for (int i = 0; i < count() && IsWindow(m_hwnd); ++i) {
        const QRect r = tabRect(i).translated(origin);
        // RECT excludes its right and bottom edges while QRect::right() is the last pixel inside,
        // hence left plus width: a tab 60 wide at x = 2 gives 2 to 62, not 61. A tab without an
        // item sends 0 as its data.
        DRAWITEMSTRUCT item{ODT_TAB, id, UINT(i), ODA_DRAWENTIRE, i == current ? ODS_SELECTED : 0U, m_hwnd, dc,
                            RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                            ULONG_PTR(i < int(state->items.size()) ? state->items[size_t(i)].param : 0)};
        SendMessageW(parent, WM_DRAWITEM, WPARAM(id), reinterpret_cast<LPARAM>(&item));
    }
    gdi::destroyDC(dc);
}

// The tab control has no mnemonics of its own: Alt with the character of
// a tab text is a key of the focus window (WM_SYSKEYDOWN, WM_SYSCHAR), whose
// window finds the tab's page. Qt's shortcut for the tab text goes for good
// and the key goes on to the focus.
bool TabBar::event(QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return QTabBar::event(event);
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    releaseShortcut(shortcut->shortcutId());
    const QKeySequence sequence = shortcut->key();
    QWidget* focus = QApplication::focusWidget();
    if (sequence.isEmpty() || !focus)
        return true;
    // Key and modifiers share one integer. Alt+P splits into the Alt modifier and the key P, and
    // the press is sent with the text "p".
    const int combined = sequence[0];
    const Qt::KeyboardModifiers modifiers(combined & int(Qt::KeyboardModifierMask));
    const int key = combined & ~int(Qt::KeyboardModifierMask);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(QChar(key)).toLower());
    QCoreApplication::sendEvent(focus, &press);
    return true;
}

// Asks the parent for the text at the moment the tip is due, so no tip text is stored here. It
// returns true on each path, which keeps the event from the bar's own tooltip handling.
bool TabControlWidget::showTip(QHelpEvent* event)
{
    WindowRecord* rec = w32::find(m_hwnd);
    const int index = m_bar->tabAt(event->pos());
    if (!rec || !(rec->style & TCS_TOOLTIPS) || index < 0) {
        QToolTip::hideText();
        return true;
    }
    NMTTDISPINFOW info{};
    info.hdr.idFrom = UINT_PTR(index);
    notify(m_hwnd, TTN_GETDISPINFOW, &info.hdr);
    // The parent may answer with a pointer or fill the buffer inside the structure. Both start
    // zeroed, so no answer gives an empty text and hides the tip.
    const QString text = info.lpszText ? textOf(info.lpszText) : textOf(info.szText);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, m_bar);
    return true;
}

// Sends no TCN_SELCHANGE, so a selection made by TCM_SETCURSEL stays unannounced; clickTab sends
// it itself. The silent mark is a count, so nested changes do not end it early.
void setCurrent(TabState* state, int index)
{
    state->silent++;
    state->tabs()->bar()->setCurrentIndex(index);
    state->silent--;
}

// A click on another tab: the parent may keep the current one.
void clickTab(HWND hwnd, TabState* state, const QPoint& pos)
{
    QTabBar* bar = state->tabs()->bar();
    const int index = bar->tabAt(bar->mapFrom(state->tabs(), pos));
    if (index < 0 || index == bar->currentIndex())
        return;
    if (notify(hwnd, TCN_SELCHANGING) != 0)
        return;
    // The parent may have destroyed the control while answering, so the old pointer must not be
    // used.
    if (!(state = controlOf<TabState>(hwnd)))
        return;
    // The selection changes before the notice goes out, so a parent that asks for TCM_GETCURSEL in
    // its handler gets the new tab.
    setCurrent(state, index);
    notify(hwnd, TCN_SELCHANGE);
}

RECT winRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

LRESULT TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* state = controlOf<TabState>(hwnd);
    TabControlWidget* tabs = state ? state->tabs() : nullptr;
    QTabBar* bar = tabs ? tabs->bar() : nullptr;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE: {
        auto own = std::make_unique<TabState>();
        own->focusOnClick = !(rec->style & TCS_FOCUSNEVER);
        auto* widget = new TabControlWidget(hwnd);
        installControl(hwnd, std::move(own), widget);
        widget->layoutBar();
        return 0;
    }
    case TCM_GETITEMCOUNT: return state ? LRESULT(state->items.size()) : 0;
    case TCM_GETCURSEL: return bar ? bar->currentIndex() : -1;
    case TCM_SETCURSEL: {
        if (!bar || int(wParam) < 0 || int(wParam) >= bar->count())
            return -1;
        const int before = bar->currentIndex();
        setCurrent(state, int(wParam));
        return before;
    }
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (!state || !item)
            return -1;
        // An index past the end appends: 10 with three tabs becomes 3. One that is negative as an
        // int becomes 0.
        int index = qBound(0, int(wParam), int(state->items.size()));
        TabItem tab;
        if (item->mask & TCIF_TEXT)
            tab.text = textOf(item->pszText);
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        state->items.insert(state->items.begin() + index, tab);
        // QTabBar makes the first inserted tab current by itself, so the insertion is marked
        // silent too.
        state->silent++;
        bar->insertTab(index, tab.text);
        state->silent--;
        // The first tab switches the row height from the font-based value to the bar's size hint,
        // so the bar is laid out again.
        tabs->layoutBar();
        tabs->update();
        return index;
    }
    case TCM_DELETEITEM: {
        const int index = int(wParam);
        if (!state || index < 0 || index >= int(state->items.size()))
            return FALSE;
        state->items.erase(state->items.begin() + index);
        state->silent++;
        bar->removeTab(index);
        state->silent--;
        tabs->layoutBar();
        tabs->update();
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        // Deleting index 0 shortens the list by one each time, so the loop ends with list and bar
        // both empty.
        while (state && !state->items.empty())
            TabControlProc(hwnd, TCM_DELETEITEM, 0, 0);
        return TRUE;
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        const int index = int(wParam);
        if (!state || !item || index < 0 || index >= int(state->items.size()))
            return FALSE;
        TabItem& tab = state->items[size_t(index)];
        if (message == TCM_SETITEMW) {
            if (item->mask & TCIF_TEXT) {
                tab.text = textOf(item->pszText);
                bar->setTabText(index, tab.text);
                tabs->layoutBar();
            }
            if (item->mask & TCIF_PARAM)
                tab.param = item->lParam;
            return TRUE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
            copyText(tab.text, item->pszText, item->cchTextMax);
        if (item->mask & TCIF_PARAM)
            item->lParam = tab.param;
        return TRUE;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int index = int(wParam);
        if (!bar || !r || index < 0 || index >= bar->count())
            return FALSE;
        *r = winRect(bar->tabRect(index).translated(bar->pos()));
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!bar || !info)
            return -1;
        return bar->tabAt(bar->mapFrom(tabs, QPoint(info->pt.x, info->pt.y)));
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!tabs || !r)
            return 0;
        // Window rectangle → display rectangle, or back with a non-zero wParam.
        const int d = wParam ? -1 : 1;
        // With a row height of 24, a window rectangle of 0, 0, 200, 100 becomes 2, 26, 198, 98. A
        // non-zero wParam flips each sign and gives the first one back.
        r->left += d * 2;
        r->right -= d * 2;
        r->bottom -= d * 2;
        r->top += d * (tabs->rowHeight() + 2);
        return 0;
    }
    case TCM_GETTOOLTIPS: return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (state && state->focusOnClick && GetFocus() != hwnd)
            SetFocus(hwnd);
        // Taking the focus sends messages that can end the control, so the state is fetched again
        // before the click is handled.
        if ((state = controlOf<TabState>(hwnd)) != nullptr)
            clickTab(hwnd, state, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        passToQt(hwnd, message);
        return 0;
    case WM_SIZE:
        if (tabs)
            tabs->layoutBar();
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_STYLECHANGED:
        // The style decides between owner drawing and Qt's painting at each paint, so a repaint is
        // enough to switch.
        if (bar)
            bar->update();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSTATIC, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
