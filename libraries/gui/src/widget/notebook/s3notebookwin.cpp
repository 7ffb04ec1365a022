/*
 * Runs a notebook on the Windows tab control, SysTabControl32. Tab operations become messages to
 * the control, and each tab carries its page's address as item value, which is how tabs and pages
 * find each other. The control knows nothing of page windows: the notebook, as its parent, gets
 * the notifications and shows and hides pages, while changes made by the program do the same in
 * setCurrentIndex(). With visual styles a pane covers the row to the right of the last tab;
 * without them the tabs are drawn here. A page holds back its controls until it is first shown.
 */
#include "widget/notebook/s3notebookwin.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "event/s3shortcut.h"
#include "gdi/s3visualstyles.h"
#include "gdi/s3brushcache.h"
#include "widget/s3pane.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/tabcontrol.h>

#include <vector>

namespace {

// The right and bottom of a RECT lie just outside it, while QRect counts them in, so the result is
// built from width and height.
QRect qRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// --- Notebook --------------------------------------------------------------------------

s3NoteBookWin::s3NoteBookWin(s3IWidget* parent, const QRect& geometry, const s3String& name)
    : s3NoteBook(parent, geometry, name, NoTabWidget())
{
    // The notebook's window has to come first: the tab control's constructor creates its own
    // window and asks the notebook for its font.
    create();
    setNoteBookBase(new s3NoteBookBaseWin(this));
    s3AsIWidget(this)->show();
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        window->addNoteBook(this);
}

s3NoteBookWin::~s3NoteBookWin()
{
    m_pageBeforeChange = nullptr;
}

LRESULT s3NoteBookWin::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message == WM_DRAWITEM) {
        // Drawn here, then passed on like every unhandled message.
        if (auto* base = dynamic_cast<s3NoteBookBaseWin*>(noteBookBase()); base && msg.lParam)
            base->drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam));
    } else if (msg.message == WM_THEMECHANGED) {
        sizeChanged(width(), height());
    } else if (msg.message == WM_NOTIFY) {
        // Zero means not handled, and the message goes on to the base class.
        if (const LRESULT result = notifyHandler(reinterpret_cast<NMHDR*>(msg.lParam)))
            return result;
    }
    return s3NoteBook::defaultProc(msg);
}

