#pragma once

#include <QString>
#include <QtGlobal>

// The keyword tables of the layout language in one place, so that a word can be
// renamed or added without hunting through scanner and parser.

// The tables keep their own columns.
// clang-format off
// Record words: the first word of a statement.
#define S3_LAYOUT_WORDS(X)                                                                         \
    X(DIALOG) X(FRAME) X(PANE) X(SPLIT_V) X(SPLIT_H) X(NOTEBOOK) X(PAGE) X(GRIDSPACE) X(NEWLINE)   \
    X(END) X(STATIC) X(MESSAGETEXT) X(EDIT) X(EDITOR) X(BUTTON) X(COLORBUTTON) X(DOCBUTTON)        \
    X(LINKBUTTON) X(CHECKBOX) X(COMBOBOX) X(GROUPLINE) X(IMAGE) X(IMAGE_ANIMATED) X(PROGRESSBAR)  \
    X(BROWSER) X(CHART) X(CALENDAR) X(LISTBOX) X(COLUMN) X(ITEM) X(TABLE) X(TREE) X(MENU)         \
    X(HBREAK) X(TOOLBAR) X(TOOLBUTTON) X(TOOLBUTTONSEP) X(TOOLLOGO) X(STATUSLINE) X(TITLE)        \
    X(TREENODE)

// Attribute words with the shape of their values.
#define S3_LAYOUT_ATTRIBUTES(X)                                                                    \
    X(ID, Number) X(NAME, String) X(NAME2, String) X(TYPE, String) X(FLAGS, Number)               \
    X(TABLEITEM, Flag) X(MANDATORY, Flag) X(TEXT, String) X(DATA, String) X(HELP, String)         \
    X(HELPCUST, String) X(FUNCTION, StringOrWord) X(GRID_LAYOUT, Number) X(DIM, TwoNumbers)       \
    X(MAXCHAR, Number) X(HINDENT, Indent) X(VINDENT, Number) X(HSPAN, Span) X(VSPAN, Number)      \
    X(FILL_BOTH, Flag) X(FILL_HORIZONTAL, Flag) X(FILL_VERTICAL, Flag) X(LEFT, Flag)              \
    X(RIGHT, Flag) X(HCENTER, Flag) X(CENTER, Flag) X(VALIGN, VAlign) X(NOMARGINS, Flag)          \
    X(NORIGHTMARGIN, Flag) X(NOVERTSPACING, Flag) X(NOAUTOSCROLL, Flag) X(HSCROLL, Flag)          \
    X(VSCROLL, Flag) X(COLOR, Color) X(SCOPE, String) X(CONTEXTTYPE, StringOrWord)                \
    X(READONLY, Flag) X(READONLY_AENDERN, Flag) X(PASSWORD, Flag) X(ENLARGE, Flag) X(MULTI, Flag) \
    X(FIXEDFONT, Flag) X(SELECTED, Flag) X(NOIMAGE, Flag) X(TRANSPARENTCOLOR, Flag)               \
    X(VIEWABLE, Flag) X(ZOOMTOFIT, Flag) X(INVISIBLE, Flag) X(MULTISELECT, Flag) X(EDITABLE, Flag)\
    X(ICONS, Flag) X(LINESATROOT, Flag) X(TOPLINE, Flag) X(URL, String) X(TITLETRACKING, Flag)    \
    X(CELLTYPE, StringOrWord) X(NOTEXT, Flag) X(SHORTCUT, String) X(SUBMASK, SubMask)             \
    X(STANDARDLAYOUT, Flag) X(RESOURCE, String) X(FILE, String) X(LARGEBUTTONS, Flag)             \
    X(NOBORDER, Flag) X(TEXTBESIDE, Flag) X(SMALLICONS, Flag) X(ICONONLY, Flag)                   \
    X(TOOLTIP, String) X(DROPDOWN, String) X(MARGIN, Number)
// clang-format on

#define S3_LAYOUT_ENUM_ENTRY(name) name,
#define S3_LAYOUT_ENUM_ENTRY2(name, shape) name,

enum class s3LayoutWord : quint8 { None,
                                   S3_LAYOUT_WORDS(S3_LAYOUT_ENUM_ENTRY) };
enum class s3LayoutAttr : quint8 { None,
                                   S3_LAYOUT_ATTRIBUTES(S3_LAYOUT_ENUM_ENTRY2) Count };

#undef S3_LAYOUT_ENUM_ENTRY
#undef S3_LAYOUT_ENUM_ENTRY2

// The values an attribute takes.
enum class s3LayoutShape : quint8 {
    Flag,         // no value
    Number,       // one number
    TwoNumbers,   // DIM w h
    String,       // one quoted text
    StringOrWord, // FUNCTION "GUI" or FUNCTION GUI
    Indent,       // number, NONE, SMALL, NORMAL, MEDIUM
    Span,         // number, END, RIGHT
    Color,        // r g b, or a theme colour word COLOR_...
    VAlign,       // TOP, CENTER, BOTTOM
    SubMask,      // AUTO or a number
};

class s3LayoutKeywords
{
public:
    // Lookups take the word in upper case (the scanner folds ASCII case).
    static s3LayoutWord word(const QString& upperText);
    static s3LayoutAttr attribute(const QString& upperText);
    static s3LayoutShape shape(s3LayoutAttr attr);
    static const char* name(s3LayoutWord word);
    static const char* name(s3LayoutAttr attr);
};
