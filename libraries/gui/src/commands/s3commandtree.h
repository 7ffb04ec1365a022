#pragma once

// A command page's tree as the command overview works on it: fill from a
// page, dump to a page, the current entry, insert, delete, copy and paste,
// expand, find, the modified mark. It drives the screens' tree of either look
// (s3TreeQt or s3TreeWin) through the entries both share (s3TreeItem), so the
// overview itself never asks which look it shows.
#include "commands/s3commandpage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class s3IWidget;
class s3Tree;
class s3TreeItem;

class s3CommandTree : public QObject
{
    Q_OBJECT
public:
    // The tree of either look a layout made, or null when it is none.
    static s3Tree* treeOf(s3IWidget* widget);

    s3CommandTree(const s3String& name, s3Tree* tree);

    const s3String& name() const { return m_name; }
    s3Tree* tree() const;
    bool isValid() const { return tree() != nullptr; }

    void fill(const s3CommandPage& page);
    // Appends a page's entries behind the last top-level entry.
    void append(const s3CommandPage& page);
    s3CommandPage page() const;
    const s3String& title() const { return m_title; }
    void setTitle(const s3String& title) { m_title = title; }
    int itemCount() const;
    // The entry of a row in display order (all entries, folded or not).
    s3TreeItem* itemAt(int row) const;
    // Whether the entry stands in no folder: the Qt look's entries of the
    // first level hang below its invisible root, the native look's below none.
    bool isTopLevel(const s3TreeItem* item) const;

    bool isReadOnly() const { return m_readOnly; }
    // Also the tree's own: a read-only tree refuses the looks' edits.
    void setReadOnly(bool readOnly);
    bool isModified() const;
    void setModified(bool modified);

    s3TreeItem* currentItem() const;
    // Selects the entry quietly (no item events).
    void setCurrentItem(s3TreeItem* item);
    static s3CommandItem itemData(const s3TreeItem* item);
    // Gives the entry new data (its children stay); true when anything changed.
    bool setItemData(s3TreeItem* item, const s3CommandItem& data);
    // The entry's text with its folder's text and " - " in front (the text
    // alone when the folder has none or there is no folder).
    static s3String label(const s3TreeItem* item);
    // The entry's subtree as data.
    s3CommandItem dumpItem(const s3TreeItem* item) const;
    void selectFirst();

    // Behind the current entry, or inside it when it is an open or empty
    // folder; null when the tree is read-only.
    s3TreeItem* insertItem(const s3CommandItem& data);
    bool deleteCurrent();
    bool copyCurrent(QVector<s3CommandItem>& clipboard) const;
    bool paste(const QVector<s3CommandItem>& clipboard);
    bool expandCurrent(bool expand);
    // Searches from the entry behind (or before) the current one, with wrap.
    bool find(const s3String& pattern, bool compareCommand, bool backwards);

    // Called on every change of the modified mark.
    std::function<void(bool)> onModified;

private:
    s3TreeItem* appendChild(const s3CommandItem& data, s3TreeItem* parent);
    void appendChildren(const QVector<s3CommandItem>& items, s3TreeItem* parent);

    s3String m_name;
    s3String m_title;
    QPointer<QObject> m_tree;
    bool m_readOnly = true;
};
