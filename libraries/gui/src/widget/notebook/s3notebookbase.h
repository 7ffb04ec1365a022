#pragma once

// The tab widget of a notebook in both looks: it owns every page the layout
// declared, in declared order, also while a page is out of the tab row
// because its SCOPE does not match the window's context. The page-index
// operations are virtual; the native tab control answers them with its
// messages. The tab bar of the Qt look jumps to tabs with Alt and a digit.
#include "widget/s3widget.h"

#include <QList>
#include <QPointer>
#include <QTabBar>

class s3NoteBook;
class s3NoteBookPage;

class s3NoteBookBase : public s3Widget<s3TabWidgetKind>
{
public:
    explicit s3NoteBookBase(s3NoteBook* noteBook);
    // Deletes every page, shown or stashed.
    ~s3NoteBookBase() override;

    // Hides the tab bar of a notebook with exactly one page.
    virtual void updateTabBarVisibility();
    virtual int count() const;
    virtual void setCurrentIndex(int index);
    virtual int currentIndex() const;
    virtual void setTabText(int index, const s3String& text);
    virtual s3String tabText(int index) const;
    // -1 for null or a page not in the tab row.
    virtual int pageIndex(const QWidget* widget) const;
    virtual s3NoteBookPage* pageAt(int index) const;
    // Null until the tab widget's window exists.
    virtual s3NoteBookPage* currentPage() const;
    virtual int tabIndexAt(const QPoint& pos) const;
    virtual bool insertPage(int index, s3NoteBookPage* page);
    virtual void removePage(int index);
    // The tab widget's size around pages of a size: tab row and frame.
    virtual QSize sizeAround(const QSize& pages) const;

    // Chooses the first page when shown without a current page.
    void setVisible(bool visible) override;
    QVector<s3IWidget*> children() override;
    bool stash(const s3String& context) override;

    s3NoteBook* noteBook() const;
    s3NoteBookPage* pageByName(const s3String& name) const;
    bool addPage(s3NoteBookPage* page);
    bool stashPage(s3NoteBookPage* page, const s3String& context);
    bool hidePage(s3NoteBookPage* page);
    bool showPage(s3NoteBookPage* page);
    // Where a stashed page goes back: in front of the next declared page shown.
    int indexForUnstashPage(s3NoteBookPage* page) const;
    const QList<QPointer<s3NoteBookPage>>& pages() const { return m_pages; }

protected:
    // The pages that are not null, in declared order.
    QList<s3NoteBookPage*> livePages() const;

private:
    QList<QPointer<s3NoteBookPage>> m_pages;
};

class s3TabBar : public QTabBar
{
public:
    explicit s3TabBar(s3NoteBookBase* noteBookBase);
    s3NoteBookBase* noteBookBase() const { return m_noteBookBase; }
    // A hidden tab bar takes no room.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void updateToolTips(int from);

    s3NoteBookBase* m_noteBookBase;
};
