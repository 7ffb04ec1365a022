#include "commands/s3commandtree.h"

#include "layout/makers/s3interimmakers.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

enum Role { DataRole = Qt::UserRole, HelpRole, HelpCustRole, NodeRole };

QTreeWidgetItem* makeItem(const s3CommandItem& data)
{
    auto* item = new QTreeWidgetItem;
    s3CommandTree::setItemData(item, data);
    for (const s3CommandItem& child : data.children)
        item->addChild(makeItem(child));
    return item;
}

s3CommandItem dumpItem(const QTreeWidgetItem* item)
{
    s3CommandItem data = s3CommandTree::itemData(item);
    for (int i = 0; i < item->childCount(); ++i)
        data.children.append(dumpItem(item->child(i)));
    return data;
}

QList<QTreeWidgetItem*> makeItems(const QVector<s3CommandItem>& items)
{
    QList<QTreeWidgetItem*> made;
    made.reserve(items.size());
    for (const s3CommandItem& data : items)
        made.append(makeItem(data));
    return made;
}

} // namespace

QTreeWidget* s3CommandTree::viewOf(s3IWidget* tree) { return s3InterimTreeView(tree); }

s3CommandTree::s3CommandTree(const s3String& name, QTreeWidget* view) : m_name(name), m_view(view) {}

void s3CommandTree::fill(const s3CommandPage& page)
{
    if (!m_view)
        return;
    m_view->clear();
    append(page);
}

void s3CommandTree::append(const s3CommandPage& page)
{
    if (!m_view)
        return;
    if (!page.title.isEmpty())
        m_title = page.title;
    m_view->setUpdatesEnabled(false);
    m_view->addTopLevelItems(makeItems(page.items));
    m_view->expandToDepth(0);
    m_view->setUpdatesEnabled(true);
}

s3CommandPage s3CommandTree::page() const
{
    s3CommandPage page;
    page.title = m_title;
    if (m_view)
        for (int i = 0; i < m_view->topLevelItemCount(); ++i)
            page.items.append(dumpItem(m_view->topLevelItem(i)));
    return page;
}

int s3CommandTree::itemCount() const
{
    int n = 0;
    if (m_view)
        for (QTreeWidgetItemIterator it(m_view.data()); *it; ++it)
            ++n;
    return n;
}

void s3CommandTree::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    if (onModified)
        onModified(modified);
}

QTreeWidgetItem* s3CommandTree::currentItem() const { return m_view ? m_view->currentItem() : nullptr; }

s3CommandItem s3CommandTree::itemData(const QTreeWidgetItem* item)
{
    s3CommandItem data;
    if (item == nullptr)
        return data;
    data.text = item->text(0);
    data.data = item->data(0, DataRole).toString();
    data.help = item->data(0, HelpRole).toString();
    data.helpCust = item->data(0, HelpCustRole).toString();
    data.isNode = item->data(0, NodeRole).toBool();
    return data;
}

void s3CommandTree::setItemData(QTreeWidgetItem* item, const s3CommandItem& data)
{
    item->setText(0, data.text);
    item->setData(0, DataRole, QString(data.data));
    item->setData(0, HelpRole, QString(data.help));
    item->setData(0, HelpCustRole, QString(data.helpCust));
    item->setData(0, NodeRole, data.isNode);
    item->setToolTip(0, data.help.isEmpty() ? QString(data.data) : QString(data.help));
    item->setChildIndicatorPolicy(data.isNode ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

s3String s3CommandTree::label(const QTreeWidgetItem* item)
{
    if (item == nullptr)
        return s3String();
    const QTreeWidgetItem* folder = item->parent();
    if (folder == nullptr || folder->text(0).isEmpty())
        return item->text(0);
    return folder->text(0) + s3Literal(" - ") + item->text(0);
}

void s3CommandTree::selectFirst()
{
    if (m_view && m_view->topLevelItemCount() > 0) {
        const QSignalBlocker quiet(m_view.data());
        m_view->setCurrentItem(m_view->topLevelItem(0));
    }
}

QTreeWidgetItem* s3CommandTree::insertItem(const s3CommandItem& data)
{
    if (!m_view || m_readOnly)
        return nullptr;
    QTreeWidgetItem* made = makeItem(data);
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr) {
        m_view->addTopLevelItem(made);
    } else if (itemData(current).isNode && current->isExpanded()) {
        current->insertChild(0, made);
    } else if (QTreeWidgetItem* parent = current->parent()) {
        parent->insertChild(parent->indexOfChild(current) + 1, made);
    } else {
        m_view->insertTopLevelItem(m_view->indexOfTopLevelItem(current) + 1, made);
    }
    m_view->setCurrentItem(made);
    setModified(true);
    return made;
}

bool s3CommandTree::deleteCurrent()
{
    QTreeWidgetItem* current = currentItem();
    if (m_readOnly || current == nullptr)
        return false;
    delete current;
    setModified(true);
    return true;
}

bool s3CommandTree::copyCurrent(QVector<s3CommandItem>& clipboard) const
{
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr)
        return false;
    clipboard = {dumpItem(current)};
    return true;
}

bool s3CommandTree::paste(const QVector<s3CommandItem>& clipboard)
{
    if (m_readOnly || clipboard.isEmpty())
        return false;
    for (const s3CommandItem& item : clipboard)
        insertItem(item);
    return true;
}

bool s3CommandTree::expandCurrent(bool expand)
{
    QTreeWidgetItem* current = currentItem();
    if (current == nullptr)
        return false;
    current->setExpanded(expand);
    return true;
}

bool s3CommandTree::find(const s3String& pattern, bool compareCommand, bool backwards)
{
    if (!m_view || pattern.isEmpty())
        return false;
    QList<QTreeWidgetItem*> all;
    for (QTreeWidgetItemIterator it(m_view.data()); *it; ++it)
        all.append(*it);
    if (all.isEmpty())
        return false;
    const int start = all.indexOf(currentItem());
    for (int step = 1; step <= all.size(); ++step) {
        const int i = ((backwards ? start - step : start + step) % all.size() + all.size()) % all.size();
        const s3CommandItem data = itemData(all[i]);
        if (data.text.contains(pattern, Qt::CaseInsensitive) ||
            (compareCommand && data.data.contains(pattern, Qt::CaseInsensitive))) {
            for (QTreeWidgetItem* p = all[i]->parent(); p; p = p->parent())
                p->setExpanded(true);
            m_view->setCurrentItem(all[i]);
            return true;
        }
    }
    return false;
}
