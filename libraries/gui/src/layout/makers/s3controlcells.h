#pragma once

// The controls of the layout in their grid cells: each maker here calls the
// control family's own maker (buttons, texts, entry fields, combo boxes,
// lists, images, progress bars, group lines) under the context's parent, binds
// the control to the window's model, and gives it its layout record with the
// size the control needs where DIM names none.
#include "layout/s3layoutmakers.h"

#define S3_CONTROL_CELL_PAIR(name)                                                  \
    s3IWidget* s3QtCell##name(const s3LayoutElement& element, s3BuildContext& ctx); \
    s3IWidget* s3NativeCell##name(const s3LayoutElement& element, s3BuildContext& ctx);

S3_CONTROL_CELL_PAIR(Static)
S3_CONTROL_CELL_PAIR(MessageText)
S3_CONTROL_CELL_PAIR(Edit)
S3_CONTROL_CELL_PAIR(Button)
S3_CONTROL_CELL_PAIR(ColorButton)
S3_CONTROL_CELL_PAIR(DocButton)
S3_CONTROL_CELL_PAIR(LinkButton)
S3_CONTROL_CELL_PAIR(CheckBox)
S3_CONTROL_CELL_PAIR(ComboBox)
S3_CONTROL_CELL_PAIR(GroupLine)
S3_CONTROL_CELL_PAIR(Image)
S3_CONTROL_CELL_PAIR(ImageAnimated)
S3_CONTROL_CELL_PAIR(ProgressBar)
S3_CONTROL_CELL_PAIR(ListBox)

#undef S3_CONTROL_CELL_PAIR

// The calendar in its cell: at the size at which its day names show.
s3IWidget* s3QtCellCalendar(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3NativeCellCalendar(const s3LayoutElement& element, s3BuildContext& ctx);
// The native splitter in its cell: its panes at their size, the bar between.
s3IWidget* s3NativeCellSplitter(const s3LayoutElement& element, s3BuildContext& ctx);
