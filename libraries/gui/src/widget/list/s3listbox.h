#pragma once

// The list box as dialogs and screens see it, and its Qt look: rows of one or
// more text columns from which the user picks one row or, with multiple
// selection, several. The Qt look shows them in a QTreeWidget (one top-level
// item per row); the native look (s3ListBoxWin) answers the same operations
// with an owner-drawn list box control. In multiple selection the current row
// carries a marker in both looks.
#include "model/s3childinfo.h"
#include "widget/list/s3listboxrow.h"
#include "widget/s3widget.h"

#include <core/s3pixmap.h>

#include <QStyledItemDelegate>
#include <QVector>

class s3RefFont;

class s3ListBox : public s3Widget<s3TreeListKind>
{
    Q_OBJECT
public:
    // readOnly and readOnlyChange: the layout's READONLY and READONLY_AENDERN.
    s3ListBox(s3IWidget* parent, const QRect& geometry, bool multiSelection, bool readOnly, bool readOnlyChange);
    ~s3ListBox() override;

    s3ListBox* toListBox() override { return this; }

    void setChildInfo(const s3ChildInfo& childInfo);
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    // The next row at or after startRow (before, backward) whose text contains
    // the pattern, case-insensitively, wrapping around; -1 when none.
    int findRow(const s3String& pattern, int startRow, bool forward);

    // The list-box operations.
    virtual void addColumn(const s3String& heading, bool rightAligned);
    // text: the row's text form (columns joined by line feeds).
    virtual void addRow(const s3String& text, bool selected, bool firstColumnSpanned);
    // False for a row the list does not have.
    virtual bool setRowSelected(int row, bool select);
    virtual QVector<int> selectedRows();
    virtual bool isRowSelected(int row);
    virtual bool isRowVisible(int row);
    virtual void scrollToRow(int row);
    virtual void setCurrentRow(int row);
    virtual int currentRow();
    // The next (or previous) selected row after fromRow (-1: the current row),
    // wrapping around; -1 when none is selected.
    virtual int nextSelectedRow(int fromRow, bool forward, bool makeCurrent);
    virtual bool rowContains(int row, const s3String& text, Qt::CaseSensitivity cs);
    virtual void clear();
    virtual int rowCount();
    bool isMultiSelection() const { return m_multiSelection; }
    void setMultiSelection(bool on) { m_multiSelection = on; }

    void setWidgetData(const s3WidgetDataItem& data) override;
    void readOnlyChanged() override;

signals:
    // The selection changed.
    void currentItemChanged();

protected:
    // The base of the native look: no Qt rows, delegate, handler or connections.
    explicit s3ListBox(s3IWidget* parent);
    s3RefFont* font() const { return m_font; }
    bool multiSelection() const { return m_multiSelection; }

private:
    s3ChildInfo m_childInfo;
    s3RefFont* m_font = nullptr;
    bool m_multiSelection = false;
    QVector<int> m_columnAlignments;
};

// Marks the current row of a multiple-selection list with its marker image in
// the indentation before the row.
class s3ListBoxItemDelegate : public QStyledItemDelegate
{
public:
    explicit s3ListBoxItemDelegate(s3ListBox* listBox);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    s3ListBox* m_listBox;
    s3Pixmap m_marker;
};

// Row order of list items of one tree widget.
bool s3TreeWidgetItemSort(const QTreeWidgetItem* t1, const QTreeWidgetItem* t2);
// The height of a list line: the font's line spacing (16 without font), at
// least 16 with atLeast16.
int s3ListItemHeight(const s3RefFont* font, bool atLeast16);
// The general screen font's reference: the font of list boxes.
s3RefFont* s3GeneralScreenFont();
