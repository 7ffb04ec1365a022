#pragma once

// The grid control "DataTableDLL", declared by us. Its library (pvdtblu) is
// loaded at run time; loading it registers the class. A grid window shows a
// heading row, an optional label column (row labels or row numbers) and rows
// of cells in columns; its owner drives it only by the DTM_ messages below and
// hears what the user does through WM_COMMAND with a DTN_ code.
//
// Addressing. Columns are addressed by visual index (their place in the grid,
// from the left; moved columns change it), rows by index from the top.
// DTPOS_LABELS (-5) is the label column, DTPOS_HEADINGS (-4) the heading row,
// DTPOS_END (-2) "at the end" for inserts and moves. Most cell, row and column
// messages act on the access position set before with DTM_SETACCESSPOS: a
// cell message on the cell there, a row message on its row (the label cell
// (row, -5) addresses a row), a column message on its column (the heading
// cell (-4, column) addresses a column).
//
// Results. Every message answers a DTE_ code (DTE_OKAY 0; negative values are
// failures) or the value it asks for (a count, an index, a style, a handle,
// a row's bookmark), which is never negative unless it is a failure. Results
// and bookmarks are pointer-sized (LRESULT, LPARAM).
//
// Texts. Every text a DTM_ message takes or fills is UTF-16 (16-bit units),
// NUL-terminated, whatever the size of WCHAR. A text cell holds at most
// (data length - 2) / 2 units; longer texts are cut. Row labels hold at most
// DT_MAXCELLLEN units; DTM_GETROWLABEL fills at most DT_MAXCELLLEN + 1 units.
//
// Notifications. WM_COMMAND to the parent: LOWORD(wParam) the grid's control
// id, HIWORD(wParam) the DTN_ code, lParam the grid window. While the parent
// handles one, DTM_GETNOTIFYROW / DTM_GETNOTIFYCOL name the cell it concerns,
// DTM_GETCLICKPOS the part of the grid a click hit, DTM_GETKEY its key, and
// DTM_NOTIFYRESULTS (0, 1) refuses the grid's own handling (a veto).
//
// The order in which they come (each arrow a notification; "veto" marks the
// ones the parent may refuse, ending the sequence there):
//   focus into the grid or its editor from outside   DTN_SETFOCUS
//   focus out of both                                DTN_KILLFOCUS, then an open edit ends keeping its text
//   left press                                       [DTN_SETFOCUS] DTN_LFCLICK (veto) [DTN_CURCELLCHANGE]
//                                                    DTN_CLICKDONE; on a heading's right edge the press starts
//                                                    sizing the column, told with DTN_COLSIZE on release
//   double click                                     DTN_LFDBLCLK (veto); on a data cell with
//                                                    DTM_BEGINEDITDBLCLK on, the edit below
//   edit (F2, a typed character, DTM_EDITCURRCELL 1, the delayed click of the owner)
//                                                    DTN_BEFOREBEGINEDIT (veto) DTN_BEGINEDIT
//   key in the grid                                  DTN_DTKEYDN (veto), then the move [DTN_CURCELLCHANGE]
//   character in the grid                            DTN_GOTKEY (veto; DTM_SETKEY replaces it); a printable
//                                                    one on an editable text cell opens the edit with it
//   key in the editor                                DTN_KEYDN (veto); Return, Tab and Up/Down end the edit
//                                                    keeping it, Escape drops it; Tab and Up/Down then move
//   character in the editor                          DTN_GOTKEY (veto; DTM_SETKEY replaces it)
//   end of an edit                                   DTN_CHANGE (text changed, already stored),
//                                                    DTN_UPDATE (kept, unchanged) or DTN_ABORTEDIT (dropped)
//   Tab at the table's ends (not refused)            the focus moves on to the next (Shift: previous)
//                                                    control of the dialog; a refused Tab is the parent's
//   paint                                            DTN_PAINTCELL (veto: the parent drew it) for each cell in
//                                                    the paint: the corner, the headings left to right, then
//                                                    row by row the label and the cells left to right
//   top row or left column changed                   DTN_SCROLLED
//   current cell changed by the user, DTM_SETCURCELL, DTM_MOVETONEXTCELL / PREVCELL or DTM_MOVECOLTO
//                                                    DTN_CURCELLCHANGE (row changes from inserting or
//                                                    deleting rows tell nothing)
#include <platform/windef.h>

