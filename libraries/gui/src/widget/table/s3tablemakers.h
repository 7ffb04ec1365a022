#pragma once

// The layout's TABLE in each look: every control inside it is a column, made
// in source order through appendColumn and registered as a column child of
// the window's model. The cell type follows the control (an EDIT's server
// TYPE makes check-box, combo-box, object, date or document columns; CELLTYPE
// names one outright), the title is its TEXT, the width its DIM in characters
// or the title's width, the data length its MAXCHAR (299 without). EDITABLE
// lets the user edit cells; READONLY and READONLY_AENDERN protect a column;
// PASSWORD or NOTEXT hide its texts. The rows come later, from the server.
class s3BuildContext;
class s3IWidget;
class s3LayoutElement;
class s3Table;

// The cell type of a column element.
int s3TableColumnCellType(const s3LayoutElement& column);
// Appends the element's columns to a table of either look; false (with the
// build failed) when a column was refused.
bool s3AppendLayoutColumns(s3Table* table, const s3LayoutElement& element, s3BuildContext& ctx);

// The generator's makers: the table in its cell, sized by its DIM (else its
// columns' widths by about ten rows).
s3IWidget* s3MakeQtTableCell(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeTableCell(const s3LayoutElement& element, s3BuildContext& ctx);
