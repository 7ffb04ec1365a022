#pragma once

// The input handler of both tree looks: turns double clicks, selection changes
// and expanding or collapsing into the screen events DblClick, Selection and
// ExpandingOrCollapsing, and answers the frame's questions about the tree: the
// value text of its events (the data text of the entry) and whether the
// selection changed. A tree is read-only until its owner allows changes.
#include "event/s3inputhandlerbase.h"

#include <QModelIndex>

struct s3ChildInfo;
class s3Tree;
class s3TreeItemWin;

class s3InputHandlerTree : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerTree(s3Tree* tree, s3ChildInfo* childInfo);

    s3Tree* tree() const { return m_tree; }

    // The item index is the row the events refer to (-1 none); while an
    // expanding event is being sent, the column index is that of the expand
    // buttons.

    void doDoubleClick();
    // The view has already changed the expansion of the index.
    void doItemExpandingOrCollapsing(const QModelIndex& index);
    // The native control is about to expand or collapse the entry.
    void doItemExpandingOrCollapsingWin(s3TreeItemWin* item);
    void doSelectionChanged();

    // The data text of the entry at the item index: the field text of events.
    s3String text() const override;
    s3String valueText() const { return text(); }
    // The selected row differs from the item index.
    bool changed() const override;
    // A tree with entries may always change its selection.
    bool mayChange(bool check) const override;
    // The selected row becomes the accepted one.
    void saveValue() override;
    bool acceptValueAfterAnswer(bool accepted);
    // Selects the item index's row again, without events.
    void restoreValue() override;

    // The context-menu entries (action names) the tree offers now.
    QStringList contextMenuActions() const;

private:
    s3Tree* m_tree;
};
