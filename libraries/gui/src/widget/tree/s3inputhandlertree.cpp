/*
 * Turns what happens in a tree widget into screen events, for the Qt and the native look alike.
 * The item index is the hinge: it holds the row last accepted, and selection changes, the event
 * text, changed, saveValue and restoreValue all work by comparing, reading or setting it against
 * the tree's selected row. Work on single entries first finds out which look the tree has and then
 * goes through that look's own items or model.
 */
#include "widget/tree/s3inputhandlertree.h"

#include "event/s3event.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/tree/s3tree.h"
#include "widget/tree/s3treeitemwin.h"
#include "widget/tree/s3treemodel.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treewin.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(142))
        s3TestausProxy::instance()->write(text);
}

} // namespace

s3InputHandlerTree::s3InputHandlerTree(s3Tree* tree, s3ChildInfo* childInfo)
    : s3InputHandlerBase(tree, s3RefFontDescriptor::find(s3String("font_dlg")), false, false, childInfo), m_tree(tree)
{
    // A tree takes no changes until its owner allows them.
    setReadOnly(true);
}

void s3InputHandlerTree::doDoubleClick()
{
    trace(s3String("s3InputHandlerTree::doDoubleClick()"));
    if (eventsOn())
        s3ProcessDoubleClick(m_tree);
}

void s3InputHandlerTree::doItemExpandingOrCollapsing(const QModelIndex& index)
{
    s3TreeQt* tree = s3IWidget::toTreeQt(m_tree);
    if (!tree)
        return;
    tree->selectIndex(index, false);
    tree->showExpandedSubtree(index);
    // The column index names the expand column only while the event is sent, and must return to -1
    // afterwards so that later events do not seem to come from that column. A tree without such a
    // column gives -1 here as well.
    setColumnIndex(m_tree->logicalColumnOf(s3TreeInfo::buttonExpand));
    s3ProcessExpandingOrCollapsing(m_tree);
    setColumnIndex(-1);
}

void s3InputHandlerTree::doItemExpandingOrCollapsingWin(s3TreeItemWin* item)
{
    // The flag is tested here as well as in trace, because the arguments would otherwise be built
    // on each call and would read through a null item.
    if (glob::testFlags()->contains(142) && item)
        trace(s3String("s3InputHandlerTree::doItemExpandingOrCollapsingWin(%1)")
                  .arg(s3FormatKeyValue("treeItemWin -> isNode()", item->isNode()) + s3FormatKeyValue("treeItemWin -> text(false)", QString(item->text(false))) + s3FormatKeyValue("treeItemWin -> data()", QString(item->dataText()))));
    s3TreeWin* tree = s3IWidget::toTreeWin(m_tree);
    if (!tree)
        return;
    tree->setSelectionWin(item, false);
    setColumnIndex(m_tree->logicalColumnOf(s3TreeInfo::buttonExpand));
    s3ProcessExpandingOrCollapsing(m_tree);
    setColumnIndex(-1);
}

void s3InputHandlerTree::doSelectionChanged()
{
    trace(s3String("s3InputHandlerTree::doSelectionChanged()"));
    if (!m_tree)
        return;
    const int row = m_tree->getSelectionRowIndex();
    // With item events off the row is still taken over, silently; otherwise changed() would later
    // report a selection that no event is due for.
    if (!m_tree->itemEventsOn()) {
        setItemIndex(row);
        return;
    }
    // A repeated notification of the same row ends here. Going from row 3 to 5 sends one event,
    // and a second report of 5 sends none.
    if (row == itemIndex())
        return;
    // The index must be set before the event goes out, since text() reads the entry at the item
    // index and would otherwise deliver the previous entry's data.
    setItemIndex(row);
    if (eventsOn())
        s3ProcessSelection(m_tree);
}

s3String s3InputHandlerTree::text() const
{
    if (s3TreeWin* tree = s3IWidget::toTreeWin(m_tree)) {
        const s3TreeItemWin* item = tree->getItemWin(itemIndex());
        return item ? item->dataText() : s3String();
    }
    if (s3TreeQt* tree = s3IWidget::toTreeQt(m_tree))
        return tree->model()->dataText(tree->model()->indexOfRow(itemIndex()));
    return s3String();
}

bool s3InputHandlerTree::changed() const
{
    // Without a tree the row counts as -1, so only an item index of -1 then passes as unchanged.
    const int row = m_tree ? m_tree->getSelectionRowIndex() : -1;
    trace(s3String("s3InputHandlerTree::changed() %1").arg(s3FormatKeyValue("rowIndex", row) + s3FormatKeyValue("eventRowIndex()", itemIndex())));
    return row != itemIndex();
}

// The argument plays no part. Entries outweigh the read-only state, as selecting is possible in a
// read-only tree too; only an empty tree depends on that state.
bool s3InputHandlerTree::mayChange(bool) const
{
    if (m_tree && m_tree->getCount() > 0)
        return true;
    return !isReadOnly();
}

void s3InputHandlerTree::saveValue()
{
    if (m_tree)
        setItemIndex(m_tree->getSelectionRowIndex());
}

// The argument is not consulted: the selected row becomes the accepted one in either case, and the
// result is always false.
bool s3InputHandlerTree::acceptValueAfterAnswer(bool)
{
    saveValue();
    return false;
}

void s3InputHandlerTree::restoreValue()
{
    if (m_tree)
        m_tree->setSelection(itemIndex(), false);
}

QStringList s3InputHandlerTree::contextMenuActions() const
{
    QStringList actions;
    if (!m_tree)
        return actions;
    actions << QStringLiteral("Properties");
    // A read-only tree offers just properties and copying here; the entries that alter its content
    // are kept for the other branch.
    if (m_tree->isReadOnly()) {
        actions << QStringLiteral("EditCopy");
    } else {
        actions << QStringLiteral("NeuOrdner") << QStringLiteral("NeuKommando") << QStringLiteral("SeitenUeberschrift")
                << QStringLiteral("KommandosSpeichern") << QStringLiteral("EditCut") << QStringLiteral("EditCopy")
                << QStringLiteral("EditPaste") << QStringLiteral("EditDelete");
        if (m_tree->offerReadCommandsFile())
            actions << QStringLiteral("KommandosDateiEinlesen");
        if (m_tree->offerSaveCommandsAs())
            actions << QStringLiteral("KommandosSpeichernUnter");
    }
    // Expanding and collapsing are offered only when the selected entry is a node, in read-only
    // trees too. With nothing selected, node stays false.
    bool node = false;
    if (s3TreeWin* tree = s3IWidget::toTreeWin(m_tree)) {
        const s3TreeItemWin* item = tree->selectedItem();
        node = item && item->isNode();
    } else if (s3TreeQt* tree = s3IWidget::toTreeQt(m_tree)) {
        const QModelIndex index = tree->selectedIndex();
        node = index.isValid() && tree->model()->isNode(index);
    }
    if (node)
        actions << QStringLiteral("OrdnerAufklappen") << QStringLiteral("OrdnerZuklappen");
    return actions;
}
