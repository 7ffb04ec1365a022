/*
 * Moves the keyboard focus within a screen and searches the screen for the place to move it to.
 * S3SetFocusChild runs the search over frames, table and ids, then hands the hit to
 * S3SetFocusWidget, S3SetFocusTableCell or S3SetFocusTreeRow. Those three first settle which frame
 * is the model's current one, then turn the notebook pages, and set the focus last. The frame
 * state lives in the event model, so it is read again after each call that closes or opens a
 * frame.
 */
#include "s3focusfunctions.h"

#include "frame/s3docwindow.h"
#include "event/s3inputhandlerbase.h"
#include "event/s3inputhandleredittext.h"
#include "frame/s3findcriteria.h"
#include "model/s3eventmodel.h"
#include "widget/notebook/s3notebook.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <functional>

namespace {

bool traced()
{
    return glob::testFlags()->contains(227);
}

} // namespace

void S3WindowSelectNotebookPage(s3IWidget* widget, bool setFocus)
{
    // Climbs from the widget towards its document window, so nested pages are selected from the
    // inside out. The depth limit ends the walk even if the parent chain does not.
    for (int depth = 0; widget != nullptr && depth < 1024; ++depth, widget = widget->parentIWidget()) {
        if (widget->toDocWindow())
            break;
        if (traced())
            glob::traceLine(s3Literal("S3WindowSelectNotebookPage(w=%1, setFocus=%2)")
                                .arg(s3String::hex(static_cast<const void*>(widget)), s3String::fromBool(setFocus)));
        if (s3NoteBookPage* page = s3AsNoteBookPage(widget))
            if (s3NoteBook* noteBook = page->noteBook())
                noteBook->selectPage(page, setFocus, setFocus);
    }
}

void S3SetFocusWidget(s3IWidget* widget)
{
    s3DocWindow* frame = s3DocWindowOfWidget(widget);
    s3EventModel* model = frame ? frame->eventModel() : nullptr;
    if (!model)
        return;
    if (model->aktFrame() != frame)
        model->closeAktFrame(true);
    // Asked a second time because closing the other frame may already have made this one current;
    // only if it did not is the frame opened.
    if (model->aktFrame() != frame) {
        s3String error;
        model->openFrame(frame, error);
    }
    if (!model->aktFrame())
        return;
    S3WindowSelectNotebookPage(widget, false);
    widget->setFocus(Qt::OtherFocusReason);
    // What is typed next replaces the field's text, also where the field had
    // the focus already or got it back as its window became active again (a
    // refused F12 in the field), where no focus-in selects it.
    if (auto* field = dynamic_cast<s3InputHandlerEditText*>(s3GetInputHandler(widget)))
        field->selectForCursorSentHere();
}

void S3SetFocusTableCell(s3Table* table, int row, int logicalColumn)
{
    if (table == nullptr)
        return;
    s3EventModel* model = table->eventModel();
    if (model == nullptr)
        return;
    model->closeAktFrame(true);
    // The current frame is read after the closing, since that call can change it; with none left
    // there is nothing to focus in.
    if (model->aktFrame() == nullptr)
        return;
    S3WindowSelectNotebookPage(table, false);
    table->focusCell(row, logicalColumn);
}

void S3SetFocusTreeRow(s3Tree* tree, int row)
{
    if (tree == nullptr)
        return;
    s3EventModel* model = s3GetEventModelOfWidget(tree);
    if (model == nullptr)
        return;
    model->closeAktFrame(true);
    if (model->aktFrame() == nullptr)
        return;
    S3WindowSelectNotebookPage(tree, false);
    tree->setSelectionAndFocus(row);
}

void s3SetFocusToNamedChild(s3EventModel* controller, const s3String& name, s3DocWindow* frame)
{
    if (!controller)
        return;
    s3ChildInfo* child = nullptr;
    if (controller->findChild(s3ChildNameKey{name, false}, child, frame, true, true, false) && child && child->m_win)
        child->m_win->setFocus(Qt::OtherFocusReason);
}

