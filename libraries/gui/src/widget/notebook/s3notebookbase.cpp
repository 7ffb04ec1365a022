/*
 * Keeps a notebook's pages in declared order and puts them on the tabs of a QTabWidget. The page
 * list holds pages with and without a tab, while a tab index counts only pages in the row, so the
 * two numberings part as soon as one page is stashed. Stashing compares a page's scope with the
 * context, then takes its tab out or puts it back at a place worked out from the list. The tab bar
 * numbers its tabs in tooltips and answers the matching Alt keys.
 */
#include "widget/notebook/s3notebookbase.h"

#include "event/s3screencontext.h"
#include "frame/s3stash.h"
#include "widget/notebook/s3notebook.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QKeyEvent>

s3NoteBookBase::s3NoteBookBase(s3NoteBook* noteBook) : s3Widget<s3TabWidgetKind>(noteBook)
{
    QWidget::setFocusPolicy(Qt::NoFocus);
    setTabBar(new s3TabBar(this));
}

s3NoteBookBase::~s3NoteBookBase()
{
    // Stashed pages have no tab: they are deleted from the list as well.
    const QList<QPointer<s3NoteBookPage>> pages = m_pages;
    // The member is emptied before the first delete, so code that runs while a page is destroyed
    // finds an empty list. A page deleted earlier has left a null pointer here, and deleting null
    // does nothing.
    m_pages.clear();
    for (const QPointer<s3NoteBookPage>& page : pages)
        delete page.data();
}

QList<s3NoteBookPage*> s3NoteBookBase::livePages() const
{
    // A fresh list of plain pointers: callers can change tabs while they walk it.
    QList<s3NoteBookPage*> out;
    for (const QPointer<s3NoteBookPage>& page : m_pages)
        if (page)
            out.append(page.data());
    return out;
}

s3NoteBook* s3NoteBookBase::noteBook() const
{
    return s3IWidget::toNoteBook(static_cast<const s3IWidget*>(this)->parentIWidget());
}

void s3NoteBookBase::updateTabBarVisibility()
{
    // Both counts matter: with two pages declared and one stashed, count() is 1 but the list has
    // 2, and the bar stays.
    if (count() == 1 && m_pages.size() == 1 && tabBar())
        tabBar()->hide();
}

int s3NoteBookBase::count() const
{
    return QTabWidget::count();
}

void s3NoteBookBase::setCurrentIndex(int index)
{
    QTabWidget::setCurrentIndex(index);
}

int s3NoteBookBase::currentIndex() const
{
    return QTabWidget::currentIndex();
}

void s3NoteBookBase::setTabText(int index, const s3String& text)
{
    QTabWidget::setTabText(index, text);
}

s3String s3NoteBookBase::tabText(int index) const
{
    return QTabWidget::tabText(index);
}

int s3NoteBookBase::pageIndex(const QWidget* widget) const
{
    if (!widget)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (QTabWidget::widget(i) == widget)
            return i;
    return -1;
}

s3NoteBookPage* s3NoteBookBase::pageAt(int index) const
{
    // QTabWidget::widget() gives null for an index out of range, and the cast passes that on.
    return dynamic_cast<s3NoteBookPage*>(QTabWidget::widget(index));
}

