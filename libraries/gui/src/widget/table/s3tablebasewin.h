#pragma once

// The grid window of the native table: a window of the class "DataTableDLL"
// (the grid control of the library pvdtblu) made as a child of the table. It is
// the one gate through which the table sends the grid its messages, reads the
// grid's access cell, and sees every message of the grid window before the
// control: keys become table actions, the wheel scrolls row by row, the cell
// editor gets the cell's colours and loses its "#".
#include "widget/s3widget.h"

#include <core/s3string.h>

#include <QRect>

class s3TableColumn;
class s3TableWin;
class s3ToolTipWin;

class s3TableBaseWin : public s3Widget<s3GenericControlKind>
{
public:
    explicit s3TableBaseWin(s3TableWin* table);
    ~s3TableBaseWin() override;

    // The gate: only 1024 to 1354 and 1524 to 1550 pass (else DTE_MESSAGENUM),
    // and only to a grid with a window (else DTE_NULLPOINTER); both are failed
    // checks. Answers are pointer-sized: the grid's bookmarks and window
    // handles travel in them.
    LRESULT sendDTMessage(unsigned message, WPARAM wParam, LPARAM lParam);
    // The text of the grid's access cell as the column shows it: a check box
    // gives the text of its state; empty on failure.
    s3String readAccessCell(const s3TableColumn& column);
    s3ToolTipWin* tipWindow() const { return m_toolTip; }
    QRect updateRect() const { return m_updateRect; }

    void focusChanged(bool gained) override;
    LRESULT paintBackground(const s3NativeMessage& msg) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    // The procedure the layer enters for the class "DataTableDLL".
    static LRESULT CtrlWndProcDataTable(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT dispatch(const s3NativeMessage& msg);
    void command(const s3NativeMessage& msg);
    LRESULT keyDown(const s3NativeMessage& msg);
    LRESULT keyUp(const s3NativeMessage& msg);
    LRESULT returnDown(const s3NativeMessage& msg);
    LRESULT editorColours(const s3NativeMessage& msg);
    LRESULT wheel(const s3NativeMessage& msg);
    LRESULT paint(const s3NativeMessage& msg);
    // Sends a key down and up to the grid window itself.
    void sendKey(int virtualKey);

    s3TableWin* m_tableWin;
    s3ToolTipWin* m_toolTip = nullptr;
    QRect m_updateRect;
    int m_accumulatedDelta = 0;

    // The control's class procedure, known once the first grid window exists.
    static WNDPROC g_dataTableWndProc;
};
