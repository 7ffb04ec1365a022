#pragma once

// Moving the keyboard focus to a widget, a table cell or a tree row of a
// screen, with the notebook pages that hold it brought to the front, and the
// search in a screen that finds a field, a cell or a tree row and moves the
// focus there. They work through the widget interface, the document window
// and the event model only, so they serve both looks.
#include <core/s3string.h>

class s3DocWindow;
class s3EventModel;
class s3IWidget;
class s3Table;
class s3Tree;
struct s3FindCriteria;

// Makes every notebook page between the widget and its frame the current
// page, the innermost first.
void S3WindowSelectNotebookPage(s3IWidget* widget, bool setFocus);
// Brings the widget's frame back as the model's current frame, its pages to
// the front, and gives it the focus.
void S3SetFocusWidget(s3IWidget* widget);
// Closes a zoom or sub-window of the table's model first, then focuses the cell.
void S3SetFocusTableCell(s3Table* table, int row, int logicalColumn);
// The same for a tree row.
void S3SetFocusTreeRow(s3Tree* tree, int row);
// The child of that name in the frame (no table item) gets the focus.
void s3SetFocusToNamedChild(s3EventModel* controller, const s3String& name, s3DocWindow* frame);
// Finds what the criteria ask for after startWidget, through the frames and
// the table of the controller, wrapping around, and focuses it. rowIndex is
// the table row concerned (-1 none, -2 the controller's remembered row);
// foundRow gets the found cell's row. True when something was found or
// focused.
bool S3SetFocusChild(s3EventModel* controller, const s3FindCriteria& criteria, s3IWidget* startWidget, int rowIndex,
                     int& foundRow);
