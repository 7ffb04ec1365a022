#pragma once

// The input handler of every table, in both looks: it keeps the clicks, cell
// activations and typed text that arrive while the window waits for the
// server and gives the first of them (text, click, activation) again once the
// answer is there; it toggles check-box cells between the texts of true and
// false, and puts the current cell back after a failed call.
#include "event/s3inputhandlerbase.h"
#include "widget/table/s3tablecell.h"

class s3Table;

class s3InputHandlerTable : public s3InputHandlerPane
{
    Q_OBJECT
public:
    explicit s3InputHandlerTable(s3Table* table);
    ~s3InputHandlerTable() override;

    s3String text() const override;
    s3String oldText() const override { return m_oldText; }
    bool elementRect(QRect& out) const override;
    bool changed() const override { return isCellChanged(true); }
    bool mayChange(bool check) const override;
    bool isEditReadOnly() const override;
    bool hasChangedColumnOrder() const override;
    void saveValue() override;
    bool eventsRestarted(bool discard) override;
    void restoreValue() override;
    void reselect() override;
    // Drops go to the cell under the drag: the event model first, then the
    // table takes the text (a file-name cell the file's name).
    bool dropAllowed(s3DragContent& content) override;
    bool doDrop(const s3DragContent& content) override;
    // The table's own context menu: the cell under the mouse decides.
    bool contextMenuHandler(QContextMenuEvent* event) override;
    // Shift+F10: the table's keyboard menu, below the current cell.
    void showContextMenuByKeyboard() override;
    void initContextMenu(s3ContextMenu* menu) override;

    // A click the table reports.
    virtual void tableClick(const s3TableClick& click);
    // Whether the user changed the handler's cell (its column takes text).
    virtual bool isCellChanged(bool commitEditor) const;

    // A double click on a cell that is no check box.
    void rowZoom();
    // A cell was activated (a check-box cell clicked, the native grid's own).
    void cellActivated();
    // Presses the button or toggles the check box of the current cell, or
    // keeps the press while the window waits for the server.
    void pressCell();

    s3Table* table() const { return m_table; }
    s3TableCell cell() const;

private:
    void processActivation(bool delayed);

    s3Table* m_table;
    s3String m_oldText;
    bool m_queuedActivation = false;
    s3TableClick m_queuedClick;
};
