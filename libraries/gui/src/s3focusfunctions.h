#pragma once

// Moving the keyboard focus to a table cell or a widget of a screen, with the
// notebook pages that hold it brought to the front.

class s3IWidget;
class s3Table;

// Makes every notebook page between the widget and its frame the current page.
void S3WindowSelectNotebookPage(s3IWidget* widget, bool setFocus);
// Closes a zoom or sub-window of the table's model first, then focuses the cell.
void S3SetFocusTableCell(s3Table* table, int row, int logicalColumn);
