#pragma once

// The input handler of both tree looks: turns double clicks, selection changes
// and expanding or collapsing into the screen events DblClick, Selection and
// ExpandingOrCollapsing, and answers the frame's questions about the tree: the
// value text of its events (the data text of the entry) and whether the
// selection changed. A tree is read-only until its owner allows changes.
#include "event/s3inputhandlerbase.h"

#include <QModelIndex>

class s3ChildInfo;
class s3Tree;
class s3TreeItemWin;

class s3InputHandlerTree : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerTree(s3Tree* tree, const s3ChildInfo* childInfo);

    s3Tree* tree() const { return m_tree; }

    // The row the events refer to (-1 none) and, while an expanding event is
    // being sent, the column of the expand buttons.
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int row) { m_itemIndex = row; }
    int columnIndex() const { return m_columnIndex; }
    void setColumnIndex(int column) { m_columnIndex = column; }
    // Whether the tree's window takes user events.
    bool eventsOn() const;

    void doDoubleClick();
    // The view has already changed the expansion of the index.
    void doItemExpandingOrCollapsing(const QModelIndex& index);
    // The native control is about to expand or collapse the entry.
    void doItemExpandingOrCollapsingWin(s3TreeItemWin* item);
    void doSelectionChanged();

    // The data text of the entry at the item index: the field text of events.
    virtual s3String valueText() const;
    // The selected row differs from the item index.
    virtual bool changed() const;
    virtual bool mayChange() const;
    virtual void acceptValue();
    virtual bool acceptValueAfterAnswer(bool accepted);
    // Selects the item index's row again, without events.
    virtual void restoreValue();

    // The context-menu entries (action names) the tree offers now.
    QStringList contextMenuActions() const;

private:
    s3Tree* m_tree;
    int m_itemIndex = -1;
    int m_columnIndex = -1;
};
