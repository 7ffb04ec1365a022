#pragma once

// The tree as screens and controllers see it, in both looks. The looks derive
// from it: s3TreeQt shows the entries in a Qt tree view, s3TreeWin drives the
// native tree control. The base keeps what both share: the title, the modified
// flag, the switch that keeps the program's own changes from reporting item
// events, the kind of each column of the server's rows, and the dump of all
// entries as layout text, which the command overview stores as a command page.
#include "widget/s3pane.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3string.h>

#include <QList>
#include <QSize>

class QTextStream;
class s3LayoutElement;
class s3TreeImageInfo;
class s3TreeItem;
class s3TreeItemData;

// What a cell of a column does to the entry of its row.
enum class s3TreeInfo { none = 0,
                        buttonExpand = 1,
                        image = 2,
                        level = 3,
                        status = 4,
                        text = 5,
                        infoText = 6 };

// "none", "buttonExpand", ...; empty for any other value.
s3String s3TreeInfoName(s3TreeInfo info);
// The kind of a tree column by its layout name ("tbaumstufe", ...); false for
// a name that is no tree column.
bool s3TreeInfoOfColumnName(const s3String& columnName, s3TreeInfo& info);

class s3Tree : public s3Pane
{
    Q_OBJECT
public:
    ~s3Tree() override;

    void setModified(bool modified);
    bool isModified() const { return m_modified; }
    s3String text() const override { return m_text; }
    void setText(const s3String& text) override;

    void setItemEventsOn(bool on) { m_itemEventsOn = on; }
    bool itemEventsOn() const { return m_itemEventsOn; }
    void setOfferReadCommandsFile(bool on) { m_offerReadCommandsFile = on; }
    bool offerReadCommandsFile() const { return m_offerReadCommandsFile; }
    void setOfferSaveCommandsAs(bool on) { m_offerSaveCommandsAs = on; }
    bool offerSaveCommandsAs() const { return m_offerSaveCommandsAs; }
    // The size of the entries' icons, from the tree's configured font.
    QSize iconSize();

    // A column of the layout: its kind, and its name, under which the controller
    // sets the column's cells by name once the tree is registered.
    void appendTreeInfo(s3TreeInfo kind, const s3String& name = s3String())
    {
        m_treeInfo.append(kind);
        m_columnNames.append(name);
    }
    int treeInfoSize() const { return m_treeInfo.size(); }
    // none for a position outside the list.
    s3TreeInfo treeInfo(int logicalColumn) const;
    // The first position of the kind, -1 when none.
    int logicalColumnOf(s3TreeInfo kind) const;
    // The generator's call for each tree column before its tree info.
    void registerItemProperty(const s3ChildInfo& childInfo, int logicalColumn);
    // Asks the controller for the entry's picture and shows it.
    void updateItemImage(s3TreeItem* item);
    // Hands a focus change to the tree's input handler.
    void focusHandler(QFocusEvent* event);
    // Writes the title and all entries as a UTF-16LE layout file; false (with
    // a critical message when writing failed) when nothing complete was
    // written. The file is replaced only once it is whole.
    bool dumpAll(const s3String& fileName);
    // Registers as the tree of the record's controller.
    void setChildInfo(const s3ChildInfo& childInfo) override;
    // Appends the entries of layout tree text (TITLE, TREENODE blocks and ITEM
    // leaves, as read by the layout parser) below the last root entry; the
    // title becomes the tree's text.
    void appendLayoutItems(const s3LayoutElement& treeText);

    // The go-to-row dialog's view of the tree: entries in display order.
    virtual int rowCount() const { return const_cast<s3Tree*>(this)->getCount(); }
    virtual void setCurrentRow(int row) { setSelectionAndFocus(row); }

    // The operations of the looks.
    virtual void itemDataChanged(s3TreeItem* item);
    virtual void resetData() = 0;
    // Nested: only the outermost pair acts.
    virtual void setRedraw(bool on) = 0;
    virtual void setShowSelectionAlways(bool on) = 0;
    virtual void setDefaultInfoText(const s3String& text) = 0;
    virtual s3String defaultInfoText() const = 0;
    virtual void setTreeImages(const s3String& nodeOpen, const s3String& nodeClosed, const s3String& leaf) = 0;
    virtual void setSelectionAndFocus(int rowIndex) = 0;
    virtual void setSelection(int rowIndex, bool withItemEvents) = 0;
    virtual int getSelectionRowIndex() = 0;
    virtual bool find(const s3String& word, bool textAndData, bool backward) = 0;
    virtual void setItemImage(s3TreeItem* item, const s3TreeImageInfo& image) = 0;
    virtual int getCount() = 0;
    virtual void expandFirstLevel() = 0;
    virtual bool dumpItems(QTextStream& stream) = 0;

signals:
    void signalSetModified(bool modified);

protected:
    s3Tree(s3IWidget* parent, const QRect& geometry);
    // Cells of the new row (the row equal to the count) that come before its
    // level cell wait for it, when the tree has a level column: the row's
    // entry does not exist before. True when the cell was kept.
    bool keepForNewRow(const s3WidgetDataItem& item, s3TreeInfo kind);
    // The kept cells of the row, in their order, once its entry exists.
    QList<s3WidgetDataItem> takeKeptCells(int row);
    // A cell that cannot be taken: written to the trace, never an end of the
    // program.
    void traceRefusedCell(const char* operation, const s3WidgetDataItem& item, const char* reason);
    // One entry of layout text as the last child of the entry at the row (-1:
    // the root); its row, -1 when it was not added.
    virtual int appendLayoutItem(const s3TreeItemData& data, int parentRow) = 0;

private:
    s3String m_text;
    bool m_modified = false;
    bool m_itemEventsOn = true;
    bool m_offerReadCommandsFile = false;
    bool m_offerSaveCommandsAs = false;
    QSize m_iconSize;
    QList<s3TreeInfo> m_treeInfo;
    QList<s3String> m_columnNames;
    QList<s3WidgetDataItem> m_keptCells;
};

// The item statement of one entry as a dump writes it, without its line end:
// the indentation, TREENODE or ITEM with their quoted attributes.
s3String s3TreeDumpStatement(const s3TreeItemData& data, int depth);
