#pragma once

#include "layout/s3layoutkeywords.h"

#include <core/s3string.h>

#include <vector>

// What an element is once its context is known: ITEM is a menu item inside MENU,
// a row inside LISTBOX and a leaf in tree text; a control inside TABLE is a column.
// The tables keep their own columns.
// clang-format off
#define S3_LAYOUT_KINDS(X)                                                                         \
    X(Document) X(FrameDialog) X(FrameMain) X(Pane) X(SplitV) X(SplitH) X(NoteBook) X(Page)         \
    X(GridSpace) X(Static) X(MessageText) X(Edit) X(Editor) X(Button) X(ColorButton) X(DocButton)  \
    X(LinkButton) X(CheckBox) X(ComboBox) X(GroupLine) X(Image) X(ImageAnimated) X(ProgressBar)    \
    X(Browser) X(Chart) X(Calendar) X(ListBox) X(ListColumn) X(ListItem) X(Table) X(ColumnEdit)    \
    X(ColumnButton) X(ColumnCheckBox) X(ColumnComboBox) X(ColumnImage) X(ColumnOther) X(Tree)      \
    X(TreeColumn) X(TreeNode) X(TreeItem) X(Title) X(Menu) X(MenuItem) X(HBreak) X(ToolBar)        \
    X(ToolButton) X(ToolButtonSep) X(ToolLogo) X(StatusLine)
// clang-format on

#define S3_LAYOUT_KIND_ENTRY(name) name,
enum class s3LayoutKind : quint8 { S3_LAYOUT_KINDS(S3_LAYOUT_KIND_ENTRY) };
#undef S3_LAYOUT_KIND_ENTRY

const char* s3LayoutKindName(s3LayoutKind kind);

// One attribute as written: its keyword and up to three numbers or one text.
struct s3LayoutAttribute
{
    enum ValueKind : quint8 { NoValue,
                              Numbers,
                              Word,
                              Text };

    s3LayoutAttr attr = s3LayoutAttr::None;
    ValueKind valueKind = NoValue;
    quint8 count = 0; // numbers given (DIM 2, COLOR 3)
    int numbers[3] = {0, 0, 0};
    s3String text; // the string, or the value word in upper case
};

// One statement with its block content. Elements are held by value so that a
// tree is a few contiguous arrays and cheap to walk.
class s3LayoutElement
{
public:
    s3LayoutElement() = default;
    explicit s3LayoutElement(s3LayoutKind kind, int line = 0, int column = 0)
        : kind(kind), line(line), column(column)
    {
    }

    s3LayoutKind kind = s3LayoutKind::Document;
    s3LayoutWord word = s3LayoutWord::None;
    int line = 0; // source position of the record word
    int column = 0;
    // Grid cell from the placement cursor; row -1 for elements that take no cell.
    int row = -1;
    int gridColumn = -1;
    int span = 0;
    int vSpan = 1;
    // The cursor of a container, so that later panes read into it continue its grid.
    int cursorRow = 0;
    int cursorColumn = 0;

    std::vector<s3LayoutAttribute> attributes; // in source order
    std::vector<s3LayoutElement> children;     // block content in source order

    // The last occurrence counts: a repeated attribute overrides (icon screens write
    // VINDENT twice).
    const s3LayoutAttribute* find(s3LayoutAttr attr) const;
    bool has(s3LayoutAttr attr) const { return find(attr) != nullptr; }
    s3String text(s3LayoutAttr attr) const;                // text or word; empty when absent
    int number(s3LayoutAttr attr, int fallback = 0) const; // first number
    s3String name() const { return text(s3LayoutAttr::NAME); }
    // Every value of a repeatable attribute (SHORTCUT), in order.
    QStringList texts(s3LayoutAttr attr) const;

    bool isContainer() const; // holds a grid of cells
    int gridColumns() const;  // GRID_LAYOUT of a container, 1 to kMaxGridColumns
    // Bounds that keep a hostile layout from making the grid bookkeeping explode.
    static constexpr int kMaxGridColumns = 1000;
    static constexpr int kMaxRowSpan = 1000;

    // A compact text of the tree for tests and traces: one line per element,
    // two blanks per level, kind, name, and "@row,column" with "+span" when > 1.
    s3String dump(bool withAttributes = false) const;
    int countElements() const;

private:
    void dumpInto(QString& out, int depth, bool withAttributes) const;
};