#define DATATABLE_CLASSW L"DataTableDLL"

// Positions.
constexpr int DTPOS_END = -2;
constexpr int DTPOS_INVALID = -3;
constexpr int DTPOS_HEADINGS = -4;
constexpr int DTPOS_LABELS = -5;
constexpr int DTPOS_OUTSIDE = -6; // DTM_GETCELLATPOINT: not on a cell

// Result codes.
constexpr LRESULT DTE_OKAY = 0;
constexpr LRESULT DTE_CELLFLAGGED = 1;
constexpr LRESULT DTE_NOTALLOWED = -1;
constexpr LRESULT DTE_MESSAGENUM = -2;
constexpr LRESULT DTE_CELLADDR = -3;
constexpr LRESULT DTE_COLNUM = -4;
constexpr LRESULT DTE_ROWNUM = -5;
constexpr LRESULT DTE_NUMCOLS = -6;
constexpr LRESULT DTE_NUMROWS = -7;
constexpr LRESULT DTE_COLWIDTH = -8;
constexpr LRESULT DTE_COLTYPE = -9;
constexpr LRESULT DTE_FIXEDLENGTH = -10;
constexpr LRESULT DTE_TRUNCATED = -11;
constexpr LRESULT DTE_NULLPOINTER = -12;
constexpr LRESULT DTE_NULLVALUE = -13;
constexpr LRESULT DTE_NOMEMORY = -21;
constexpr LRESULT DTE_NOMEMLOCK = -22;
constexpr LRESULT DTE_STRINGTABLE = -23;
constexpr LRESULT DTE_OVERFLOW = -24;
constexpr LRESULT DTE_NORESLOAD = -25;
constexpr LRESULT DTE_NORESLOCK = -26;
constexpr LRESULT DTE_ROWNOTINVIEW = -27;
constexpr LRESULT DTE_ROWOUTOFRANGE = -28;

// Capacity: DTM_INSERTROW and DTM_SETROWCOUNT answer DTE_NOMEMORY beyond the
// row limit (DTM_SETMAXROWS changes it), DTM_INSERTCOL beyond DT_MAXCOLUMNS.
constexpr int DT_MAXROWS = 2000000;
constexpr int DT_MAXCOLUMNS = 1024;
// The longest text of a cell or a row label, in UTF-16 units.
constexpr int DT_MAXCELLLEN = 6000;
// A text sits this far from its cell's left edge, and one less from its right.
constexpr int DT_CELLMARGIN = 5;

// Grid styles (DTM_GETWNDSTYLE / DTM_SETWNDSTYLE; at creation, the low word of
// the window style).
constexpr DWORD DTS_EDITABLE = 0x0004;     // cells may be edited in place
constexpr DWORD DTS_HEADINGS = 0x0008;     // the heading row shows
constexpr DWORD DTS_COLSIZING = 0x0010;    // the user may size columns at their heading's right edge
constexpr DWORD DTS_FOCUSFRAME = 0x0020;   // the current cell shows a frame in the focus pen
constexpr DWORD DTS_HGRID = 0x0040;        // horizontal grid lines
constexpr DWORD DTS_VGRID = 0x0080;        // vertical grid lines
constexpr DWORD DTS_ROWSELECT = 0x0100;    // a whole row is selected (DTM_SELROW; follows the user's row)
constexpr DWORD DTS_LABELTEXT = 0x2000;    // the label column shows the rows' labels
constexpr DWORD DTS_LABELNUMBERS = 0x4000; // the label column shows row numbers from 1
// The extended styles (DTM_SETEXTWNDSTYLE) are kept for the owner; the grid
// does not read them.

// Column types (DTM_SETCOLTYPE).
constexpr int DTT_TEXT = 0x87;     // UTF-16 text of the column's data length
constexpr int DTT_CHECKBOX = 0x99; // a 32-bit value (non-zero: checked), data length 4

