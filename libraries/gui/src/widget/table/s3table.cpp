#include "widget/table/s3table.h"

#include "model/s3eventmodel.h"

s3Table::s3Table(s3IWidget* parent) : s3Pane(parent) {}

s3Table::~s3Table() = default;

s3EventModel* s3Table::eventModel() const { return m_eventModel.data(); }

void s3Table::setEventModel(s3EventModel* model) { m_eventModel = model; }

void s3Table::setCurrentCell(int row, int logicalColumn)
{
    if (row < 0 || row >= rowCount() || logicalColumn >= columnCount())
        return;
    if (logicalColumn < 0)
        logicalColumn = currentCell().m_logicalColumnIndex;
    if (logicalColumn < 0)
        logicalColumn = firstFocusColumn();
    setCurrentCellImpl(row, logicalColumn);
}

void s3Table::setCurrentRow(int row) { setCurrentCell(row, currentCell().m_logicalColumnIndex); }

void s3Table::focusCell(int row, int logicalColumn)
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    setCurrentCell(row, logicalColumn);
}