LRESULT s3NoteBookWin::paintBackground(const s3NativeMessage& msg)
{
    // Under the test flag the frame around the tabs shows in the 3D face of
    // the tabs themselves, so a style's own tab drawing can be told apart.
    if (!glob::testFlag(329) || !s3IsThemeActive())
        return s3NoteBook::paintBackground(msg);
    HDC dc = s3EraseBackgroundDC(msg);
    if (!dc)
        return 0;
    RECT r;
    GetClientRect(winHWnd(), &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Nonzero tells Windows that the background has been erased.
    return 1;
}

bool s3NoteBookWin::stash(const s3String& context)
{
    // Only a real change moves the end of the tab row, which the fill pane has to follow.
    if (!s3NoteBook::stash(context))
        return false;
    if (auto* tabs = dynamic_cast<s3NoteBookBaseWin*>(noteBookBase()))
        tabs->updateFillPane();
    return true;
}

LRESULT s3NoteBookWin::notifyHandler(NMHDR* header)
{
    s3NoteBookBase* base = noteBookBase();
    if (!header || !base || header->hwndFrom != reinterpret_cast<HWND>(base->winId()))
        return 0;
    if (glob::testFlag(131))
        s3TestausProxy::instance()->write(s3String("s3NoteBookWin::notifyHandler") +
                                          s3String("(this=%1) sysId=%2 notifyID=%3")
                                              .arg(s3String::hex(static_cast<const void*>(this)), sysId(),
                                                   s3String::number(int(header->code))));
    switch (header->code) {
    case UDN_DELTAPOS:
        // After the tab row has scrolled.
        QMetaObject::invokeMethod(
            this, [tabs = QPointer<s3NoteBookBase>(base)] {
                if (auto* t = dynamic_cast<s3NoteBookBaseWin*>(tabs.data()))
                    t->updateFillPane();
            },
            Qt::QueuedConnection);
        return 0;
    case TCN_SELCHANGING:
        // The old page is noted now, because at TCN_SELCHANGE the control already reports the new
        // tab. A nonzero answer here would forbid the change.
        m_pageBeforeChange = currentPage();
        return 0;
    case TCN_SELCHANGE: {
        if (auto* tabs = dynamic_cast<s3NoteBookBaseWin*>(base))
            tabs->updateFillPane();
        // The new page shows before the old one hides, and before selectPage(), as currentPage()
        // does not count a hidden page as current.
        s3NoteBookPage* page = base->pageAt(base->currentIndex());
        if (page)
            page->show();
        if (m_pageBeforeChange && m_pageBeforeChange != page)
            m_pageBeforeChange->hide();
        m_pageBeforeChange = nullptr;
        selectPage(page, true, true);
        return 0;
    }
    case TTN_GETDISPINFOW: {
        const int index = int(header->idFrom);
        const int n = pageCount();
        if (index < 0 || index >= n)
            return 0;
        // Of 12 tabs, index 0 gives 1, index 9 gives 0 and index 11 gives END. A single tab gives
        // 1.
        const s3String key = (index == 0 || index < n - 1) ? s3String::number((index + 1) % 10) : s3String("END");
        const s3String text = s3KeyCombination::fromText(s3String("ALT+") + key).toText(false);
        setTipText(text);
        // The tooltip reads the text after this call has returned, so it has to live in a member
        // and not in a local.
        m_tipBuffer = text.toStdWString();
        reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = m_tipBuffer.data();
        return 1;
    }
    default: return 0;
    }
}

// --- Tab control -----------------------------------------------------------------------

s3NoteBookBaseWin::s3NoteBookBaseWin(s3NoteBookWin* noteBook) : s3NoteBookBase(noteBook)
{
    s3EnsureControlClassRoute(s3String("SysTabControl32"));
    setClassName(s3String("SysTabControl32"));
    // Class name and styles are set before create(), so the window is made with them.
    zWindow::setStyle(zWindow::style() | TCS_TOOLTIPS | TCS_FOCUSNEVER);
    create();
    // Without visual styles the notebook draws the tabs itself.
    if (!s3IsThemeActive())
        writeStyleBits(TCS_OWNERDRAWFIXED, true);
    if (HFONT font = reinterpret_cast<HFONT>(noteBook->zWindow::sendMessage(WM_GETFONT)))
        zWindow::sendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

s3NoteBookBaseWin::~s3NoteBookBaseWin()
{
    m_fillPane = nullptr;
}

void s3NoteBookBaseWin::writeStyleBits(DWORD bits, bool on)
{
    // Touches the given bits only; the other styles stay as they are.
    zWindow::setStyle(on ? (zWindow::style() | bits) : (zWindow::style() & ~bits));
    applyStyle();
}

LRESULT s3NoteBookBaseWin::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message != WM_THEMECHANGED)
        return s3NoteBookBase::defaultProc(msg);
    LRESULT result = 0;
    // Owner drawing is off while the base class handles the message and comes back afterwards,
    // since without visual styles drawItem() paints the tabs. The fill pane follows last, as it
    // depends on the theme too.
    if (!s3IsThemeActive()) {
        writeStyleBits(TCS_OWNERDRAWFIXED | TCS_HOTTRACK, false);
        result = s3NoteBookBase::defaultProc(msg);
        writeStyleBits(TCS_OWNERDRAWFIXED, true);
    } else {
        writeStyleBits(TCS_OWNERDRAWFIXED, false);
        result = s3NoteBookBase::defaultProc(msg);
    }
    updateFillPane();
    return result;
}

bool s3NoteBookBaseWin::drawItem(const DRAWITEMSTRUCT& item)
{
    // The notebook passes on each WM_DRAWITEM it gets, so items of other controls are turned away
    // here.
    if (!item.hwndItem || item.hwndItem != reinterpret_cast<HWND>(winId()))
        return false;
    RECT rect = item.rcItem;
    if (!s3IsThemeActive())
        FillRect(item.hDC, &rect, s3GetBrush(backgroundColor()));
    // The device context belongs to the sender: mode and text colour are kept and put back below.
    const int mode = SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF colour = SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
    const std::wstring text = tabText(int(item.itemID)).toStdWString();
    // The text of the selected tab is centred in height, that of the others sits at the bottom;
    // both need DT_SINGLELINE to work.
    const UINT format = DT_CENTER | DT_SINGLELINE |
                        ((item.itemState & ODS_SELECTED) ? (DT_VCENTER | DT_EXTERNALLEADING) : DT_BOTTOM);
    DrawTextW(item.hDC, text.c_str(), int(text.size()), &rect, format);
    SetTextColor(item.hDC, colour);
    SetBkMode(item.hDC, mode);
    return true;
}