namespace {

enum FrameKinds { Normal = 1,
                  Sub = 2,
                  Zoom = 4 };

// Asks every frame of the kinds, in the controller's order, up to the first hit.
bool searchFrames(s3EventModel* controller, int kinds, const s3FindCriteria& criteria, s3ChildInfo& child)
{
    const QList<s3DocWindow*> frames = controller->allFrames();
    for (s3DocWindow* frame : frames) {
        // The kinds are bits and each frame gets exactly one, zoom being tested first. With kinds
        // = Sub (2) a normal frame gives 1 & 2 = 0 and is passed over.
        const int kind = frame->isZoomWindow() ? Zoom : frame->isSubWindow() ? Sub
                                                                             : Normal;
        if ((kinds & kind) && frame->findSuchtext(nullptr, nullptr, criteria, child))
            return true;
    }
    return false;
}

} // namespace

bool S3SetFocusChild(s3EventModel* controller, const s3FindCriteria& criteria, s3IWidget* startWidget, int rowIndex,
                     int& foundRow)
{
    // Set before the first return, so a refused or failed search leaves -1 with the caller and not
    // an old row.
    foundRow = -1;
    if (traced())
        glob::traceLine(s3String("S3SetFocusChild") +
                        s3String("() pattern='%1' mode=%2").arg(criteria.pattern, QString::number(criteria.what)));
    s3DocWindow* frame = controller ? controller->aktFrame() : nullptr;
    if (!frame || criteria.pattern.isEmpty())
        return false;
    bool isNumber = false;
    // Only the server id search uses the number: " 12 " gives 12, "abc" gives 0.
    int number = criteria.pattern.trimmed().toInt(&isNumber);
    if (!isNumber)
        number = 0;
    const bool textSearch = criteria.what != s3FindCriteria::ValueText;
    if (criteria.what < s3FindCriteria::ValueText || criteria.what > s3FindCriteria::ServerId)
        return false;
    // An id search needs a positive number or a row. Number 0 with a row passes, as it asks for
    // the row itself. The test comes before -2 is replaced below, so an id search cannot use the
    // remembered row.
    if (criteria.what == s3FindCriteria::ServerId && ((rowIndex == -1 && number == 0) || rowIndex < -1))
        return false;
    s3Table* table = controller->table();
    s3Tree* tree = controller->tree();
    const bool inZoom = frame->isZoomWindow();
    const bool inSub = frame->isSubWindow();
    if (rowIndex == -2)
        rowIndex = controller->gotoRowIndex();

    bool found = false;
    int foundColumn = -1;
    s3TableCell cell;
    s3ChildInfo child;
    // A null end leaves the range open: (startWidget, null) covers the fields from the start on,
    // (null, startWidget) those up to it. Together they make the search wrap around.
    const auto fields = [&](s3IWidget* from, s3IWidget* to) {
        return frame->findSuchtext(from, to, criteria, child);
    };
    const auto inTable = [&](int startRow, int startColumn, int endRow, int endColumn) {
        if (!table)
            return false;
        // A miss leaves an invalid cell behind. The code after the search relies on that to tell a
        // table hit from a field hit.
        cell = table->findCell(startRow, startColumn, endRow, endColumn, criteria, true, false);
        return cell.isValid();
    };

    if (criteria.what == s3FindCriteria::ServerId) {
        if (number > 0) {
            s3Item item;
            item.m_s3ID = number;
            item.m_isTableItem = rowIndex >= 0;
            s3ChildInfo* byId = nullptr;
            // The given frame is asked first, then the lookup is repeated without one. The child
            // is copied, so that the code below treats it like a child found by text.
            found = (controller->findChildById(item, byId, frame) || controller->findChildById(item, byId)) && byId;
            if (found) {
                child = *byId;
                foundColumn = byId->m_columnIndex;
                foundRow = rowIndex;
            }
        }
    } else if (rowIndex == -1) {
        // The chain stops at the first hit, so its order is the search order: the fields after the
        // start, the sub-windows, the table, the normal frames if the search began in a
        // sub-window, and last the fields before the start.
        found = fields(startWidget, nullptr) || (!inSub && searchFrames(controller, Sub, criteria, child));
        if (!found && table) {
            if (criteria.what == s3FindCriteria::ValueText) {
                cell = table->findCellFrom(criteria);
                found = cell.isValid();
            } else {
                // Captions and names are looked for in row 0 alone; only a value search goes
                // through the cells of other rows.
                found = inTable(0, -1, 0, table->columnCount() - 1);
            }
        }
        found = found || (inSub && searchFrames(controller, Normal, criteria, child)) || fields(nullptr, startWidget);
    } else if (table) {
        // The search starts at the current cell only if the table itself is the start and that
        // cell lies in the row concerned; otherwise -1 takes in the whole row.
        int startColumn = -1;
        if (startWidget == table && table->currentCell().row() == rowIndex)
            startColumn = table->currentCell().visualColumn();
        const int lastColumn = table->columnCount() - 1;
        // Joined with && behind a field search, so it runs only on a hit. It notes the row,
        // because a zoom window's fields belong to the table row and give no cell.
        const auto rowHit = [&] {
            foundRow = rowIndex;
            return true;
        };
        // For a value search outside a zoom window from row 3, column 2, with five columns: row 3
        // from column 2 to 4, the rows from 4 on, the normal frames, the sub-windows, then row 0
        // up to row 3, column 2. A caption or name search stays in row 3, asks the zoom windows
        // after the first part, and comes back to the row's beginning last.
        found = (inZoom && fields(startWidget, nullptr) && rowHit()) ||
                (startColumn < lastColumn && inTable(rowIndex, startColumn, rowIndex, lastColumn)) ||
                (!inZoom && textSearch && searchFrames(controller, Zoom, criteria, child) && rowHit()) ||
                (!textSearch && rowIndex < table->rowCount() - 1 &&
                 inTable(rowIndex + 1, -1, table->rowCount() - 1, lastColumn)) ||
                searchFrames(controller, Normal, criteria, child) || searchFrames(controller, Sub, criteria, child) ||
                (!textSearch ? inTable(0, -1, rowIndex, startColumn) : inTable(rowIndex, -1, rowIndex, startColumn)) ||
                (inZoom && fields(nullptr, startWidget) && rowHit());
    }

    if (!found) {
        if (traced())
            glob::traceLine(s3String("S3SetFocusChild") + s3String("() gefunden=%1").arg(s3String::fromBool(false)));
        // An id search with a row still succeeds without a matching child, by focusing the row.
        // Pattern "0" with row 4 focuses row 4 with column -1 and reports foundRow 4; an unknown
        // positive id takes the table's first focus column.
        if (criteria.what == s3FindCriteria::ServerId && rowIndex >= 0 && !inZoom) {
            if (table)
                S3SetFocusTableCell(table, rowIndex, number == 0 ? -1 : table->firstFocusColumn());
            else if (tree)
                S3SetFocusTreeRow(tree, rowIndex);
            foundRow = rowIndex;
            return true;
        }
        return false;
    }
    if (cell.isValid()) {
        foundRow = cell.row();
        foundColumn = cell.column();
    }
    if (traced())
        glob::traceLine(s3String("S3SetFocusChild") + s3String("() gefunden=%1, win=%2, rowIndex=%3, logicalColumnIndex=%4")
                                                          .arg(s3String::fromBool(true), s3String::hex(child.m_win),
                                                               QString::number(foundRow), QString::number(foundColumn)));
    // A valid cell goes before the child's widget, so a table hit is focused as a cell. The column
    // branch serves cells and also children found by id that have a column but no widget.
    if (child.m_win && !cell.isValid()) {
        S3SetFocusWidget(child.m_win);
    } else if (foundColumn >= 0) {
        if (table) {
            // A row handed in with an id may lie past the end: row 12 with a last row of 9 becomes
            // the controller's remembered row, which the caller then gets in foundRow too.
            if (foundRow > table->lastRowIndex())
                foundRow = controller->gotoRowIndex();
            S3SetFocusTableCell(table, foundRow, foundColumn);
        } else if (tree) {
            if (foundRow >= tree->rowCount())
                foundRow = controller->gotoRowIndex();
            S3SetFocusTreeRow(tree, foundRow);
        } else {
            return false;
        }
    }
    return true;
}