// Column styles (DTM_GETCOLSTYLE / DTM_SETCOLSTYLE).
constexpr DWORD DTCS_PASSWORD = 0x0008;   // texts show as dots
constexpr DWORD DTCS_CENTER = 0x0040;     // cells centred (the label column: row numbers)
constexpr DWORD DTCS_RIGHT = 0x0080;      // cells right-aligned
constexpr DWORD DTCS_HEADCENTER = 0x0100; // heading centred
constexpr DWORD DTCS_HEADRIGHT = 0x0200;  // heading right-aligned
constexpr DWORD DTCS_HIDDEN = 0x0800;     // the column does not show
constexpr DWORD DTCS_LOCKED = 0x2000;     // the column stays at the left (pane 1) while the rest scrolls

// Cell style word (DTM_GETCELLSTYLE / DTM_SETCELLSTYLE, 16 bits). Only
// DTCELL_EDITABLE means something to the grid; every other bit is the owner's
// and comes back as written. A new cell has style 0: protected until its
// owner sets DTCELL_EDITABLE.
constexpr WORD DTCELL_EDITABLE = 0x0100;

// Panes (DTM_SETACCESSPANE, DTM_GETCELLATPOINT): the locked columns and the
// scrolling ones. DTM_READCELLRECT answers a locked column's place only with
// pane 1, another column's only with pane 2.
constexpr int DTPANE_LOCKED = 1;
constexpr int DTPANE_SCROLLING = 2;

// DTM_GETCLICKPOS: the part of the grid the last press or double click hit.
constexpr int DTCP_BEYOND = 0;    // the heading row right of the last column
constexpr int DTCP_LABEL = 1;     // the label column: a row's label or the corner
constexpr int DTCP_COLBORDER = 2; // a heading's right edge, where the column is sized
constexpr int DTCP_CELL = 3;      // a data cell
constexpr int DTCP_HEADING = 4;   // a heading, away from its edge
constexpr int DTCP_NOWHERE = 5;   // below the last row, or right of the last column

// Vertical text alignment (DTM_SETVERTALIGN).
constexpr int DTVA_TOP = 0;
constexpr int DTVA_CENTER = 4;
constexpr int DTVA_BOTTOM = 8;

// Grid line colours (DTM_SETGRIDCOLOR, wParam).
constexpr int DTGL_CELLSH = 1;    // between rows
constexpr int DTGL_CELLSV = 2;    // between columns
constexpr int DTGL_HEADINGSH = 3; // below the heading row
constexpr int DTGL_HEADINGSV = 4; // between headings
constexpr int DTGL_LABELSH = 5;   // between labels
constexpr int DTGL_LABELSV = 6;   // right of the label column
constexpr int DTGL_EDGE = 7;      // the line that closes the cells off from the empty area
                                  // (the empty area itself shows COLOR_BTNFACE)
constexpr int DTGL_CORNER = 8;    // the corner's edges

// Child windows: the two scroll bars ("ScrollBar"), shown while needed, and the
// in-place editor ("Edit"), shown while a cell is edited. The scroll bars tell
// the grid by WM_HSCROLL / WM_VSCROLL (lParam the bar), as the owner may too.
constexpr int DTID_VSCROLL = 10;
constexpr int DTID_HSCROLL = 12;
constexpr int DTID_EDITOR = 14;

// A colour record (DTM_SET/GET CELL, ROW, COL COLOR, DTM_SETDTCOLOR): the
// background and text, and the pair a cell shows while its row is selected.
// DT_NOCOLOR in a field: no colour of its own, the next level's shows (cell,
// then row, then column, then the grid's; headings and labels fall back to
// their fill colours).
constexpr COLORREF DT_NOCOLOR = 0x00676981;
struct DTCOLORS
{
    COLORREF background;
    COLORREF text;
    COLORREF selBackground;
    COLORREF selText;
};

// The pen of the current cell's frame (DTM_SETFOCUSPEN).
struct DTPEN
{
    int style; // PS_SOLID, PS_DOT …
    int width;
    COLORREF color;
};

