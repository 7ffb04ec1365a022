#pragma once

// A command page's tree as the command overview works on it: fill from a
// page, dump to a page, the current entry, insert, delete, copy and paste,
// expand, find, the modified mark. It is the one place that knows which tree
// widget shows the page, so a change of tree widget stays here.
#include "commands/s3commandpage.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class s3IWidget;

class s3CommandTree : public QObject
{
    Q_OBJECT
public:
    // The tree widget a layout made, or null when it is none.
    static QTreeWidget* viewOf(s3IWidget* tree);

    s3CommandTree(const s3String& name, QTreeWidget* view);

    const s3String& name() const { return m_name; }
    QTreeWidget* view() const { return m_view.data(); }
    bool isValid() const { return !m_view.isNull(); }

    void fill(const s3CommandPage& page);
    // Appends a page's entries behind the last top-level entry.
    void append(const s3CommandPage& page);
    s3CommandPage page() const;
    const s3String& title() const { return m_title; }
    void setTitle(const s3String& title) { m_title = title; }
    int itemCount() const;

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    QTreeWidgetItem* currentItem() const;
    static s3CommandItem itemData(const QTreeWidgetItem* item);
    static void setItemData(QTreeWidgetItem* item, const s3CommandItem& data);
    // The entry's text with its folder's text and " - " in front (the text
    // alone when the folder has none or there is no folder).
    static s3String label(const QTreeWidgetItem* item);
    void selectFirst();

    // Behind the current entry, or inside it when it is an open folder; null
    // when the tree is read-only.
    QTreeWidgetItem* insertItem(const s3CommandItem& data);
    bool deleteCurrent();
    bool copyCurrent(QVector<s3CommandItem>& clipboard) const;
    bool paste(const QVector<s3CommandItem>& clipboard);
    bool expandCurrent(bool expand);
    // Searches from the entry behind (or before) the current one, with wrap.
    bool find(const s3String& pattern, bool compareCommand, bool backwards);

    // Called on every change of the modified mark.
    std::function<void(bool)> onModified;

private:
    s3String m_name;
    s3String m_title;
    QPointer<QTreeWidget> m_view;
    bool m_readOnly = true;
    bool m_modified = false;
};
