#pragma once

// The notebook of the native look: a tab control of the window layer instead
// of the Qt tab widget, pages that are native panes whose controls get their
// windows when the page is first shown, and tab changes that arrive as the
// tab control's notifications. All rules of pages, stash, selection and keys
// are the Qt look's.
#include "widget/notebook/s3notebook.h"
#include "widget/notebook/s3notebookbase.h"

#include <QPointer>

#include <string>
#include <vector>

class s3Pane;

class s3NoteBookWin : public s3NoteBook
{
    Q_OBJECT
public:
    s3NoteBookWin(s3IWidget* parent, const QRect& geometry, const s3String& name);
    ~s3NoteBookWin() override;

    LRESULT defaultProc(const s3NativeMessage& msg) override;
    LRESULT paintBackground(const s3NativeMessage& msg) override;
    // The tab control's notifications; 0 when not handled.
    LRESULT notifyHandler(NMHDR* header);
    // The Qt look's stash; the fill pane follows the changed tab row.
    bool stash(const s3String& context) override;

private:
    s3NoteBookPage* m_pageBeforeChange = nullptr;
    std::wstring m_tipBuffer;
};

class s3NoteBookBaseWin : public s3NoteBookBase
{
public:
    explicit s3NoteBookBaseWin(s3NoteBookWin* noteBook);

    void updateTabBarVisibility() override;
    int count() const override;
    void setCurrentIndex(int index) override;
    int currentIndex() const override;
    void setTabText(int index, const s3String& text) override;
    s3String tabText(int index) const override;
    int pageIndex(const QWidget* widget) const override;
    s3NoteBookPage* pageAt(int index) const override;
    s3NoteBookPage* currentPage() const override;
    int tabIndexAt(const QPoint& pos) const override;
    bool insertPage(int index, s3NoteBookPage* page) override;
    void removePage(int index) override;

    LRESULT defaultProc(const s3NativeMessage& msg) override;
    // Draws an owner-drawn tab (without visual styles); false when the item
    // is not one of this tab control's.
    bool drawItem(const DRAWITEMSTRUCT& item);
    // With visual styles a pane covers the tab row right of the last tab.
    void updateFillPane();
    s3Pane* fillPane() const { return m_fillPane.data(); }
    ~s3NoteBookBaseWin() override;

    QSize sizeHint() const override;
    QSize sizeAround(const QSize& pages) const override;
    void setGeometry(const QRect& rect) override;
    // Places a page on the tab control's display area.
    void doSize(s3NoteBookPage* page);

private:
    QRect displayRect(const QRect& window) const;
    void writeStyleBits(DWORD bits, bool on);

    QPointer<s3Pane> m_fillPane;
};

class s3NoteBookPageWin : public s3NoteBookPage
{
    Q_OBJECT
public:
    s3NoteBookPageWin(s3NoteBook* noteBook, const s3String& name, const s3String& text, const s3String& scope);

    s3NoteBookPageWin* toNoteBookPageWin() override { return this; }
    void setVisible(bool visible) override;
    // A mnemonic of the tab selects the page: the page takes part while it
    // or its notebook shows, so a hidden page's tab is reached as well.
    bool mnemonicEnabled() const override;
    bool click() override;
    // A control of the page; its window shows when the page is first shown.
    void addPendingChild(s3IWidget* widget);
    static bool showChildNative(s3IWidget* widget);

private:
    std::vector<s3IWidget*> m_pendingChildren;
};
