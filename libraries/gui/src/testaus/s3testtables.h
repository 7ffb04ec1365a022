#pragma once

// The table tests of the console: a layout screen with a table, a fill test
// that times seven bulk steps, and a 25,000 x 25 table whose rows a button
// swaps at random. The bare windows have no event model; each shows the
// session's look (the native table unless test flag 491 asks for Qt windows).

#include "widget/button/s3pushbuttonwin.h"

#include <core/s3string.h>

class s3DocWindow;
class s3EventModel;
class s3IWidget;
class s3Table;

// The native "Swap" button: a left click or a Space release swaps random rows.
class s3TestButtonSwapRows : public s3PushButtonWin
{
public:
    s3TestButtonSwapRows(s3IWidget* parent, const QRect& geometry, s3IWidget* iterations);
    ~s3TestButtonSwapRows() override;

    void setTable(s3Table* table) { m_table = table; }
    LRESULT defaultProc(const s3NativeMessage& msg) override;

private:
    s3IWidget* m_iterations;
    s3Table* m_table = nullptr;
};

// The swap test behind either look's button: the field's count (at least 1,
// written back) of random row pairs exchanged, with its time in the trace.
void s3TestSwapRandomRows(s3Table* table, s3IWidget* iterations);

// "widgettest-table.lay" with ten rows "Text 1" ... "Text 10" in "columnEdit1".
s3EventModel* test_table();
// The fill and timing test; returns its window (null when none could be made).
s3DocWindow* test_tableFill();
// The row-swap test over 25,000 x 25 cells; returns its window.
s3DocWindow* test_dataTableSwapRows();

// The timed steps of the fill test.
void test_tableCreateColumns(s3Table* table, int rows, int columns);
void test_tableFillPairs(s3Table* table, int rows, int columns);
void test_tableFillNumbered(s3Table* table, int rows, int columns);
void test_tableSetRowCount(s3Table* table, int rows);
void test_tableFillWidgetData(s3Table* table, int rows, int columns);
void test_tableProtectCells(s3Table* table, int rows, int columns);
