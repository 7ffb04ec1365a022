/*
 * Keeps an entry in step with its row in a Windows tree-view control, and walks and finds rows
 * there. The entry holds its texts, kind and image indices; a change of text, images or child flag
 * ends in redrawRow, which takes effect once the entry has both tree and handle. setTree has to
 * come before setHandle, which enters the entry in the tree's list only if the tree is known by
 * then. Children and siblings are asked from the control by messages; childCount and the search of
 * a remembered path both run on s3TreeWinItemIterator.
 */
#include "widget/tree/s3treeitemwin.h"

#include "widget/tree/s3treewin.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

// Callers test this before they build a trace text, so with the flag off the formatting costs
// nothing.
bool traced()
{
    return glob::testFlags()->contains(441);
}

LRESULT send(s3TreeWin* tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(tree));
    return hwnd ? SendMessageW(hwnd, message, wParam, lParam) : 0;
}

} // namespace

s3TreeItemWin::s3TreeItemWin() = default;

s3TreeItemWin::s3TreeItemWin(const s3TreeItemData& data) : s3TreeItem(data)
{
    if (traced())
        glob::traceLine(s3String("s3TreeItemWin::s3TreeItemWin") + s3String("(this=%1) node=%2, text='%3', infoText='%4', data='%5'")
                                                                       .arg(s3String::hex(this), s3String::fromBool(isNode()), text(false), m_itemData.infoText(), dataText()));
}

// The base is built from the data and not with its own copy constructor, which would copy the
// subtree as well. The has-children flag is no part of the data and is carried over in the body.
s3TreeItemWin::s3TreeItemWin(const s3TreeItemWin& other)
    : s3TreeItem(other.m_itemData), m_imageInfo(other.m_imageInfo), m_rowIndex(other.m_rowIndex)
{
    s3TreeItem::setHasChildren(other.hasChildren());
}

s3TreeItemWin::~s3TreeItemWin()
{
    if (traced())
        glob::traceLine(s3String("s3TreeItemWin::~s3TreeItemWin") + s3String("(this=%1) node=%2, hasChildren=%3, text='%4', infoText='%5', data='%6'")
                                                                        .arg(s3String::hex(this), s3String::fromBool(isNode()), s3String::fromBool(hasChildren()), text(false),
                                                                             m_itemData.infoText(), dataText()));
    if (m_tree)
        m_tree->removeFromItemList(this);
}

s3TreeItemWin* s3TreeItemWin::parent() const
{
    return m_tree ? m_tree->parentItem(const_cast<s3TreeItemWin*>(this)) : nullptr;
}

void s3TreeItemWin::setNode(bool node)
{
    setKind(node, hasChildren());
}

// Both flags change with at most one redraw at the end. The base versions are called by name,
// since the overrides would lead back here or redraw on their own.
void s3TreeItemWin::setKind(bool node, bool hasChildren)
{
    bool changed = false;
    // defaultImage reads the node flag, so the comparison must come before setNode and takeImages
    // after it. A leaf with image 5, where 5 is the tree's leaf image, passes -1 and gets the
    // closed-node image; an image 9 of its own is passed as 9 and stays.
    if (m_tree && node != isNode()) {
        // Default images follow the kind; images of its own stay.
        const int normal = m_image == defaultImage(false) ? -1 : m_image;
        const int selected = m_selectedImage == defaultImage(true) ? -1 : m_selectedImage;
        s3TreeItem::setNode(node);
        changed = takeImages(normal, selected);
    } else {
        s3TreeItem::setNode(node);
    }
    if (hasChildren != this->hasChildren()) {
        s3TreeItem::setHasChildren(hasChildren);
        changed = true;
    }
    if (changed)
        redrawRow();
}

bool s3TreeItemWin::setData(const s3TreeItemData& data)
{
    // The picture takes no part in the comparison, so data that differ in the picture alone are
    // not taken over. The text goes through setText, as that asks for the redraw.
    if (data == m_itemData)
        return false;
    setText(data.text());
    return s3TreeItem::setData(data);
}

void s3TreeItemWin::setHasChildren(bool hasChildren)
{
    if (hasChildren == this->hasChildren())
        return;
    s3TreeItem::setHasChildren(hasChildren);
    redrawRow();
}

void s3TreeItemWin::setText(const s3String& text)
{
    if (this->text(false) == text)
        return;
    m_itemData.setText(text);
    redrawRow();
}

s3String s3TreeItemWin::toolTipText() const
{
    const s3String& info = m_itemData.infoText();
    if (info.isEmpty() && m_tree && !isNode())
        return m_tree->defaultInfoText();
    return info;
}

void s3TreeItemWin::setTree(s3TreeWin* tree)
{
    const bool changed = tree != m_tree;
    m_tree = tree;
    if (changed && tree)
        tree->updateItemImage(this);
}