// DTM_GETCELLATPOINT: a point in client coordinates and where to put the
// answer. The row is -4 on the heading row and DTPOS_OUTSIDE off the rows;
// the column is -5 on the label column and DTPOS_OUTSIDE off the columns; the
// pane is 0 off the columns and on the label column.
struct DTCELLATPOINT
{
    short x;
    short y;
    int* pane;
    int* row;
    short* column;
};

// DTM_UPDATECELLAT: the cell to write and what to write there (as the lParam
// of DTM_UPDATECELL).
struct DTCELLUPDATE
{
    int column; // visual, from 0
    int row;    // from 0
    const void* data;
};

// Messages. The grid answers only 1024 to 1354 and 1524 to 1550.
constexpr UINT DTM_RESETALL = 1024;           // every row and column goes
constexpr UINT DTM_RESETDATA = 1025;          // every row goes
constexpr UINT DTM_GETWNDSTYLE = 1026;        // → grid style
constexpr UINT DTM_SETWNDSTYLE = 1027;        // lParam: grid style
constexpr UINT DTM_GETCOLSTYLE = 1033;        // wParam: column or -5 → style
constexpr UINT DTM_SETCOLSTYLE = 1034;        // wParam: column or -5, lParam: style
constexpr UINT DTM_SETCOLTYPE = 1036;         // wParam: column, lParam: DTT_
constexpr UINT DTM_GETCOLDATALEN = 1037;      // wParam: column → bytes
constexpr UINT DTM_SETCOLDATALEN = 1038;      // wParam: column, lParam: bytes (at most 2 · DT_MAXCELLLEN + 2)
constexpr UINT DTM_GETCOLWIDTH = 1039;        // wParam: column or -5 → pixels
constexpr UINT DTM_SETCOLWIDTH = 1040;        // wParam: column or -5, lParam: pixels
constexpr UINT DTM_SETCOLHEAD = 1044;         // wParam: column, lParam: heading (lines split by LF)
constexpr UINT DTM_GETTOPINDEX = 1056;        // → first row shown
constexpr UINT DTM_SETTOPINDEX = 1057;        // lParam: row
constexpr UINT DTM_GETLEFTINDEX = 1058;       // → first scrolling column shown
constexpr UINT DTM_SETLEFTINDEX = 1059;       // wParam: column
constexpr UINT DTM_GETCURROW = 1060;          // → current row, -1 for none
constexpr UINT DTM_GETCURCOL = 1061;          // → current column, -1 for none
constexpr UINT DTM_SETCURCELL = 1062;         // wParam: column, lParam: row
constexpr UINT DTM_SETACCESSPOS = 1065;       // wParam: column (-5, -2 or from 0), lParam: row (-4, -2 or from 0);
                                              // a place past the cells is taken, its messages answer the error
constexpr UINT DTM_READROW = 1066;            // lParam: buffer of DTM_GETROWBUFSIZE bytes; the access row's
                                              // cells in visual order, a check box as a 32-bit value at the
                                              // next multiple of 4, a text in its data length
constexpr UINT DTM_UPDATEROW = 1067;          // lParam: a buffer as DTM_READROW fills it, written into the access
                                              // row's cells as DTM_UPDATECELL writes each (a text up to its NUL,
                                              // cut to the column); wParam: 0, or DTCOLORS, one a column in visual
                                              // order, the cells' own colours as DTM_SETCELLCOLOR sets them
constexpr UINT DTM_INSERTROW = 1068;          // an empty row before the access row (-2 or the row count: last)
constexpr UINT DTM_DELETEROW = 1069;          // the access row goes
constexpr UINT DTM_MOVEROWTO = 1070;          // lParam: the access row stands before this row (-2: last)
constexpr UINT DTM_MOVECOLTO = 1075;          // lParam: the access column stands before this one (-2: last)
constexpr UINT DTM_READCELL = 1077;           // lParam: int32 (check box) or UTF-16 buffer for the access cell
constexpr UINT DTM_UPDATECELL = 1078;         // lParam: const int32 (check box) or UTF-16 text
constexpr UINT DTM_READCELLRECT = 1079;       // lParam: RECT, the access cell in client coordinates; a data cell's without its grid lines
constexpr UINT DTM_UPDATECELLAT = 1080;       // lParam: DTCELLUPDATE; moves the access position to the
                                              // cell and updates it, as DTM_SETACCESSPOS and DTM_UPDATECELL
                                              // do, in one message (a table filled cell by cell)
