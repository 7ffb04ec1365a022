/*
 * Manages a set of tabbed pages on top of a replaceable tab widget, to which page lookups and
 * geometry are delegated. Clicks and keys end in selectPage, which switches the tab, moves the
 * focus inward and keeps the document window's status line in step. Pages find their position
 * through the notebook and push label changes back to its tab bar. Separately, a callback
 * installed by the notebook counts flagged widgets on their enclosing page, so that the page's own
 * flag follows its content.
 */
#include "widget/notebook/s3notebook.h"

#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "layout/gridlayout.h"
#include "event/s3shortcut.h"
#include "s3startvalues.h"
#include "widget/notebook/s3notebookbase.h"

#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>

#include <QTabBar>

namespace {

// Must run after the widget's flag has changed, because the new state decides between +1 and -1.
// Calling it without a change would distort the page's count.
void updateMandatoryIndicator(s3IWidget* widget)
{
    if (!s3MandatoryIndicatorOnNoteBookPageEnabled())
        return;
    if (s3NoteBookPage* page = s3NoteBookPageOfWidget(widget))
        page->countMandatoryWidget(widget->mandatoryIndicatorOnNoteBookPage() ? 1 : -1);
}

// The widget layer counts flagged widgets through the notebooks once one exists.
void installMandatoryIndicatorUpdate()
{
    s3SetMandatoryIndicatorUpdate(updateMandatoryIndicator);
}

} // namespace

// --- Notebook --------------------------------------------------------------------------

s3NoteBook::s3NoteBook(s3IWidget* parent, const QRect& geometry, const s3String& name, NoTabWidget)
    : s3Pane(parent)
{
    installMandatoryIndicatorUpdate();
    new s3InputHandlerPane(this);
    setName(name);
    s3Pane::setGeometry(geometry);
}

// The delegated constructor prepares the pane without a tab widget; this one adds the standard
// base. The click handler checks for null because an index need not belong to a page.
s3NoteBook::s3NoteBook(s3IWidget* parent, const QRect& geometry, const s3String& name)
    : s3NoteBook(parent, geometry, name, NoTabWidget())
{
    setNoteBookBase(new s3NoteBookBase(this));
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        window->addNoteBook(this);
    connect(m_noteBookBase.data(), &QTabWidget::tabBarClicked, this, [this](int index) {
        if (s3NoteBookPage* p = page(index))
            selectPage(p, true, true);
    });
}

s3NoteBook::~s3NoteBook()
{
    m_firstPage = nullptr;
    m_noteBookBase = nullptr;
}

// The held base is deleted before the new one is stored, so the argument must not be the base
// already in use. Because the member is a QPointer, it also becomes null if the base is destroyed
// elsewhere, which is why the other methods test it.
void s3NoteBook::setNoteBookBase(s3NoteBookBase* base)
{
    delete m_noteBookBase.data();
    m_noteBookBase = base;
}

s3NoteBookBase* s3NoteBook::noteBookBase() const
{
    return m_noteBookBase.data();
}

s3NoteBookPage* s3NoteBook::firstPage() const
{
    return m_firstPage.data();
}

int s3NoteBook::pageCount() const
{
    return m_noteBookBase ? m_noteBookBase->count() : 0;
}

s3NoteBookPage* s3NoteBook::page(int index) const
{
    return m_noteBookBase ? m_noteBookBase->pageAt(index) : nullptr;
}

s3NoteBookPage* s3NoteBook::currentPage() const
{
    return m_noteBookBase ? m_noteBookBase->currentPage() : nullptr;
}

s3NoteBookPage* s3NoteBook::pageByName(const s3String& name) const
{
    return m_noteBookBase ? m_noteBookBase->pageByName(name) : nullptr;
}

// makeFirst only records the page for firstPage; it neither changes the tab order nor selects the
// page. Nothing is recorded when the base refuses the page.
bool s3NoteBook::addPage(s3NoteBookPage* page, bool makeFirst)
{
    if (!m_noteBookBase || !m_noteBookBase->addPage(page))
        return false;
    if (makeFirst)
        m_firstPage = page;
    return true;
}

