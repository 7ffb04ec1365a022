#pragma once

// The list box of the native look: the list-box operations of s3ListBox on an
// owner-drawn list box control that draws each row itself, its columns lined
// up at tab stops (right-aligned ones padded with blanks) and, with multiple
// selection, a marker at the current row. Rows are kept here and loaded into
// the control when the window is shown; what the user selected is read back
// first, so that a reload never loses it.
#include "widget/list/s3listbox.h"

class s3ListBoxWin : public s3ListBox
{
    Q_OBJECT
public:
    s3ListBoxWin(s3IWidget* parent, const QRect& geometry, bool multiSelection, bool readOnly, bool readOnlyChange);
    ~s3ListBoxWin() override;

    void addColumn(const s3String& heading, bool rightAligned) override;
    void addRow(const s3String& text, bool selected, bool firstColumnSpanned) override;
    // False for a negative row or one the control does not have.
    bool setRowSelected(int row, bool select) override;
    QVector<int> selectedRows() override;
    bool isRowSelected(int row) override;
    bool isRowVisible(int row) override;
    void scrollToRow(int row) override;
    void setCurrentRow(int row) override;
    int currentRow() override;
    int nextSelectedRow(int fromRow, bool forward, bool makeCurrent) override;
    bool rowContains(int row, const s3String& text, Qt::CaseSensitivity cs) override;
    void clear() override;
    int rowCount() override;

    void setWidgetData(const s3WidgetDataItem& data) override;
    void readOnlyChanged() override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;

    // The row's text as the control holds it: columns joined by tabs, right-
    // aligned ones padded with leading blanks; a spanned row's first column.
    s3String rowText(const s3ListBoxRow& row) const;
    const QVector<int>& tabStops() const { return m_tabStops; }

private:
    s3MessageResult drawItem(const s3NativeMessage& msg);
    s3MessageResult onSelectionChanged(const s3NativeMessage& msg);
    void loadRows();
    // The user's selections in the control go back into the stored rows.
    void readBackSelection();
    void scheduleLoad();
    void updateHorizontalExtent();
    bool setCurrentSelection(int row);
    s3String rightAligned(const s3String& text, int width) const;
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    QVector<int> m_columnWidths;
    QVector<int> m_tabStops;
    QVector<int> m_columnAlignments;
    QVector<s3ListBoxRow> m_rows;
    // Whether the control holds the stored rows (it was loaded and nothing
    // was added since), and a load is due.
    bool m_loaded = false;
    bool m_loadPending = false;
    static constexpr int kMargin = 4;
};