constexpr UINT DTM_SELROW = 1083;             // wParam 1, lParam: row to select, -3 none (DTS_ROWSELECT)
constexpr UINT DTM_SWAPROWS = 1102;           // wParam, lParam: the two rows exchange places
constexpr UINT DTM_GETVISROWS = 1105;         // → rows wholly shown
constexpr UINT DTM_GETNOTIFYROW = 1107;       // → the row of the notification in hand
constexpr UINT DTM_GETNOTIFYCOL = 1108;       // → its column (the low 16 bits, signed)
constexpr UINT DTM_GETCLICKPOS = 1109;        // → DTCP_ of the last press or double click
constexpr UINT DTM_INSERTCOL = 1114;          // an empty text column before the access column (-2: last)
constexpr UINT DTM_GETCURROWSEL = 1115;       // → selected row, -3 none
constexpr UINT DTM_EDITCURRCELL = 1119;       // wParam 0: → 1 while editing; 1: edit the current cell;
                                              // 2: end keeping the text; 3: end dropping it
constexpr UINT DTM_SETDTCOLOR = 1121;         // lParam: DTCOLORS, the grid's own colours
constexpr UINT DTM_SETROWCOLOR = 1122;        // lParam: DTCOLORS of the access row
constexpr UINT DTM_SETCOLCOLOR = 1123;        // lParam: DTCOLORS of the access column
constexpr UINT DTM_SETCELLCOLOR = 1124;       // lParam: DTCOLORS of the access cell
constexpr UINT DTM_SETROWFONT = 1138;         // lParam: LOGFONTW; at the heading row, the headings' font
constexpr UINT DTM_SETCOLFONT = 1139;         // lParam: LOGFONTW; at the label column, the labels' font
constexpr UINT DTM_SETFIXEDHT = 1151;         // wParam: height of every data row
constexpr UINT DTM_SETVERTALIGN = 1153;       // wParam: DTVA_
constexpr UINT DTM_GETKEY = 1154;             // → key (DTN_DTKEYDN, DTN_KEYDN) or character (DTN_GOTKEY)
constexpr UINT DTM_SETKEY = 1155;             // wParam: the character DTN_GOTKEY goes on with
constexpr UINT DTM_GETCELLSTYLE = 1158;       // → the access cell's style word
constexpr UINT DTM_SETCELLSTYLE = 1159;       // lParam: style word
constexpr UINT DTM_GETROWLABEL = 1162;        // lParam: buffer of DT_MAXCELLLEN + 1 units
constexpr UINT DTM_SETROWLABEL = 1163;        // lParam: label
constexpr UINT DTM_GETROWHEIGHT = 1164;       // → height of the access row (-4: the heading row)
constexpr UINT DTM_SETROWHEIGHT = 1165;       // lParam: height (-4: the heading row, else every data row)
constexpr UINT DTM_INVALIDATEROW = 1166;      // lParam: row to paint again
constexpr UINT DTM_MOVETONEXTCELL = 1169;     // the current cell moves on as with Tab
constexpr UINT DTM_MOVETOPREVCELL = 1170;     // ... back, as with Shift+Tab
constexpr UINT DTM_MAKECELLVIS = 1171;        // wParam: column, lParam: row; scrolls it into view
constexpr UINT DTM_SETGRIDCOLOR = 1174;       // wParam: DTGL_, lParam: COLORREF
constexpr UINT DTM_GETEXTWNDSTYLE = 1175;     // → extended style
constexpr UINT DTM_SETEXTWNDSTYLE = 1176;     // lParam: extended style
constexpr UINT DTM_GETEDITHWND = 1187;        // → the editor's window while editing, else 0
constexpr UINT DTM_GETROWCOLOR = 1189;        // lParam: DTCOLORS to fill
constexpr UINT DTM_GETCOLCOLOR = 1190;        // lParam: DTCOLORS to fill
constexpr UINT DTM_GETCELLCOLOR = 1191;       // lParam: DTCOLORS to fill
constexpr UINT DTM_NOTIFYRESULTS = 1195;      // wParam 0, lParam 1: refuse the notification's default
constexpr UINT DTM_SETACCESSPANE = 1211;      // wParam: DTPANE_
constexpr UINT DTM_SETLISTNUMITEMS = 1217;    // wParam: entries a cell's list shows at once
constexpr UINT DTM_SETFOCUSPEN = 1220;        // lParam: DTPEN
constexpr UINT DTM_SETROWCOUNT = 1228;        // lParam: rows (new ones empty)
constexpr UINT DTM_UPDATEEDITCELL = 1240;     // lParam: the open editor's new text
constexpr UINT DTM_GETCELLATPOINT = 1248;     // lParam: DTCELLATPOINT
constexpr UINT DTM_GETROWBOOKMARK = 1257;     // → the access row's bookmark (0: none)
constexpr UINT DTM_SETROWBOOKMARK = 1258;     // lParam: bookmark; it moves with its row
constexpr UINT DTM_SETSCROLLFEEDBACK = 1284;  // wParam 1: the rows follow a dragged scroll box at once
constexpr UINT DTM_BEGINEDITDBLCLK = 1296;    // wParam 1: a double click on a cell edits it
constexpr UINT DTM_SETCELLLIST = 1315;        // lParam: the access cell's choices, split by TAB
constexpr UINT DTM_HEADINGFILLCOLOR = 1346;   // wParam 1, lParam: COLORREF of headings without a colour
constexpr UINT DTM_HEADINGBORDERCOLOR = 1347; // wParam 3 (below) or 5 (between), lParam: COLORREF
constexpr UINT DTM_LABELFILLCOLOR = 1348;     // wParam 1, lParam: COLORREF of labels without a colour
constexpr UINT DTM_LABELBORDERCOLOR = 1349;   // wParam 1, lParam: COLORREF of the label column's edge
constexpr UINT DTM_RESIZEROWTOTEXT = 1352;    // lParam -4: the heading row fits its tallest heading
constexpr UINT DTM_PROPPORTSBS = 1354;        // wParam, lParam 1: scroll boxes in proportion (always so)
constexpr UINT DTM_GETSCROLLBARRECT = 1526;   // wParam 0 horizontal, 2 vertical; lParam: RECT → 1 when shown
constexpr UINT DTM_SETMAXROWS = 1530;         // lParam: the row limit (at most DT_MAXROWS)
constexpr UINT DTM_GETROWBUFSIZE = 1545;      // → bytes of a DTM_READROW buffer

