#pragma once

// The item model behind the Qt look of the tree: one column over s3TreeItem
// objects below an invisible root. Beside answering the view it keeps every
// entry in display order: the position in that list is the entry's row index,
// through which screens address rows, selections are reported and searches
// run. An entry's model index is made from the entry itself (its position
// among its siblings is kept in the entry), so that a parent is found without
// walking the tree and a tree of 100,000 entries needs no index objects.
#include "widget/s3postedonce.h"
#include "widget/tree/s3treeitem.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QVector>

#include <functional>

class s3TreeModelIndexCompare;

class s3TreeModel : public QAbstractItemModel
{
public:
    s3TreeModel();
    ~s3TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A new last child of the parent (invalid: the root); its index.
    QModelIndex appendItem(const s3TreeItemData& data, const QModelIndex& parent);
    // The same, but views learn of the row together with the rows appended
    // after it to the same parent: in one announcement when the appends move
    // to another parent, when anything else changes the model, when
    // announceHeldRows is called, or at the latest when events are next
    // processed. Until then the row is counted in the display order (row
    // indexes, search, iteration) but not by rowCount or index, and changes
    // of its data are not signalled.
    QModelIndex appendItemHeld(const s3TreeItemData& data, const QModelIndex& parent);
    void announceHeldRows();
    bool isHeld(const s3TreeItem* item) const;
    // A copy of the data, or of the item with its subtree, at the target: first
    // child of the root (invalid target) or of a node (with intoNode, or a node
    // without children), else the next sibling of the target.
    QModelIndex insertItem(const s3TreeItemData& data, const QModelIndex& target, bool intoNode);
    QModelIndex insertItem(const s3TreeItem* item, const QModelIndex& target, bool intoNode);
    bool removeItem(const QModelIndex& index);
    void resetData();
    int itemCount() const { return m_displayOrder.size(); }

    s3String text(const QModelIndex& index, bool withParent) const;
    bool setText(const QModelIndex& index, const s3String& text);
    s3String dataText(const QModelIndex& index) const;
    bool setDataText(const QModelIndex& index, const s3String& text);
    s3String infoText(const QModelIndex& index) const;
    bool setInfoText(const QModelIndex& index, const s3String& text);
    s3String help(const QModelIndex& index) const;
    bool setHelp(const QModelIndex& index, const s3String& text);
    s3String helpCust(const QModelIndex& index) const;
    bool setHelpCust(const QModelIndex& index, const s3String& text);
    s3String parentText(const QModelIndex& index) const;
    void setPixmap(const QModelIndex& index, const s3Pixmap& pixmap);
    bool isNode(const QModelIndex& index) const;
    void setNode(const QModelIndex& index, bool node);
    // An invalid index changes the root.
    void setHasChildren(const QModelIndex& index, bool hasChildren);
    int level(const QModelIndex& index) const;
    QVariant itemRoleData(const QModelIndex& index, int itemRole) const;
    bool setItemRoleData(const QModelIndex& index, const QVariant& value, int itemRole);

    void setTreeImages(const s3Pixmap& nodeOpen, const s3Pixmap& nodeClosed, const s3Pixmap& leaf);
    // Counts the calls of setTreeImages: the pictures of entries without
    // their own changed with each.
    int treeImagesChanges() const { return m_treeImagesChanges; }
    void setDefaultInfoText(const s3String& text) { m_defaultInfoText = text; }
    s3String defaultInfoText() const { return m_defaultInfoText; }

    s3TreeItem* rootItem() const { return m_rootItem; }
    // The root for an invalid index.
    s3TreeItem* itemFromIndex(const QModelIndex& index) const;
    // Null for an invalid index.
    s3TreeItem* itemOf(const QModelIndex& index) const;
    // A deep copy the caller owns; null for an index without item.
    s3TreeItem* copyItem(const QModelIndex& index) const;

    // Invalid for the root and for an entry of no tree of this model.
    QModelIndex indexOfItem(const s3TreeItem* item) const;
    // -1 when the index is no entry of the model.
    int rowOfIndex(const QModelIndex& index) const;
    QModelIndex indexOfRow(int row) const;
    // The parent that a new last entry of the level gets: the nearest
    // ancestor-or-self of the last entry whose level is lower.
    QModelIndex parentIndexForLevel(int level) const;

    using Criteria = std::function<bool(const QModelIndex&)>;
    // The next match after the start with wrap-around, or with backward the
    // last match before it (else the last of all); invalid when none.
    QModelIndex find(const Criteria& criteria, const QModelIndex& start, bool backward) const;
    QModelIndex findNext(const Criteria& criteria, const QModelIndex& start) const;
    QModelIndex findPrevious(const Criteria& criteria, const QModelIndex& start) const;

private:
    void createRootItem();
    // The list position the entry got, -1 when it was refused; the hint is
    // the predecessor's row when the caller knows it.
    int addItemIntoModelIndexHashAndList(s3TreeItem* item, int previousRowHint = -1);
    void addChildrenToModelIndexHashAndList(s3TreeItem* item);
    QModelIndex insertCopy(s3TreeItem* copy, const QModelIndex& target, bool intoNode);

    // The parent whose children from m_heldFirst on are not announced yet.
    s3TreeItem* m_heldParent = nullptr;
    int m_heldFirst = 0;
    s3PostedOnce m_announcement;
    int m_treeImagesChanges = 0;
    s3TreeItem* m_rootItem = nullptr;
    QVector<s3TreeItem*> m_displayOrder;
    QIcon m_nodeIcon;
    s3Pixmap m_leafPixmap;
    s3String m_defaultInfoText;
};

// Walks the model in display order, over all entries or one entry's subtree.
class s3TreeModelIterator
{
public:
    // An invalid start means the first entry.
    s3TreeModelIterator(const s3TreeModel* model, const QModelIndex& start, bool subtreeOnly);
    bool hasNext() const { return m_current.isValid(); }
    QModelIndex next();
    int level() const;

private:
    const s3TreeModel* m_model;
    QModelIndex m_current;
    int m_currentRow = -1;
    bool m_subtreeOnly;
    int m_startLevel = -1;
};
