#pragma once

// The notebook as the rest of the system sees it, in both looks: the document
// window registers it, offers it keys and page keys and asks it to select a
// page; it moves the focus into a selected page and reports a page that
// cannot be shown in the status line. Its pages carry their tab text, SCOPE,
// stashed state, the " *" mark and the count of mandatory widgets inside.
#include "widget/s3pane.h"

#include <QPointer>

class s3KeyCombination;
class s3NoteBookBase;
class s3NoteBookPage;

class s3NoteBook : public s3Pane
{
    Q_OBJECT
public:
    s3NoteBook(s3IWidget* parent, const QRect& geometry, const s3String& name);
    ~s3NoteBook() override;

    s3NoteBook* toNoteBook() override { return this; }

    // Replaces (and deletes) the tab widget held so far.
    void setNoteBookBase(s3NoteBookBase* base);
    s3NoteBookBase* noteBookBase() const;

    int pageCount() const;
    s3NoteBookPage* page(int index) const;
    s3NoteBookPage* currentPage() const;
    s3NoteBookPage* pageByName(const s3String& name) const;
    s3NoteBookPage* firstPage() const;
    bool addPage(s3NoteBookPage* page, bool makeFirst);
    int tabIndexAt(const QPoint& pos) const;
    void updateTabBarVisibility();

    bool selectPage(s3NoteBookPage* page, bool setFocus, bool passTab);
    bool selectNeighbourPage(s3NoteBookPage* page, bool backward, bool setFocus, bool passTab);
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Home, Ctrl+End, Alt+End, Alt+digit.
    bool processKey(const s3KeyCombination& key);

    void setVisible(bool visible) override;
    void sizeChanged(int width, int height) override;
    QSize sizeHint() const override;
    // For the layout: the largest page's grid, the tab row and the frame.
    QSize layoutSizeHint(int width, int height, bool flag) override;
    void setBackgroundColor(const QColor& color) override;
    bool stash(const s3String& context) override;

    // The frame around the tab widget: 8 by 8.
    static QSize frameExtra() { return QSize(8, 8); }

protected:
    // The notebook of the native look makes its own tab widget.
    struct NoTabWidget
    {
    };
    s3NoteBook(s3IWidget* parent, const QRect& geometry, const s3String& name, NoTabWidget);
    void placeTabWidget();

private:
    QPointer<s3NoteBookBase> m_noteBookBase;
    QPointer<s3NoteBookPage> m_firstPage;
    bool m_statusNoticeShown = false;
};

class s3NoteBookPage : public s3Pane
{
    Q_OBJECT
public:
    s3NoteBookPage(s3NoteBook* noteBook, const s3String& name, const s3String& text, const s3String& scope);
    ~s3NoteBookPage() override;

    // The page hangs in the tab widget's page stack; its parent in the
    // widget tree is the tab widget.
    s3IWidget* parentIWidget() const override;

    s3NoteBook* noteBook() const { return m_noteBook.data(); }
    int tabIndex() const;
    s3NoteBookPage* neighbourPage(bool backward) const;
    s3String text() const override { return m_text; }
    void setText(const s3String& text) override;
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    // The text with " *" while marked.
    s3String tabText() const;
    void updateTab();
    s3String scope() const { return m_scope; }
    bool isStashed() const override { return m_stashed; }
    void setStashed(bool stashed) { m_stashed = stashed; }
    void setContainsTable() { m_containsTable = true; }
    bool containsTable() const { return m_containsTable; }
    // Counts a flagged widget inside (+1 or -1); switches the page's own flag.
    void countMandatoryWidget(int delta);
    int mandatoryWidgetCount() const { return m_mandatoryCount; }
    bool setMandatoryIndicatorOnNoteBookPage(bool on) override;

public slots:
    void setMarkedSlot(bool marked) { setMarked(marked); }

private:
    s3String m_text;
    bool m_marked = false;
    QPointer<s3NoteBook> m_noteBook;
    s3String m_scope;
    bool m_stashed = false;
    bool m_containsTable = false;
    int m_mandatoryCount = 0;
};

// On unless "mandatoryIndicatorOnNoteBookPage" is a disabled feature.
bool s3MandatoryIndicatorOnNoteBookPageEnabled();
s3NoteBookPage* s3NoteBookPageOfWidget(s3IWidget* widget);
s3NoteBookPage* s3AsNoteBookPage(s3IWidget* widget);
// The extra top margin of a page's grid.
constexpr int s3NoteBookPageTopExtra = 3;