int s3NoteBook::tabIndexAt(const QPoint& pos) const
{
    if (!m_noteBookBase)
        return -1;
    // Translates from notebook to tab widget coordinates: with the base at (5, 5), the point (25,
    // 12) is looked up as (20, 7).
    return m_noteBookBase->tabIndexAt(pos - m_noteBookBase->geometry().topLeft());
}

void s3NoteBook::updateTabBarVisibility()
{
    if (m_noteBookBase)
        m_noteBookBase->updateTabBarVisibility();
}

// Rejects a null, foreign or stashed page before touching anything. After that the tab does
// change, and the result says whether the page is really showing; false can therefore come back
// with the current index already moved.
bool s3NoteBook::selectPage(s3NoteBookPage* page, bool setFocus, bool passTab)
{
    if (!m_noteBookBase || !page || page->noteBook() != this || page->isStashed())
        return false;
    m_noteBookBase->setCurrentIndex(m_noteBookBase->pageIndex(page));
    const bool ok = !page->isHidden();
    if (ok && setFocus) {
        page->setFocus(Qt::OtherFocusReason);
        // The page itself is only a stop on the way: the Tab key processed here carries the focus
        // on from it.
        if (passTab)
            s3ProcessTabKeyPressed(this, false);
    }
    if (s3DocWindow* window = s3DocWindowOfWidget(this)) {
        const s3String notice = s3GetMessageText(4857);
        if (ok) {
            if (m_statusNoticeShown) {
                // The status line is cleared only if it still holds this notice, so a text set by
                // someone else in the meantime survives.
                if (window->statusInfo().contains(notice, Qt::CaseSensitive))
                    window->setStatusInfo(s3String());
                m_statusNoticeShown = false;
            }
        } else {
            s3BeepError(false);
            // With several pages the message names the page concerned; with a single one the
            // notice alone is enough.
            const s3String text = pageCount() > 1 ? s3GetMessageText(4718).arg(page->text()) + ": " + notice : notice;
            window->setStatusInfo(text);
            m_statusNoticeShown = true;
        }
    }
    return ok;
}

// A null page means the current one. The result is true when the focus was sent back into a lone
// page or a neighbour was really selected.
bool s3NoteBook::selectNeighbourPage(s3NoteBookPage* page, bool backward, bool setFocus, bool passTab)
{
    s3NoteBookPage* start = page ? page : currentPage();
    if (!start)
        return false;
    s3NoteBookPage* candidate = start->neighbourPage(backward);
    // neighbourPage returns the page itself when there are fewer than two. Selecting it again is
    // still useful if the focus is to be moved, and counts as handled whatever selectPage answers.
    if (candidate == start) {
        if (!setFocus || start->isStashed())
            return false;
        selectPage(start, setFocus, passTab);
        return true;
    }
    while (candidate && candidate != start && candidate->isStashed())
        candidate = candidate->neighbourPage(backward);
    if (!candidate || candidate == start)
        return false;
    // The start page is hidden only once the neighbour took its place, so a
    // refused selection never leaves the notebook without a visible page.
    if (!selectPage(candidate, setFocus, passTab))
        return false;
    start->hide();
    return true;
}