// Creates, places or removes the pane that covers the tab row behind the last tab. Whatever moves
// that tab's right edge has to call this: inserting, removing, renaming, selecting, scrolling or a
// change of theme or size.
void s3NoteBookBaseWin::updateFillPane()
{
    const bool wanted = !glob::testFlag(329) && count() > 0 && s3IsThemeActive();
    if (wanted && !m_fillPane) {
        m_fillPane = new s3Pane(this);
        m_fillPane->create();
    } else if (!wanted && m_fillPane) {
        delete m_fillPane.data();
        m_fillPane = nullptr;
    }
    if (!m_fillPane || !m_fillPane->winId())
        return;
    const int last = count() - 1;
    RECT tab{};
    if (!zWindow::sendMessage(TCM_GETITEMRECT, WPARAM(last), reinterpret_cast<LPARAM>(&tab)))
        return;
    // A current last tab stands out by a few pixels.
    const int start = tab.right + (last == currentIndex() ? 3 : -1);
    const int width = static_cast<const s3IWidget*>(this)->size().width() - start;
    const int height = tab.bottom - tab.top + 1;
    // The tabs reach the edge and leave nothing to cover. The pane is kept, and SWP_SHOWWINDOW
    // below brings it back.
    if (width < 1) {
        static_cast<s3IWidget*>(m_fillPane.data())->hide();
        return;
    }
    m_fillPane->setBackgroundColor(glob::testFlag(328) ? QColor(255, 0, 0) : backgroundColor());
    SetWindowPos(reinterpret_cast<HWND>(m_fillPane->winId()), HWND_BOTTOM, start, 0, width, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The strip reaches from right - 1 to right + 3, the two places where the pane can start, so
    // no trace stays when the last tab gains or loses the selection.
    RECT strip{tab.right - 1, tab.top, tab.right + 3, tab.bottom + 1};
    RedrawWindow(reinterpret_cast<HWND>(winId()), &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// removePage() also hides the page, but leaves it in the list and not stashed. currentPage() and
// setCurrentIndex(-1) know the lone page by this state: no tabs and one live page.
void s3NoteBookBaseWin::updateTabBarVisibility()
{
    // A single page shows without any tab.
    if (count() == 1 && pages().size() == 1)
        removePage(0);
}

int s3NoteBookBaseWin::count() const
{
    return int(zWindow::sendMessage(TCM_GETITEMCOUNT));
}

int s3NoteBookBaseWin::currentIndex() const
{
    return int(zWindow::sendMessage(TCM_GETCURSEL));
}

void s3NoteBookBaseWin::setCurrentIndex(int index)
{
    s3NoteBookPage* target = nullptr;
    // A negative index stands for the lone page without a tab; in a notebook with tabs it does
    // nothing.
    if (index >= 0)
        target = pageAt(index);
    else if (count() == 0 && livePages().size() == 1)
        target = livePages().first();
    s3NoteBookPage* previous = currentPage();
    if (!target || target == previous)
        return;
    if (index >= 0) {
        // TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages are switched below. Its result is the
        // previous index, which is -1 also when nothing was selected, so success is read back
        // instead.
        zWindow::sendMessage(TCM_SETCURSEL, WPARAM(index), 0);
        if (currentIndex() != index)
            return;
        updateFillPane();
    }
    // The new page shows before the old one hides.
    target->show();
    if (previous)
        previous->hide();
}

void s3NoteBookBaseWin::setTabText(int index, const s3String& text)
{
    if (index == -1)
        return;
    std::wstring w = text.toStdWString();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = w.data();
    zWindow::sendMessage(TCM_SETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    // A new text can change the tab's width and with it the end of the row.
    updateFillPane();
}

s3String s3NoteBookBaseWin::tabText(int index) const
{
    if (index == -1)
        return s3String();
    // Room for 999 characters and the terminator; a longer text comes back cut.
    std::vector<wchar_t> buffer(1000, 0);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer.data();
    item.cchTextMax = int(buffer.size());
    if (!zWindow::sendMessage(TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
        return s3String();
    return s3String(QString::fromWCharArray(buffer.data()));
}

int s3NoteBookBaseWin::pageIndex(const QWidget* widget) const
{
    // The tab holds the address as an s3NoteBookPage pointer. The cast comes first because the
    // QWidget part of the same object may lie at another address.
    const auto* page = dynamic_cast<const s3NoteBookPage*>(widget);
    if (!page)
        return -1;
    for (int i = 0; i < count(); ++i) {
        TCITEMW item{};
        item.mask = TCIF_PARAM;
        if (zWindow::sendMessage(TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item)) &&
            item.lParam == reinterpret_cast<LPARAM>(page))
            return i;
    }
    return -1;
}

// Finds the page by comparing addresses, without following the item value. A page that has been
// deleted is no longer among the live pages, so a tab left over from it gives null.
s3NoteBookPage* s3NoteBookBaseWin::pageAt(int index) const
{
    if (index == -1)
        return nullptr;
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (!zWindow::sendMessage(TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    // Only a page of the list: the item value is never taken on trust.
    for (s3NoteBookPage* page : livePages())
        if (reinterpret_cast<LPARAM>(page) == item.lParam)
            return page;
    return nullptr;
}

// The page of the selected tab, or the lone page without a tab, and only while it is not hidden.
// This lets setCurrentIndex() show the page of a tab that is already selected but whose page is
// hidden: there is no previous page then, so it does not return early.
s3NoteBookPage* s3NoteBookBaseWin::currentPage() const
{
    s3NoteBookPage* page = pageAt(currentIndex());
    if (!page && count() == 0) {
        const QList<s3NoteBookPage*> live = livePages();
        if (live.size() == 1 && !live.first()->isStashed())
            page = live.first();
    }
    return page && !page->isHidden() ? page : nullptr;
}

int s3NoteBookBaseWin::tabIndexAt(const QPoint& pos) const
{
    // Both edges count as inside, so a point on an edge shared by two tabs goes to the one with
    // the lower index.
    for (int i = 0; i < count(); ++i) {
        RECT r{};
        if (zWindow::sendMessage(TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) && pos.x() >= r.left &&
            pos.x() <= r.right && pos.y() >= r.top && pos.y() <= r.bottom)
            return i;
    }
    return -1;
}

bool s3NoteBookBaseWin::insertPage(int index, s3NoteBookPage* page)
{
    if (!page || pageIndex(page) != -1)
        return false;
    std::wstring text = page->tabText().toStdWString();
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text.data();
    // Both pageIndex() and pageAt() depend on this value.
    item.lParam = reinterpret_cast<LPARAM>(page);
    return zWindow::sendMessage(TCM_INSERTITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)) != -1;
}

void s3NoteBookBaseWin::removePage(int index)
{
    if (index < 0)
        return;
    // Looked up before the deletion, after which the index would name the next tab.
    s3NoteBookPage* page = pageAt(index);
    if (zWindow::sendMessage(TCM_DELETEITEM, WPARAM(index), 0) && page)
        page->hide();
}

QRect s3NoteBookBaseWin::displayRect(const QRect& window) const
{
    RECT r{window.left(), window.top(), window.left() + window.width(), window.top() + window.height()};
    // FALSE asks for the way from the control's window rectangle to the area left for a page.
    zWindow::sendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return qRect(r);
}

QSize s3NoteBookBaseWin::sizeHint() const
{
    // Width and height are taken separately: pages of 300x100 and 200x180 give 300x180. Stashed
    // pages do not count, and with no page shown the hint is invalid.
    QSize largest;
    for (s3NoteBookPage* page : livePages())
        if (!page->isStashed())
            largest = largest.isValid() ? largest.expandedTo(page->size()) : page->size();
    if (!largest.isValid())
        return QSize();
    return sizeAround(largest);
}

QSize s3NoteBookBaseWin::sizeAround(const QSize& pages) const
{
    // A trial rectangle measures what frame and tab row take. If 92x70 of the 100x100 is left,
    // 8x30 is added to the pages.
    const QRect outer(0, 0, 100, 100);
    const QRect inner = displayRect(outer);
    QSize size = pages + (outer.size() - inner.size());
    // The tab row shows whole: a row that scrolls cuts the tab at its start.
    RECT first{}, last{};
    if (count() > 0 && zWindow::sendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)) &&
        zWindow::sendMessage(TCM_GETITEMRECT, WPARAM(count() - 1), reinterpret_cast<LPARAM>(&last)))
        size.setWidth(qMax(size.width(), int(last.right - first.left) + outer.width() - inner.width() + 2));
    return size;
}

void s3NoteBookBaseWin::setGeometry(const QRect& rect)
{
    s3NoteBookBase::setGeometry(rect);
    // Other hidden pages are left at their old size; they get the new one from setVisible() when
    // they are shown.
    s3NoteBookPage* current = currentPage();
    for (s3NoteBookPage* page : livePages())
        if (page->containsTable() || page == current)
            doSize(page);
}

void s3NoteBookBaseWin::doSize(s3NoteBookPage* page)
{
    updateFillPane();
    if (!page)
        return;
    QRect rect = displayRect(QRect(QPoint(0, 0), static_cast<const s3IWidget*>(this)->size()));
    // setLeft() keeps the right edge, so the page becomes one pixel wider.
    if (s3IsThemeActive())
        rect.setLeft(rect.left() - 1);
    static_cast<s3IWidget*>(page)->setGeometry(rect);
    if (glob::testFlag(328))
        s3TestausProxy::instance()->write(s3String("s3NoteBookBaseWin::doSize") +
                                          s3String("(this=%1, '%2')").arg(s3String::hex(static_cast<const void*>(this)), page->text()));
}

// --- Page ------------------------------------------------------------------------------

s3NoteBookPageWin::s3NoteBookPageWin(s3NoteBook* noteBook, const s3String& name, const s3String& text, const s3String& scope)
    : s3NoteBookPage(noteBook, name, text, scope)
{
    create();
}

void s3NoteBookPageWin::addPendingChild(s3IWidget* widget)
{
    if (!widget)
        return;
    if (glob::testFlag(254))
        showChildNative(widget);
    else
        m_pendingChildren.push_back(widget);
}

bool s3NoteBookPageWin::showChildNative(s3IWidget* widget)
{
    if (!widget)
        return true;
    if (widget->isNativeWindows() && widget->winId()) {
        // Each window that exists goes to the bottom of the stack, so of several shown in turn the
        // first ends on top.
        SetWindowPos(reinterpret_cast<HWND>(widget->winId()), HWND_BOTTOM, 0, 0, 0, 0, 0x41B);
        widget->show();
        return true;
    }
    widget->show();
    // False only for a native widget that still has no window after show().
    return !widget->isNativeWindows() || widget->winId() != 0;
}

void s3NoteBookPageWin::setVisible(bool visible)
{
    if (visible == !isHidden())
        return;
    if (visible) {
        // If a child gets no window, the page stays hidden and the list stays whole, so the next
        // attempt starts again with the first child.
        for (s3IWidget* child : m_pendingChildren)
            if (!showChildNative(child))
                return;
        m_pendingChildren.clear();
        // setGeometry() passes over hidden pages without a table, so they are sized here, before
        // they appear. Those with a table have kept up with each resize.
        if (!containsTable())
            if (auto* base = dynamic_cast<s3NoteBookBaseWin*>(noteBook() ? noteBook()->noteBookBase() : nullptr))
                base->doSize(this);
    }
    s3NoteBookPage::setVisible(visible);
}

// A hidden page still answers while its notebook is visible, since click() can then bring it to
// the front.
bool s3NoteBookPageWin::mnemonicEnabled() const
{
    if (static_cast<const s3IWidget*>(this)->isVisible())
        return true;
    const s3NoteBook* book = noteBook();
    return book && static_cast<const s3IWidget*>(book)->isVisible();
}

bool s3NoteBookPageWin::click()
{
    if (s3NoteBook* book = noteBook())
        book->selectPage(this, true, true);
    return true;
}