// A leaf has one image for both states. Without a tree the answer is -1, which takeImages then
// stores for a negative index.
int s3TreeItemWin::defaultImage(bool selected) const
{
    if (!m_tree)
        return -1;
    if (!isNode())
        return m_tree->itemImageIndex();
    return selected ? m_tree->nodeOpenImageIndex() : m_tree->nodeClosedImageIndex();
}

void s3TreeItemWin::setImages(int image, int selectedImage)
{
    if (takeImages(image, selectedImage))
        redrawRow();
}

bool s3TreeItemWin::takeImages(int image, int selectedImage)
{
    if (image < 0)
        image = defaultImage(false);
    if (selectedImage < 0)
        selectedImage = defaultImage(true);
    const bool changed = image != m_image || selectedImage != m_selectedImage;
    m_image = image;
    m_selectedImage = selectedImage;
    return changed;
}

void s3TreeItemWin::redrawRow()
{
    if (m_handle && m_tree)
        m_tree->rowChanged();
}

void s3TreeItemWin::setImage(const s3TreeImageInfo& info)
{
    m_imageInfo = info;
    if (m_tree)
        setImage(m_tree->imageIndex(info));
}

// A handle once set stays, so the entry is listed here at most once. The row index is reset first
// because a copied entry brings along the one of its source. A null handle leaves the entry open
// for a later call.
void s3TreeItemWin::setHandle(HTREEITEM handle)
{
    if (m_handle)
        return;
    m_rowIndex = -1;
    m_handle = handle;
    if (m_tree && handle)
        m_tree->addToItemList(this);
}

// With a base level of 1 and two ancestors the result is 3 either way: the kept level is 2, or the
// loop finds two parents before TVGN_PARENT gives null. On failure level is -1.
bool s3TreeItemWin::getLevel(int& level) const
{
    level = -1;
    const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(m_tree));
    if (!hwnd || !m_handle)
        return false;
    level = m_tree->baseLevel();
    // The depth kept at insertion saves walking up the control.
    if (s3TreeItem::level() >= 0) {
        level += s3TreeItem::level();
        return true;
    }
    for (HTREEITEM h = m_handle;;) {
        h = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(h)));
        if (!h)
            break;
        ++level;
    }
    return true;
}

bool s3TreeItemWin::isExpanded() const
{
    if (!m_handle || !s3TreeWin::treeViewHwnd(m_tree))
        return false;
    TVITEMW item{};
    item.mask = TVIF_STATE;
    item.hItem = m_handle;
    item.stateMask = 0;
    return send(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && (item.state & TVIS_EXPANDED);
}

bool s3TreeItemWin::setExpanded(bool expand)
{
    if (!isNode() || !m_handle || !s3TreeWin::treeViewHwnd(m_tree))
        return false;
    m_tree->expansionChanged();
    // TVM_EXPAND is sent, not posted, so whatever the control reports while it works falls between
    // the two calls. No return may come between them, or the events would stay off.
    m_tree->setItemEventsOn(false);
    const bool ok = send(m_tree, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(m_handle)) != 0;
    m_tree->setItemEventsOn(true);
    if (traced()) {
        int level = -1;
        getLevel(level);
        glob::traceLine(s3String("s3TreeItemWin::setExpanded") + s3String("(this=%1, expand=%2) level=%3, text='%4', infoText='%5', data='%6', ok=%7")
                                                                     .arg(s3String::hex(this), s3String::fromBool(expand), QString::number(level), text(false),
                                                                          m_itemData.infoText(), dataText(), s3String::fromBool(ok)));
    }
    return ok;
}

// The first next() yields the entry itself and fixes the start level; rows more than one level
// below it are passed over, so the cost grows with the whole subtree.
int s3TreeItemWin::childCount() const
{
    if (!isNode() || !m_handle)
        return 0;
    s3TreeWinItemIterator it(m_tree, const_cast<s3TreeItemWin*>(this), false);
    it.next();
    const int start = it.level();
    int count = 0;
    while (it.next())
        if (it.level() == start + 1)
            ++count;
    return count;
}

s3TreeWinItemIterator::s3TreeWinItemIterator(s3TreeWin* tree, bool startAtSelection)
    : m_tree(tree), m_start(nullptr), m_walkBeyondStart(true), m_level(tree ? tree->baseLevel() : 0)
{
    const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(tree));
    if (hwnd)
        m_start = tree->itemFromHandle(reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    // m_current is set to the selected entry, so next() treats it as already visited. Its real
    // level is taken too, as climbing out of it counts down from there.
    if (startAtSelection && tree) {
        if (s3TreeItemWin* selected = tree->selectedItem()) {
            m_current = selected;
            int level = 0;
            if (selected->getLevel(level))
                m_level = level;
        }
    }
}

// m_current stays null here, so the first next() yields the start itself, at the base level
// however deep it lies.
s3TreeWinItemIterator::s3TreeWinItemIterator(s3TreeWin* tree, s3TreeItemWin* start, bool walkBeyondStart)
    : m_tree(tree), m_start(start), m_walkBeyondStart(walkBeyondStart), m_level(tree ? tree->baseLevel() : 0)
{
    const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(tree));
    if (!m_start && hwnd)
        m_start = tree->itemFromHandle(reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
}

// Steps to the first child, else the next sibling, else the next sibling of the nearest ancestor
// that has one. A null m_current means not yet started as well as finished, so callers stop at the
// first null; another call would begin again at m_start.
s3TreeItemWin* s3TreeWinItemIterator::next()
{
    if (!m_current) {
        m_current = m_start;
        return m_current;
    }
    const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(m_tree));
    HTREEITEM h = m_current->handle();
    if (!hwnd || !h) {
        m_current = nullptr;
        return nullptr;
    }
    const int base = m_tree->baseLevel();
    if (m_current->isNode()) {
        const auto child = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h)));
        if (child) {
            ++m_level;
            m_current = m_tree->itemFromHandle(child);
            return m_current;
        }
    }
    // Each climb lowers the level by one, and without m_walkBeyondStart the loop ends at the
    // start's own level, so the start's siblings stay out. With base 0, a last row at level 2
    // climbs to 1 and then to 0, where the walk stops.
    while (h && (m_level - base >= 1 || m_walkBeyondStart)) {
        const auto sibling = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)));
        if (sibling) {
            m_current = m_tree->itemFromHandle(sibling);
            return m_current;
        }
        h = reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(h)));
        --m_level;
    }
    m_current = nullptr;
    return nullptr;
}

