#pragma once

// The tree in the native look: a tree pane hosting one tree-view control
// (s3TreeBaseWin) that it drives with TVM_ messages. Its rows are
// s3TreeItemWin objects; the list of them in display order gives each its row
// index. Screens fill it cell by cell; the command overview walks, inserts,
// deletes, copies and inserts subtrees and saves pages through it.
#include "widget/tree/s3tree.h"
#include "widget/tree/s3treeitem.h"
#include "widget/tree/s3treeitemwin.h"

#include <QVector>

#include <memory>
#include <vector>

class s3ImageLoaderSet;
class s3TreeBaseWin;
class s3TreeImageListWin;

// The search of the native tree: the word in an entry's text (field 0), its
// data text (1) or either (2).
struct s3TreeItemSearch
{
    s3String word;
    bool caseSensitive = false;
    bool wholeWord = false;
    int field = 0;
    bool matches(const s3TreeItemWin* item) const;
};

class s3TreeWin : public s3Tree
{
    Q_OBJECT
public:
    s3TreeWin(s3IWidget* parent, const QRect& geometry, bool linesAtRoot);
    ~s3TreeWin() override;

    s3TreeWin* toTreeWin() override { return this; }

    s3TreeBaseWin* treeBaseWin() const { return m_control; }
    // The control's window handle, 0 without tree or control.
    static WId treeViewHwnd(const s3TreeWin* tree);

    // Items.
    s3TreeItemWin* getItemWin(int rowIndex) const;
    int getRowIndex(const s3TreeItemWin* item) const;
    int getCount() override;
    void addToItemList(s3TreeItemWin* item);
    void removeFromItemList(s3TreeItemWin* item);
    s3TreeItemWin* itemFromHandle(HTREEITEM handle) const;
    s3TreeItemWin* parentItem(const s3TreeItemWin* item) const;
    s3TreeItemWin* selectedItem() const;
    s3TreeItemWin* firstVisibleItem() const;
    int baseLevel() const { return m_baseLevel; }
    // The item goes below the parent (null: the root), after the sibling, or
    // first or last; false for a leaf parent or a refused insertion.
    bool insertItem(s3TreeItemWin* item, s3TreeItemWin* parent, s3TreeItemWin* after, bool first);
    // First child of an expanded or childless node, else the next sibling;
    // nothing on a read-only tree.
    bool insertItemAt(s3TreeItemWin* item, s3TreeItemWin* position);
    // False when nothing was deleted, a read-only tree included.
    bool deleteItem(s3TreeItemWin* item);

    // Selection, scrolling and expansion.
    void setSelectionWin(s3TreeItemWin* item, bool routeEvents);
    void setSelection(int rowIndex, bool routeEvents) override;
    void setSelectionAndFocus(int rowIndex) override;
    int getSelectionRowIndex() override;
    // Selects the entry at a point of the control, with item events.
    void setSelectionAt(const QPoint& point);
    void setFirstVisibleItem(s3TreeItemWin* item, bool routeEvents);
    void expandFirstLevel() override;
    void setSubtreeExpanded(s3TreeItemWin* item, bool expand);
    // Any expansion or collapse the rows' own filling did not make: the next
    // row below a parent expands it again.
    void expansionChanged() { m_expandedParent = nullptr; }
    // A row's text, images or child indicator changed: the control asks for
    // them when it paints, so it is asked to paint once until it did.
    void rowChanged();
    // The control asked for a row's values: it paints, or measured a row.
    void rowsShown() { m_repaintAsked = false; }
    void setShowSelectionAlways(bool on) override;

    // Images and texts.
    void setDefaultInfoText(const s3String& text) override { m_defaultInfoText = text; }
    s3String defaultInfoText() const override { return m_defaultInfoText; }
    // Replaces the default images; called again it rebuilds the image lists.
    void setTreeImages(const s3String& nodeOpen, const s3String& nodeClosed, const s3String& leaf) override;
    void initTreeViewImageLists();
    // The image list index of an image, loaded on first use; -1 when it
    // cannot be had (the controller is told why).
    int imageIndex(const s3TreeImageInfo& info);
    int nodeOpenImageIndex() const { return m_nodeOpenImageIndex; }
    int nodeClosedImageIndex() const { return m_nodeClosedImageIndex; }
    int itemImageIndex() const { return m_itemImageIndex; }
    void setItemImage(s3TreeItem* item, const s3TreeImageInfo& image) override;

    // Search.
    bool find(const s3String& word, bool searchData, bool backwards) override;
    s3TreeItemWin* findItem(const s3TreeItemSearch& search, bool backwards, bool select);
    s3TreeItemWin* findNext(const s3TreeItemSearch& search);
    s3TreeItemWin* findPrevious(const s3TreeItemSearch& search);

    void setRedraw(bool on) override;
    void resetData() override;
    void sizeChanged(int width, int height) override;
    // The pane's focus passes on to the control.
    void focusChanged(bool in) override;

    // Server rows, the dump and subtree transfer.
    void setWidgetData(const s3WidgetDataItem& item) override;
    s3TreeItemWin* addNewItem(int rowIndex, s3TreeItemWin* parent, s3TreeItemWin* after, bool first, const s3TreeItemWin* source);
    void levelPosition(s3TreeItemWin* item, int level, s3TreeItemWin*& parent, s3TreeItemWin*& after);
    bool dumpItems(QTextStream& stream) override;
    int dumpSubtree(QTextStream& stream, s3TreeItemWin* item);
    // Copies of the item and its subtree, each with its level relative to
    // the item (which counts as the base level) in its row index.
    void copySubtree(std::vector<s3TreeItemWin>& copies, s3TreeItemWin* item);
    // Inserts copies at the position (null: the selection); false without
    // inserting when the base level is not 0, and when any entry failed.
    bool insertSubtree(const std::vector<s3TreeItemWin>& copies, s3TreeItemWin* position);

protected:
    int appendLayoutItem(const s3TreeItemData& data, int parentRow) override;

private:
    bool insertIntoControl(s3TreeItemWin* parent, HTREEITEM after, s3TreeItemWin* item);
    // Whether a row just inserted, without children, comes after every row
    // of the list.
    bool endsList(const s3TreeItemWin* item) const;
    // Deletes the row with its subtree, whatever the read-only state.
    bool removeRow(s3TreeItemWin* item);
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void releaseImageLists();

    s3TreeBaseWin* m_control = nullptr;
    QVector<s3TreeItemWin*> m_itemList;
    s3String m_defaultInfoText;
    std::unique_ptr<s3ImageLoaderSet> m_imageLoaderSet;
    std::unique_ptr<s3TreeImageListWin> m_imageListWin;
    int m_nodeOpenImageIndex = -1;
    int m_nodeClosedImageIndex = -1;
    int m_itemImageIndex = -1;
    s3TreeImageInfo m_nodeOpenImage;
    s3TreeImageInfo m_nodeClosedImage;
    s3TreeImageInfo m_itemImage;
    int m_redrawOffCount = 0;
    s3TreeItemPathIDWin m_savedSelection;
    s3TreeItemPathIDWin m_savedTopItem;
    int m_baseLevel = 0;
    bool m_singleClick = false;
    // While a row inserted as the last child of its parent is listed.
    bool m_insertingLast = false;
    // The parent the rows' filling expanded last, while nothing else changed
    // an expansion or deleted a row: its further children need no expanding.
    const s3TreeItemWin* m_expandedParent = nullptr;
    // Whether the control was asked to paint and has not asked for a row's
    // values since. A hidden control, one with redraw off or without room
    // paints in full (and asks) once it is shown, drawn again or resized.
    bool m_repaintAsked = false;
};
