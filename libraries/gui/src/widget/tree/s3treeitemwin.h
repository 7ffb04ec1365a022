#pragma once

// The entries of the native tree: every row of the tree control carries one
// s3TreeItemWin, whose address travels in the row's lParam; the control holds
// the structure. The walker visits the control's rows in display order, and a
// path of idents finds an entry again after the tree was rebuilt.
#include "widget/tree/s3treeitem.h"

#include <platform/commctrl.h>

#include <QList>

class s3TreeWin;

class s3TreeItemWin : public s3TreeItem
{
public:
    s3TreeItemWin();
    explicit s3TreeItemWin(const s3TreeItemData& data);
    // The data, has-children flag, picture and row index; no tree, image
    // indices or handle.
    s3TreeItemWin(const s3TreeItemWin& other);
    ~s3TreeItemWin() override;

    // The control's parent row; null without tree.
    s3TreeItemWin* parent() const override;
    // Default images follow the kind; images of its own stay.
    void setNode(bool node) override;
    bool setData(const s3TreeItemData& data) override;
    void setHasChildren(bool hasChildren) override;
    // Both at once, as a server row's status sets them: one change of the
    // control's row.
    void setKind(bool node, bool hasChildren);

    void setText(const s3String& text);
    void setInfoText(const s3String& text) { m_itemData.setInfoText(text); }
    const s3String& infoText() const { return m_itemData.infoText(); }
    // The info text, or the tree's default one for a leaf without.
    s3String toolTipText() const;

    // Binding to a tree asks its controller for the entry's picture.
    void setTree(s3TreeWin* tree);
    s3TreeWin* tree() const { return m_tree; }
    // A negative index means the default image for the kind.
    void setImages(int image, int selectedImage);
    void setImage(int index) { setImages(index, index); }
    // Remembers the picture, so that the entry keeps it when it is copied
    // into another tree.
    void setImage(const s3TreeImageInfo& info);
    const s3TreeImageInfo& imageInfo() const { return m_imageInfo; }
    int image(bool selected) const { return selected ? m_selectedImage : m_image; }
    int defaultImage(bool selected) const;

    // Set once, when the control inserted the row; enters the tree's list.
    void setHandle(HTREEITEM handle);
    HTREEITEM handle() const { return m_handle; }
    void setRowIndex(int row) { m_rowIndex = row; }
    int rowIndex() const { return m_rowIndex; }

    // The tree's base level plus the number of ancestors; false without control.
    bool getLevel(int& level) const;
    bool isExpanded() const;
    // Program-driven: reports nothing.
    // False when the control refused it.
    bool setExpanded(bool expand);
    // Children present in the control.
    int childCount() const;

private:
    friend class s3TreeWin;
    // Takes the images (negative: the default for the kind); whether they
    // changed.
    bool takeImages(int image, int selectedImage);
    // The row shows what the entry holds (the control asks for its text,
    // images and child indicator): a change only needs painting again.
    void redrawRow();

    s3TreeWin* m_tree = nullptr;
    // The control's parent row, kept when the row went in.
    s3TreeItemWin* m_parentWin = nullptr;
    s3TreeImageInfo m_imageInfo;
    // The handle before the narrow fields: they then fill the entry without
    // holes, and a million entries take a smaller allocation each.
    HTREEITEM m_handle = nullptr;
    // Whether the tree's list holds the entry.
    bool m_listed = false;
    int m_image = -1;
    int m_selectedImage = -1;
    int m_rowIndex = -1;
};

// The rows of a native tree in display order of the fully expanded tree.
class s3TreeWinItemIterator
{
public:
    // From the first root row; starting at the selection, the first step
    // yields the row after the selected one.
    s3TreeWinItemIterator(s3TreeWin* tree, bool startAtSelection);
    // From the item (null: the first root row), over its subtree only or, with
    // walkBeyondStart, on through the rest of the tree.
    s3TreeWinItemIterator(s3TreeWin* tree, s3TreeItemWin* start, bool walkBeyondStart);

    s3TreeItemWin* next();
    // The level of the current row, the start counting as the base level.
    int level() const { return m_level; }

private:
    s3TreeWin* m_tree;
    s3TreeItemWin* m_start;
    s3TreeItemWin* m_current = nullptr;
    bool m_walkBeyondStart;
    int m_level;
};

// An entry remembered by the idents from its first-level ancestor down to it.
class s3TreeItemPathIDWin
{
public:
    void clear();
    void setItem(s3TreeItemWin* item);
    // The entry, or the deepest ancestor found; null when none.
    s3TreeItemWin* getItem() const;
    bool isEmpty() const { return m_itemPath.isEmpty(); }

private:
    s3TreeWin* m_tree = nullptr;
    QList<s3String> m_itemPath;
};