void s3TreeItemPathIDWin::clear()
{
    m_tree = nullptr;
    m_itemPath.clear();
}

void s3TreeItemPathIDWin::setItem(s3TreeItemWin* item)
{
    clear();
    if (!item)
        return;
    m_tree = item->tree();
    // Each ident goes to the front, so the list runs from the top entry down. Only texts are kept,
    // so the path outlives its entries; the tree itself must still exist for getItem.
    for (s3TreeItemWin* i = item; i; i = i->parent())
        m_itemPath.prepend(i->getIdent());
}

s3TreeItemWin* s3TreeItemPathIDWin::getItem() const
{
    if (!m_tree || m_itemPath.isEmpty())
        return nullptr;
    const int baseLevel = m_tree->baseLevel();
    if (traced())
        glob::traceLine(s3String("s3TreeItemPathIDWin::getItem") + s3String("(): START baseLevel=%1, m_itemPath[0]='%2'").arg(QString::number(baseLevel), m_itemPath.first()));
    s3TreeItemWin* found = nullptr;
    for (int i = 0; i < m_itemPath.size(); ++i) {
        // The first ident is searched among the top rows, each further one below the entry found
        // before. The walker counts its start as the base level, so the children wanted are at
        // baseLevel + 1 at every depth. Among siblings with equal idents the first one wins.
        s3TreeWinItemIterator it = i == 0 ? s3TreeWinItemIterator(m_tree, nullptr, true) : s3TreeWinItemIterator(m_tree, found, false);
        const int expected = i == 0 ? baseLevel : baseLevel + 1;
        s3TreeItemWin* match = nullptr;
        while (s3TreeItemWin* current = it.next()) {
            if (traced())
                glob::traceLine(s3String("s3TreeItemPathIDWin::getItem") + s3String("(): LOOP i=%1 level           =%2, m_itemPath[i]      ='%3'\n                                      itemIter.level()=%4, currentTreeItemWin -> getIdent()='%5'")
                                                                               .arg(QString::number(i), QString::number(expected), m_itemPath.at(i), QString::number(it.level()), current->getIdent()));
            if (it.level() != expected)
                continue;
            if (current->getIdent() == m_itemPath.at(i)) {
                match = current;
                break;
            }
        }
        // A missing ident ends the search with the last entry found, which is null if the top
        // ident is missing already.
        if (!match) {
            if (traced())
                glob::traceLine(s3String("s3TreeItemPathIDWin::getItem") + s3String("(): nicht gefunden: return parent node='%1'").arg(found ? found->getIdent() : s3String()));
            return found;
        }
        found = match;
    }
    if (traced())
        glob::traceLine(s3String("s3TreeItemPathIDWin::getItem") + s3String("(): gefunden --> rowIndex=%1").arg(QString::number(m_tree->getRowIndex(found))));
    return found;
}