s3NoteBookPage* s3NoteBookBase::currentPage() const
{
    // Until then setVisible() sees no current page and picks one, even if QTabWidget already has a
    // current index.
    if (!QWidget::testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return pageAt(currentIndex());
}

int s3NoteBookBase::tabIndexAt(const QPoint& pos) const
{
    QTabBar* bar = tabBar();
    if (!bar)
        return -1;
    return bar->tabAt(bar->mapFrom(this, pos));
}

bool s3NoteBookBase::insertPage(int index, s3NoteBookPage* page)
{
    if (!page || pageIndex(page) != -1)
        return false;
    // A page made in the native look before has its Qt half hidden explicitly.
    page->QWidget::setVisible(true);
    // QTabWidget appends when the index is out of range, so -1 puts the page at the end.
    return QTabWidget::insertTab(index, page, page->tabText()) >= 0;
}

void s3NoteBookBase::removePage(int index)
{
    // removeTab() does not delete the page, which is why showPage() can insert it again.
    if (index >= 0)
        QTabWidget::removeTab(index);
}

QSize s3NoteBookBase::sizeAround(const QSize& pages) const
{
    // Pages of 200x100 with a bar of 150x24 give 204x128; with the bar hidden, 204x104.
    const QSize bar = tabBar() && !tabBar()->isHidden() ? tabBar()->sizeHint() : QSize(0, 0);
    // The page frame of the Qt tab widget: two pixels on each side.
    return QSize(qMax(pages.width() + 4, bar.width()), pages.height() + 4 + bar.height());
}

void s3NoteBookBase::setVisible(bool visible)
{
    if (visible && !currentPage()) {
        if (s3NoteBook* book = noteBook()) {
            s3NoteBookPage* first = book->firstPage();
            if (!first || first->isStashed()) {
                first = nullptr;
                for (s3NoteBookPage* page : livePages())
                    if (!page->isStashed()) {
                        first = page;
                        break;
                    }
            }
            if (first)
                book->selectPage(first, false, false);
        }
    }
    s3Widget<s3TabWidgetKind>::setVisible(visible);
}

QVector<s3IWidget*> s3NoteBookBase::children()
{
    QVector<s3IWidget*> out;
    for (s3NoteBookPage* page : livePages())
        out.append(page);
    return out;
}

bool s3NoteBookBase::stash(const s3String& context)
{
    bool changed = false;
    // stashPage() stands left of the ||, so it runs for every page even after one has changed.
    for (s3NoteBookPage* page : livePages())
        changed = stashPage(page, context) || changed;
    return changed;
}

s3NoteBookPage* s3NoteBookBase::pageByName(const s3String& name) const
{
    for (s3NoteBookPage* page : livePages())
        if (page->name() == name)
            return page;
    return nullptr;
}

bool s3NoteBookBase::addPage(s3NoteBookPage* page)
{
    if (!page)
        return false;
    // Checked against the list, because a stashed page has no tab and insertPage() would not
    // notice the duplicate.
    for (const QPointer<s3NoteBookPage>& p : m_pages)
        if (p == page)
            return false;
    const bool ok = insertPage(count(), page);
    if (ok)
        m_pages.append(page);
    return ok;
}

bool s3NoteBookBase::stashPage(s3NoteBookPage* page, const s3String& context)
{
    if (!page)
        return false;
    const bool show = s3ScopeMatches(page->scope(), s3ScreenContext(context));
    // A stashed page that should show, or a shown page that should not, needs work; in the other
    // two cases the page is already where it belongs.
    if (show != page->isStashed())
        return false;
    const bool ok = show ? showPage(page) : hidePage(page);
    if (glob::testFlags()->contains(377))
        s3TestausProxy::instance()->write(s3String("stash %1 s3NoteBookPage text='%2' scope='%3'%4")
                                              .arg(show ? s3String("SHOW") : s3String("HIDE"), page->text(),
                                                   page->scope(), ok ? s3String() : s3String("  *** FAILED ***")));
    return ok;
}

bool s3NoteBookBase::hidePage(s3NoteBookPage* page)
{
    if (!page || page->isStashed() || !page->noteBook())
        return false;
    // The selection moves on before the tab goes; QTabWidget would otherwise choose a new current
    // tab by itself on removal.
    if (page == currentPage())
        page->noteBook()->selectNeighbourPage(page, false, true, false);
    removePage(pageIndex(page));
    page->setStashed(true);
    return true;
}

bool s3NoteBookBase::showPage(s3NoteBookPage* page)
{
    if (!page || !page->isStashed() || !page->noteBook())
        return false;
    // Asked before the insertion, since QTabWidget makes the first tab it gets the current one.
    const bool hadCurrent = currentPage() != nullptr;
    // The stashed mark has to stay until the index is known: indexForUnstashPage() refuses a page
    // without it.
    insertPage(indexForUnstashPage(page), page);
    page->setStashed(false);
    if (!hadCurrent)
        page->noteBook()->selectPage(page, true, false);
    return true;
}

int s3NoteBookBase::indexForUnstashPage(s3NoteBookPage* page) const
{
    if (!page || !page->isStashed()) {
        s3AssertFailed(1111, "page && page->isStashed()", s3String(), __FILE__, __LINE__, __PRETTY_FUNCTION__);
        return -1;
    }
    // Declared A, B, C, D with B and C stashed leaves the tabs A, D. For B the search passes C,
    // finds D at tab 1 and returns 1, giving A, B, D. With nothing shown behind the page it goes
    // to the end.
    int i = 0;
    while (i < m_pages.size() && m_pages[i] != page)
        ++i;
    for (++i; i < m_pages.size(); ++i)
        if (m_pages[i] && !m_pages[i]->isStashed())
            return pageIndex(m_pages[i].data());
    return count();
}

// --- Tab bar ---------------------------------------------------------------------------

s3TabBar::s3TabBar(s3NoteBookBase* noteBookBase) : QTabBar(noteBookBase), m_noteBookBase(noteBookBase)
{
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(false);
}

QSize s3TabBar::sizeHint() const
{
    return isHidden() ? QSize() : QTabBar::sizeHint();
}

void s3TabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    // Starts one tab to the left, as the former last tab may have to trade ALT+END for a digit.
    updateToolTips(index - 1);
}

void s3TabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    updateToolTips(index - 1);
}

void s3TabBar::updateToolTips(int from)
{
    const int n = count();
    if (n < 2) {
        if (n == 1)
            setTabToolTip(0, QString());
        return;
    }
    // With 12 tabs the tenth gets ALT+0, the eleventh ALT+1 again and the twelfth ALT+END. A
    // change at tab 0 passes -1, hence the lower bound.
    for (int i = qMax(0, from); i <= n - 2; ++i)
        setTabToolTip(i, QStringLiteral("ALT+%1").arg((i + 1) % 10));
    setTabToolTip(n - 1, QStringLiteral("ALT+END"));
}

void s3TabBar::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return;
    const int key = event->key();
    const int n = count();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Key_0 is 48, so Alt+1 gives 0, Alt+9 gives 8 and Alt+0 gives 9.
        const int target = (key - 39) % 10;
        if (target >= n)
            return;
        int i = qMax(0, currentIndex());
        // Walks right from the current tab, wrapping at the end, to a tab whose index ends in the
        // target digit. With 12 tabs, Alt+1 leads from index 3 to 10 and from 11 to 0.
        for (int step = 0; step < n && i % 10 != target; ++step)
            i = (i + 1) % n;
        setCurrentIndex(i);
    } else if (key == Qt::Key_End && n > 0) {
        setCurrentIndex(n - 1);
    }
}
