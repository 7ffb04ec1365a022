/*
 * Keeps a tree entry's texts together with its place in the tree, and turns image names into image
 * descriptions. A parent owns its children: copying an entry copies the subtree and deleting it
 * deletes the subtree, both with a work list in place of recursion. Levels are written when a
 * child is inserted, while the row is only a remembered hint that is checked when it is used. The
 * setters report whether they took a change.
 */
#include "widget/tree/s3treeitem.h"

#include <core/s3imagenames.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

namespace {

s3String trimmedBlanks(const s3String& text)
{
    s3String out = text;
    out.trimBlanks();
    return out;
}

} // namespace

// The data is trimmed here just as in setData, so both ways in store the same form; text and help
// stay as given.
s3TreeItemData::s3TreeItemData(const s3String& text, const s3String& data, const s3String& help, const s3String& helpCust)
    : m_text(text), m_data(trimmedBlanks(data)), m_help(help), m_helpCust(helpCust)
{
}

void s3TreeItemData::setData(const s3String& data)
{
    m_data = trimmedBlanks(data);
}

void s3TreeItemData::setInfoText(const s3String& text)
{
    m_infoText = trimmedBlanks(text);
}

// The pixmap that roleData hands out is not compared: data differing only in it counts as equal,
// and s3TreeItem::setData then keeps what it has.
bool s3TreeItemData::operator==(const s3TreeItemData& other) const
{
    return m_node == other.m_node && m_text == other.m_text && m_data == other.m_data && m_infoText == other.m_infoText && m_help == other.m_help && m_helpCust == other.m_helpCust;
}

int s3TreeItem::s_count = 0;

s3TreeItem::s3TreeItem()
{
    ++s_count;
}

s3TreeItem::s3TreeItem(const s3TreeItemData& data) : m_itemData(data)
{
    ++s_count;
}

s3TreeItem::s3TreeItem(const s3TreeItem& other) : m_itemData(other.m_itemData), m_hasChildren(other.m_hasChildren)
{
    ++s_count;
    // Iterative, so that a deep subtree cannot exhaust the stack.
    QList<QPair<const s3TreeItem*, s3TreeItem*>> pending{{&other, this}};
    while (!pending.isEmpty()) {
        const auto [source, copy] = pending.takeLast();
        for (const s3TreeItem* child : source->m_children) {
            if (!child)
                continue;
            auto* childCopy = new s3TreeItem(child->m_itemData);
            childCopy->m_hasChildren = child->m_hasChildren;
            // Appended while it still has no children, so insertChild sets its level directly; its
            // own children follow when the pair is taken from the list.
            copy->appendChild(childCopy);
            pending.append({child, childCopy});
        }
    }
}

// The entry does not take itself out of its parent's list; whoever deletes a single child calls
// removeChild first.
s3TreeItem::~s3TreeItem()
{
    --s_count;
    if (glob::testFlags()->contains(441))
        s3TestausProxy::instance()->write(s3String("s3TreeItem::~s3TreeItem") + s3FormatKeyValue("s_count", s_count));
    // Children go without recursion on the stack: their lists are emptied first.
    QList<s3TreeItem*> doomed = m_children;
    m_children.clear();
    while (!doomed.isEmpty()) {
        s3TreeItem* item = doomed.takeLast();
        if (!item)
            continue;
        // The grandchildren must be taken over before the list is cleared, or they would leak.
        // With A over B over C, B is deleted with an empty list and C follows from the work list,
        // so destructors nest only one deep.
        doomed += item->m_children;
        item->m_children.clear();
        delete item;
    }
}

bool s3TreeItem::setData(const s3TreeItemData& data)
{
    if (data == m_itemData)
        return false;
    m_itemData = data;
    forgetMeasuredWidth();
    return true;
}

// A leaf "Print" below "File" gives "File - Print". Only the direct parent is named, since
// parentText asks for its text without a parent; nodes and entries whose parent text is empty give
// their own text alone.
s3String s3TreeItem::text(bool withParent) const
{
    if (withParent && !isNode()) {
        const s3String parent = parentText();
        if (!parent.isEmpty())
            return parent + s3String(" - ") + m_itemData.text();
    }
    return m_itemData.text();
}

s3String s3TreeItem::parentText() const
{
    const s3TreeItem* p = parent();
    return p ? p->text(false) : s3String();
}

// The control character 0x18 separates the two parts. The parent does not enter, so entries with
// equal text and data share an ident wherever they hang.
s3String s3TreeItem::getIdent() const
{
    return text(false) + QChar(0x18) + dataText();
}

QVariant s3TreeItem::roleData(int column, int role) const
{
    if (column != 0)
        return QVariant();
    switch (role) {
    case s3TreeItemText: return QVariant(QString(m_itemData.text()));
    case s3TreeItemInfoText: return QVariant(QString(m_itemData.infoText()));
    case s3TreeItemDataText: return QVariant(QString(m_itemData.data()));
    case s3TreeItemHelp: return QVariant(QString(m_itemData.help()));
    case s3TreeItemHelpCust: return QVariant(QString(m_itemData.helpCust()));
    case s3TreeItemPixmap: return QVariant(QPixmap(m_itemData.pixmap()));
    default: return QVariant();
    }
}

