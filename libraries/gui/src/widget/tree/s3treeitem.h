#pragma once

// The entries of a tree in both looks: the texts and node flag of an entry as
// one value (s3TreeItemData), the entry with its children (s3TreeItem; the Qt
// look keeps the structure here, the native look in its control), and the name
// and colour of an entry's picture (s3TreeImageInfo).
#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QColor>
#include <QList>
#include <QVariant>

class s3TreeItemData
{
public:
    s3TreeItemData() = default;
    // The data text loses its leading and trailing blanks; the others stay.
    s3TreeItemData(const s3String& text, const s3String& data, const s3String& help, const s3String& helpCust);

    const s3String& text() const { return m_text; }
    const s3String& data() const { return m_data; }
    const s3String& infoText() const { return m_infoText; }
    const s3String& help() const { return m_help; }
    const s3String& helpCust() const { return m_helpCust; }
    bool isNode() const { return m_node; }
    const s3Pixmap& pixmap() const { return m_pixmap; }

    void setText(const s3String& text) { m_text = text; }
    void setData(const s3String& data);
    void setInfoText(const s3String& text);
    void setHelp(const s3String& help) { m_help = help; }
    void setHelpCust(const s3String& helpCust) { m_helpCust = helpCust; }
    void setNode(bool node) { m_node = node; }
    void setPixmap(const s3Pixmap& pixmap) { m_pixmap = pixmap; }

    // The five texts and the node flag; the picture takes no part.
    bool operator==(const s3TreeItemData& other) const;
    bool operator!=(const s3TreeItemData& other) const { return !(*this == other); }

private:
    s3String m_text;
    s3String m_data;
    s3String m_infoText;
    s3String m_help;
    s3String m_helpCust;
    bool m_node = false;
    s3Pixmap m_pixmap;
};

// The fields of an entry by number, as s3TreeItem::roleData and the tree model
// address them.
enum s3TreeItemRole { s3TreeItemText = 0,
                      s3TreeItemInfoText = 1,
                      s3TreeItemDataText = 2,
                      s3TreeItemHelp = 3,
                      s3TreeItemHelpCust = 4,
                      s3TreeItemPixmap = 5 };

class s3TreeItem
{
public:
    s3TreeItem();
    explicit s3TreeItem(const s3TreeItemData& data);
    // A deep copy: data and has-children flag of the item and of its whole
    // subtree; the copy has no parent and level -1 until it is inserted.
    s3TreeItem(const s3TreeItem& other);
    s3TreeItem& operator=(const s3TreeItem&) = delete;
    // Deletes the whole subtree.
    virtual ~s3TreeItem();

    virtual s3TreeItem* parent() const { return m_parent; }
    virtual void setNode(bool node)
    {
        m_itemData.setNode(node);
        forgetMeasuredWidth();
    }
    // Replaces the data (picture included) when the texts or the node flag
    // differ; false and no change otherwise.
    virtual bool setData(const s3TreeItemData& data);
    virtual void setHasChildren(bool hasChildren) { m_hasChildren = hasChildren; }

    s3TreeItemData itemData() const { return m_itemData; }
    const s3TreeItemData& itemDataRef() const { return m_itemData; }
    bool isNode() const { return m_itemData.isNode(); }
    const s3String& dataText() const { return m_itemData.data(); }
    void setPixmap(const s3Pixmap& pixmap)
    {
        m_itemData.setPixmap(pixmap);
        forgetMeasuredWidth();
    }

    // The width a view measured for the entry, kept with the view's stamp of
    // what else the measure depended on (fonts, icon size, style, the tree's
    // images); -1 when none is kept under that stamp. Every change of the
    // text, picture or node flag forgets it.
    int measuredWidth(quint32 stamp) const { return stamp != 0 && m_measureStamp == stamp ? m_measuredWidth : -1; }
    void setMeasuredWidth(quint32 stamp, int width) const
    {
        m_measureStamp = stamp;
        m_measuredWidth = width;
    }
    void forgetMeasuredWidth() { m_measureStamp = 0; }

    // With the parent: a leaf below a parent with a text reads "parent - text".
    s3String text(bool withParent) const;
    s3String parentText() const;
    // Text, U+0018 and data text: what tells an entry among its siblings.
    s3String getIdent() const;

    QVariant roleData(int column, int role) const;
    bool setRoleData(const QVariant& value, int role);

    int level() const { return m_level; }
    // Sets the level here and one more per generation below.
    void setLevel(int level);
    bool hasChildren() const { return m_hasChildren; }
    int columnCount() const { return 1; }

    int childCount() const { return m_children.size(); }
    // The position among the parent's children, -1 without parent; found at
    // once while the siblings stay as they were.
    int row() const;
    s3TreeItem* child(int position) const { return m_children.value(position, nullptr); }
    int indexOfChild(const s3TreeItem* child) const;
    QList<s3TreeItem*> children() const { return m_children; }
    // The child becomes this item's, one level deeper; a null child is ignored.
    void appendChild(s3TreeItem* child);
    void insertChild(int position, s3TreeItem* child);
    // Takes the child out of the list; the caller owns it from then on.
    void removeChild(s3TreeItem* child);

    // Items alive, subclasses included.
    static int s_count;

protected:
    s3TreeItemData m_itemData;

private:
    QList<s3TreeItem*> m_children;
    s3TreeItem* m_parent = nullptr;
    mutable int m_rowHint = -1;
    mutable int m_measuredWidth = -1;
    mutable quint32 m_measureStamp = 0;
    int m_level = -1;
    bool m_hasChildren = false;
};

// An entry's picture: an image by name (invalid colour), or an icon of the
// icon web font drawn in the colour.
class s3TreeImageInfo
{
public:
    s3TreeImageInfo() = default;
    s3TreeImageInfo(const s3String& name, const QColor& color) : m_name(name), m_color(color) {}
    const s3String& name() const { return m_name; }
    const QColor& color() const { return m_color; }

private:
    s3String m_name;
    QColor m_color;
};

// The picture of the image names that screens and the command overview use:
// "icon:commandoverview/..." follows the theme's command-overview icons.
s3TreeImageInfo s3TreeImageInfoFromName(const s3String& imageName);