bool s3NoteBook::processKey(const s3KeyCombination& key)
{
    const int n = pageCount();
    // The keypad bit is dropped so that keys on the numeric pad act like the main ones.
    const int mods = key.modifiers() & ~s3KeyCombination::KeypadBit;
    const int ctrl = s3KeyCombination::ControlBit;
    const int alt = s3KeyCombination::AltBit;
    const int shift = s3KeyCombination::ShiftBit;
    if (key.key() == Qt::Key_Tab && (mods == ctrl || mods == (ctrl | shift))) {
        // Ctrl+Tab is consumed even if no other page can be selected; the keys below report
        // whether a page was.
        selectNeighbourPage(nullptr, mods & shift, true, true);
        return true;
    }
    if (n > 1 && key.key() == Qt::Key_Home && mods == ctrl)
        return selectPage(page(0), true, true);
    if (n > 1 && key.key() == Qt::Key_End && (mods == ctrl || mods == alt))
        return selectPage(page(n - 1), true, true);
    if (mods == alt && key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
        const int digit = key.key() - Qt::Key_0;
        s3NoteBookPage* start = currentPage() ? currentPage() : page(0);
        if (!start)
            return false;
        // Starts after the current page and goes round once. The digit is the last digit of the
        // one-based position: Alt+3 fits indexes 2 and 12, Alt+0 fits 9 and 19. With 12 pages,
        // repeated Alt+1 alternates between indexes 0 and 10. A page that cannot be shown does not
        // end the search.
        for (s3NoteBookPage* p = start->neighbourPage(false); p && p != start; p = p->neighbourPage(false)) {
            const int i = p->tabIndex();
            if (i >= 0 && (i + 1) % 10 == digit && selectPage(p, true, true))
                return true;
        }
        return false;
    }
    return false;
}

void s3NoteBook::setVisible(bool visible)
{
    if (visible) {
        // Sizes the tab widget before anything is shown, so it does not appear first with an
        // outdated geometry.
        sizeChanged(width(), height());
        if (m_noteBookBase)
            m_noteBookBase->show();
    }
    s3Pane::setVisible(visible);
}

// A notebook of 400 by 300 gives a tab widget of 392 by 292 at (5, 5), which leaves 3 pixels at
// the right and bottom.
void s3NoteBook::placeTabWidget()
{
    if (m_noteBookBase)
        static_cast<s3IWidget*>(m_noteBookBase.data())
            ->setGeometry(QRect(5, 5, width() - frameExtra().width(), height() - frameExtra().height()));
}

void s3NoteBook::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    placeTabWidget();
}

QSize s3NoteBook::sizeHint() const
{
    if (!m_noteBookBase)
        return QSize();
    const QSize hint = static_cast<const s3IWidget*>(m_noteBookBase.data())->sizeHint();
    return hint + QSize(frameExtra().width(), frameExtra().height() + s3NoteBookPageTopExtra);
}

// Width and height are maximised separately over the pages that are not stashed: pages of 300 by
// 100 and 200 by 250 need 300 by 250. The base then adds its surroundings, followed by the frame
// and top margin. A width or height other than -1 overrides the computed value.
QSize s3NoteBook::layoutSizeHint(int width, int height, bool flag)
{
    QSize pages(0, 0);
    if (m_noteBookBase)
        for (const QPointer<s3NoteBookPage>& page : m_noteBookBase->pages())
            if (page && !page->isStashed())
                pages = pages.expandedTo(GridLayout::preferredSize(page.data(), flag));
    QSize size = (m_noteBookBase ? m_noteBookBase->sizeAround(pages) : pages) +
                 QSize(frameExtra().width(), frameExtra().height() + s3NoteBookPageTopExtra);
    if (width != -1)
        size.setWidth(width);
    if (height != -1)
        size.setHeight(height);
    return size;
}

void s3NoteBook::setBackgroundColor(const QColor& color)
{
    s3Pane::setBackgroundColor(color);
    if (m_noteBookBase)
        static_cast<s3IWidget*>(m_noteBookBase.data())->setBackgroundColor(color);
}

bool s3NoteBook::stash(const s3String& context)
{
    if (!m_noteBookBase || !m_noteBookBase->stash(context))
        return false;
    // The size hint and the tab widget's placement are renewed only after the base reports
    // success.
    setSizeHint(sizeHint());
    placeTabWidget();
    return true;
}

// --- Page ------------------------------------------------------------------------------

s3NoteBookPage::s3NoteBookPage(s3NoteBook* noteBook, const s3String& name, const s3String& text, const s3String& scope)
    : s3Pane(noteBook ? noteBook->noteBookBase() : nullptr), m_text(text), m_noteBook(noteBook), m_scope(scope)
{
    setName(name);
    if (noteBook)
        s3Pane::setBackgroundColor(noteBook->backgroundColor());
    // A selected page holds the focus only on its way to its first field (a
    // native page window takes it for real): no field was entered there, so
    // the window hears nothing of it.
    (new s3InputHandlerPane(this))->setRedirFocus(false);
}