// Notifications (HIWORD of the WM_COMMAND's wParam).
constexpr WORD DTN_SETFOCUS = 4;
constexpr WORD DTN_KILLFOCUS = 5;
constexpr WORD DTN_SCROLLED = 6;
constexpr WORD DTN_LFDBLCLK = 11;
constexpr WORD DTN_CHANGE = 12;
constexpr WORD DTN_UPDATE = 13;
constexpr WORD DTN_CURCELLCHANGE = 15;
constexpr WORD DTN_BEGINEDIT = 16;
constexpr WORD DTN_ABORTEDIT = 17;
constexpr WORD DTN_LFCLICK = 18;
constexpr WORD DTN_COLSIZE = 20;
constexpr WORD DTN_GOTKEY = 25;
constexpr WORD DTN_PAINTCELL = 30;
constexpr WORD DTN_DTKEYDN = 35;
constexpr WORD DTN_KEYDN = 37;
constexpr WORD DTN_BEFOREBEGINEDIT = 42;
// The grid never sorts: DTN_BEFORERESORT and DTN_AFTERRESORT are named for
// owners that listen, and never sent.
constexpr WORD DTN_BEFORERESORT = 68;
constexpr WORD DTN_AFTERRESORT = 71;
constexpr WORD DTN_CLICKDONE = 72;