bool s3TreeItem::setRoleData(const QVariant& value, int role)
{
    // The default branches below stand for s3TreeItemHelpCust, so a new role between these bounds
    // needs its own case in both switches.
    if (role < s3TreeItemText || role > s3TreeItemHelpCust)
        return false;
    const s3String text = value.toString();
    const s3String* current = nullptr;
    switch (role) {
    case s3TreeItemText: current = &m_itemData.text(); break;
    case s3TreeItemInfoText: current = &m_itemData.infoText(); break;
    case s3TreeItemDataText: current = &m_itemData.data(); break;
    case s3TreeItemHelp: current = &m_itemData.help(); break;
    default: current = &m_itemData.helpCust(); break;
    }
    // Compared before the setters trim: a text that only trims to the stored value still counts as
    // a change, as does any value that is not a string.
    if (value.type() == QVariant::String && *current == text)
        return false;
    switch (role) {
    case s3TreeItemText: m_itemData.setText(text); break;
    case s3TreeItemInfoText: m_itemData.setInfoText(text); break;
    case s3TreeItemDataText: m_itemData.setData(text); break;
    case s3TreeItemHelp: m_itemData.setHelp(text); break;
    default: m_itemData.setHelpCust(text); break;
    }
    if (role == s3TreeItemText)
        forgetMeasuredWidth();
    return true;
}

void s3TreeItem::setLevel(int level)
{
    // A native row or a new entry has no children: no walk to set up.
    if (m_children.isEmpty()) {
        m_level = level;
        return;
    }
    // Level 2 for this entry gives its children 3 and their children 4.
    QList<QPair<s3TreeItem*, int>> pending{{this, level}};
    while (!pending.isEmpty()) {
        const auto [item, itemLevel] = pending.takeLast();
        item->m_level = itemLevel;
        for (s3TreeItem* child : item->m_children)
            if (child)
                pending.append({child, itemLevel + 1});
    }
}

int s3TreeItem::indexOfChild(const s3TreeItem* child) const
{
    // value() yields null for a hint outside the list, so an outdated hint only costs the linear
    // search below.
    if (child && child->m_parent == this && m_children.value(child->m_rowHint) == child)
        return child->m_rowHint;
    return m_children.indexOf(const_cast<s3TreeItem*>(child));
}

int s3TreeItem::row() const
{
    if (!m_parent)
        return -1;
    // An insertion or removal among the siblings leaves their hints as they were. After an
    // insertion at 0 the former first child still has hint 0, finds another entry there, and
    // stores 1 after the search.
    if (m_parent->m_children.value(m_rowHint) != this)
        m_rowHint = m_parent->m_children.indexOf(const_cast<s3TreeItem*>(this));
    return m_rowHint;
}

void s3TreeItem::appendChild(s3TreeItem* child)
{
    insertChild(m_children.size(), child);
}

// The child passes into this entry's ownership. It is not taken out of a former parent's list, so
// that has to happen before.
void s3TreeItem::insertChild(int position, s3TreeItem* child)
{
    if (!child)
        return;
    child->m_parent = this;
    // Only a child that brings a subtree along needs the walk below it.
    if (child->m_children.isEmpty())
        child->m_level = m_level + 1;
    else
        child->setLevel(m_level + 1);
    // With three children, -1 inserts at the front and 99 at the end.
    const int at = std::clamp(position, 0, m_children.size());
    m_children.insert(at, child);
    child->m_rowHint = at;
}

// The child is not deleted but belongs to the caller from here on; row() then gives -1 for it, as
// the search no longer finds it.
void s3TreeItem::removeChild(s3TreeItem* child)
{
    m_children.removeOne(child);
}

// A name without the "icon:" prefix is passed on unchanged. Other names lead to a themed command
// overview icon or to a file in the icon directory, looked up by its alias.
s3TreeImageInfo s3TreeImageInfoFromName(const s3String& imageName)
{
    const QString prefix = QStringLiteral("icon:");
    if (!imageName.startsWith(prefix, Qt::CaseSensitive))
        return s3TreeImageInfo(imageName, QColor());
    s3String rest = imageName.mid(prefix.size());
    const QString overview = QStringLiteral("commandoverview/");
    if (rest.startsWith(overview, Qt::CaseSensitive)) {
        const QColor color = s3ThemeColor(colorCommandOverviewIcon);
        if (color.isValid()) {
            rest.remove(overview, Qt::CaseSensitive);
            if (rest == QLatin1String("attention"))
                return s3TreeImageInfo(rest, s3ThemeColor(colorMessageBoxIconWarning));
            return s3TreeImageInfo(rest, color);
        }
        // Without a valid theme colour the icon comes from the theme's icon set, and the folder
        // stays in the name: "icon:commandoverview/attention" becomes "icon:", the set,
        // "/16x16/commandoverview/attention_16x16".
        return s3TreeImageInfo(s3String("%1%2/16x16/%3_16x16").arg(prefix, s3ThemeString(nameCommandOverviewIconSet), rest),
                               QColor());
    }
    return s3TreeImageInfo(s3String("%1/%2").arg(s3IconDirectory(), s3ImageAlias(rest)), QColor());
}