s3NoteBookPage::~s3NoteBookPage() = default;

s3IWidget* s3NoteBookPage::parentIWidget() const
{
    if (m_noteBook && m_noteBook->noteBookBase())
        return m_noteBook->noteBookBase();
    return s3IWidget::parentIWidget();
}

// Gives -1 for a stashed page or one without a notebook; updateTab and neighbourPage rely on that
// to leave such a page alone.
int s3NoteBookPage::tabIndex() const
{
    if (!m_noteBook || !m_noteBook->noteBookBase() || m_stashed)
        return -1;
    return m_noteBook->noteBookBase()->pageIndex(this);
}

s3NoteBookPage* s3NoteBookPage::neighbourPage(bool backward) const
{
    if (!m_noteBook)
        return nullptr;
    const int n = m_noteBook->pageCount();
    if (n < 2)
        return const_cast<s3NoteBookPage*>(this);
    const int i = tabIndex();
    if (i < 0)
        return nullptr;
    // Adding n keeps the dividend from going negative: with 4 pages, going backward from 0 gives
    // (0 - 1 + 4) % 4 = 3, and going forward from 3 gives 0.
    return m_noteBook->page(backward ? (i - 1 + n) % n : (i + 1 + n) % n);
}

void s3NoteBookPage::setText(const s3String& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateTab();
}

void s3NoteBookPage::setMarked(bool marked)
{
    if (marked == m_marked)
        return;
    m_marked = marked;
    updateTab();
}

s3String s3NoteBookPage::tabText() const
{
    return m_marked ? m_text + " *" : m_text;
}

// Without a valid index no tab is touched; the text and mark stay stored in the page.
void s3NoteBookPage::updateTab()
{
    if (m_noteBook && m_noteBook->noteBookBase()) {
        const int i = tabIndex();
        if (i >= 0)
            m_noteBook->noteBookBase()->setTabText(i, tabText());
    }
}

// Only crossing zero switches the flag: 0 to 1 turns it on, 1 to 2 changes nothing, 1 to 0 turns
// it off. The count is held at zero or above.
void s3NoteBookPage::countMandatoryWidget(int delta)
{
    const int before = m_mandatoryCount;
    m_mandatoryCount = qMax(0, m_mandatoryCount + delta);
    if (before == 0 && m_mandatoryCount > 0)
        setMandatoryIndicatorOnNoteBookPage(true);
    else if (before > 0 && m_mandatoryCount == 0)
        setMandatoryIndicatorOnNoteBookPage(false);
}

bool s3NoteBookPage::setMandatoryIndicatorOnNoteBookPage(bool on)
{
    if (!s3Pane::setMandatoryIndicatorOnNoteBookPage(on))
        return false;
    if (m_noteBook && m_noteBook->noteBookBase())
        if (QTabBar* bar = m_noteBook->noteBookBase()->tabBar())
            bar->update();
    return true;
}

// --- Free functions --------------------------------------------------------------------

bool s3MandatoryIndicatorOnNoteBookPageEnabled()
{
    return !glob::disabledFeatures()->contains(s3String("mandatoryIndicatorOnNoteBookPage"));
}

s3NoteBookPage* s3AsNoteBookPage(s3IWidget* widget)
{
    return dynamic_cast<s3NoteBookPage*>(widget);
}

// The search starts at the parent, so a page passed in yields the page around its notebook, not
// itself. The depth limit ends the walk even if the parent chain were circular.
s3NoteBookPage* s3NoteBookPageOfWidget(s3IWidget* widget)
{
    s3IWidget* current = widget ? widget->parentIWidget() : nullptr;
    for (int depth = 0; current && depth < 1024; ++depth, current = current->parentIWidget())
        if (s3NoteBookPage* page = s3AsNoteBookPage(current))
            return page;
    return nullptr;
}
