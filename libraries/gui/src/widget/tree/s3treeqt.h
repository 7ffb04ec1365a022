#pragma once

// The tree in the Qt look: a tree pane holding one s3TreeView over its own
// s3TreeModel. Screens fill it row by row through setWidgetData; the command
// overview selects, searches, copies, cuts, pastes, inserts and removes
// entries and saves pages through it. Around a refill with redrawing off it
// keeps the selection and the top row by the idents of their entries.
#include "widget/tree/s3tree.h"
#include "widget/tree/s3treemodel.h"

class s3TreeModelIndexCompare;
class s3TreeView;

class s3TreeQt : public s3Tree
{
    Q_OBJECT
public:
    s3TreeQt(s3IWidget* parent, const QRect& geometry);
    ~s3TreeQt() override;

    s3TreeQt* toTreeQt() override { return this; }

    void itemDataChanged(s3TreeItem* item) override;
    void resetData() override;
    void setRedraw(bool on) override;
    void setShowSelectionAlways(bool) override {}
    void setDefaultInfoText(const s3String& text) override { m_model.setDefaultInfoText(text); }
    s3String defaultInfoText() const override { return m_model.defaultInfoText(); }
    void setTreeImages(const s3String& nodeOpen, const s3String& nodeClosed, const s3String& leaf) override;
    void setSelectionAndFocus(int rowIndex) override;
    void setSelection(int rowIndex, bool withItemEvents) override;
    int getSelectionRowIndex() override;
    bool find(const s3String& word, bool textAndData, bool backward) override;
    void setItemImage(s3TreeItem* item, const s3TreeImageInfo& image) override;
    int getCount() override { return m_model.itemCount(); }
    void expandFirstLevel() override;
    bool dumpItems(QTextStream& stream) override;

    // One cell of a server row: the row index and the logical column of the
    // tree info. Cells out of range are traced and dropped.
    void setWidgetData(const s3WidgetDataItem& item) override;
    void setChildInfo(const s3ChildInfo& childInfo) override;
    void sizeChanged(int width, int height) override;
    bool focusNextPrevChild(bool next) override;

    s3TreeModel* model() { return &m_model; }
    const s3TreeModel* model() const { return &m_model; }
    // The view, after it has heard of every row.
    s3TreeView* view() const
    {
        announceRows();
        return m_treeView;
    }
    // The first selected index; invalid when none.
    QModelIndex selectedIndex() const;
    // Without item events the selection changes quietly; an invalid index
    // clears the selection.
    void selectIndex(const QModelIndex& index, bool withItemEvents);
    bool isNode(const QModelIndex& index) const { return m_model.isNode(index); }
    bool isExpanded(const QModelIndex& index) const;
    void setExpanded(const QModelIndex& index, bool expanded);
    // Expands or collapses every node of the subtree; selectLast selects its
    // last entry quietly.
    void setSubtreeExpanded(const QModelIndex& index, bool expand, bool selectLast);
    // Scrolls a just expanded node's visible subtree into view.
    void showExpandedSubtree(const QModelIndex& index);
    QModelIndex appendItem(const s3TreeItemData& data, const QModelIndex& parent);
    QModelIndex insertItem(const s3TreeItemData& data, const QModelIndex& at);
    bool pasteItem(const s3TreeItem* item, const QModelIndex& at);
    // The buffer (the caller's) receives a deep copy of the entry.
    bool copyItem(const QModelIndex& index, s3TreeItem*& buffer);
    // False when nothing was removed, a read-only tree included.
    bool removeItem(const QModelIndex& index);
    QModelIndex findIndex(const s3TreeModelIndexCompare& compare, bool backward);
    QModelIndex topIndex() const;
    s3String indexText(const QModelIndex& index) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    int appendLayoutItem(const s3TreeItemData& data, int parentRow) override;

private slots:
    void viewFocusIn();
    void viewFocusOut();

private:
    // Rows filled cell by cell reach the view in runs; whatever hands an
    // index to the view or asks it about rows lets it hear of all first.
    void announceRows() const { const_cast<s3TreeModel&>(m_model).announceHeldRows(); }

    s3TreeModel m_model;
    s3TreeView* m_treeView = nullptr;
    int m_redrawLockCount = 0;
    // The entry whose rows the server's filling last found expanded, until a
    // collapse or a removal: its further children need not ask the view.
    const s3TreeItem* m_expandedParent = nullptr;
    QList<s3String> m_savedSelectionPath;
    QList<s3String> m_savedTopPath;
};

// The idents from the first level down to the entry; empty for an invalid index.
QList<s3String> s3TreeIdentPath(const QModelIndex& index);
// The entry of the path, or its deepest existing ancestor; invalid when not
// even the first entry exists.
QModelIndex s3TreeIndexFromIdentPath(const QList<s3String>& path, const s3TreeModel* model);

namespace s3TreeQtPrivate {
// The picture of an image at a size: an icon-font glyph for a coloured image,
// else the named image; a null pixmap (traced) when it cannot be had.
s3Pixmap treeImageInfoToPixmap(const s3TreeImageInfo& image, const QSize& size);
} // namespace s3TreeQtPrivate
