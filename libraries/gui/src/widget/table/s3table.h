#pragma once

// The table as screens and controllers see it, in both looks. The looks derive
// from it and answer the look-dependent operations; what the controllers need
// of it so far is declared here.

#include "widget/s3pane.h"
#include "widget/table/s3tablecell.h"

#include <QPointer>

class s3EventModel;

class s3Table : public s3Pane
{
public:
    ~s3Table() override;

    s3Table* toTable() override { return this; }

    // The controller of the table's window.
    s3EventModel* eventModel() const;
    void setEventModel(s3EventModel* model);

    virtual int rowCount() const { return 0; }
    virtual int columnCount() const { return 0; }
    // The first shown column where the focus starts in a row; -1 without one.
    virtual int firstFocusColumn() const { return -1; }
    virtual bool isColumnHidden(int) const { return false; }

    s3TableCell currentCell() const { return currentCellImpl(); }
    // Nothing for a row or column outside the table; a negative column keeps
    // the current cell's column, or takes the first focus column.
    void setCurrentCell(int row, int logicalColumn);
    void setCurrentRow(int row);
    // Takes the keyboard focus, then makes the cell current.
    void focusCell(int row, int logicalColumn);
    // Shows the row count in the window's status line when the table is set to.
    virtual void updateRowCountDisplay() {}

protected:
    explicit s3Table(s3IWidget* parent = nullptr);
    virtual s3TableCell currentCellImpl() const { return s3TableCell(const_cast<s3Table*>(this), -2, -2); }
    virtual void setCurrentCellImpl(int, int) {}

private:
    QPointer<s3EventModel> m_eventModel;
};
