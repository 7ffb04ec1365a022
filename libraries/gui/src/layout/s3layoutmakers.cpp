#include "layout/s3layoutmakers.h"

#include "frame/s3docwindowmakers.h"
#include "layout/makers/s3controlcells.h"
#include "layout/makers/s3hostpane.h"
#include "menu/s3menumakers.h"
#include "widget/browser/s3browser.h"
#include "widget/chart/s3chart.h"
#include "widget/calendar/s3calendarmakers.h"
#include "widget/edit/s3editormakers.h"
#include "widget/notebook/s3notebookmakers.h"
#include "widget/pane/s3panemakers.h"
#include "widget/pane/s3scrollpanemakers.h"
#include "widget/splitter/s3splittermakers.h"
#include "widget/statusline/s3statuslinemakers.h"
#include "widget/toolbar/s3toolbarmakers.h"
#include "widget/table/s3tablemakers.h"
#include "widget/tree/s3treemakers.h"

#include <array>

namespace {

using K = s3LayoutKind;

// One row per kind, in S3_LAYOUT_KINDS order. CELL: the control family's
// maker in its grid cell (layout/makers/s3controlcells.h); the other rows name
// their family's makers; "placeholder": the factory hook's marked pane
// (layout/makers/s3hostpane.h) until the kind's widgets exist.
#define CELL(name) s3QtCell##name, s3NativeCell##name
constexpr s3KindMakers kMakers[] = {
    {K::Document, nullptr, nullptr}, // the parse root: the generator walks it
    {K::FrameDialog, s3MakeQtFrame, s3MakeNativeFrame},
    {K::FrameMain, s3MakeQtFrame, s3MakeNativeFrame},
    {K::Pane, s3MakeQtPane, s3MakeNativeScrollPane},
    {K::SplitV, s3MakeQtSplitter, s3NativeCellSplitter},
    {K::SplitH, s3MakeQtSplitter, s3NativeCellSplitter},
    {K::NoteBook, s3MakeQtNoteBook, s3MakeNativeNoteBook},
    {K::Page, nullptr, nullptr}, // read by the NoteBook makers
    {K::GridSpace, s3MakeQtGridSpace, s3MakeNativeGridSpace},
    {K::Static, CELL(Static)},
    {K::MessageText, CELL(MessageText)},
    {K::Edit, CELL(Edit)},
    {K::Editor, s3MakeQtEditor, s3MakeNativeEditor}, // the text editors
    {K::Button, CELL(Button)},
    {K::ColorButton, CELL(ColorButton)},
    {K::DocButton, CELL(DocButton)},
    {K::LinkButton, CELL(LinkButton)},
    {K::CheckBox, CELL(CheckBox)},
    {K::ComboBox, CELL(ComboBox)},
    {K::GroupLine, CELL(GroupLine)},
    {K::Image, CELL(Image)},
    {K::ImageAnimated, CELL(ImageAnimated)},
    {K::ProgressBar, CELL(ProgressBar)},
    {K::Browser, s3MakeBrowserPane, s3MakeBrowserPane}, // browser panes: the view comes on first need
    {K::Chart, s3MakeChartPane, s3MakeChartPane},       // chart panes with their control
    {K::Calendar, s3QtCellCalendar, s3NativeCellCalendar},
    {K::ListBox, CELL(ListBox)},
    {K::ListColumn, nullptr, nullptr}, // read by the ListBox makers
    {K::ListItem, nullptr, nullptr},   // read by the ListBox makers
    {K::Table, s3MakeQtTableCell, s3MakeNativeTableCell},
    {K::ColumnEdit, nullptr, nullptr},                 // read by the Table makers
    {K::ColumnButton, nullptr, nullptr},               // read by the Table makers
    {K::ColumnCheckBox, nullptr, nullptr},             // read by the Table makers
    {K::ColumnComboBox, nullptr, nullptr},             // read by the Table makers
    {K::ColumnImage, nullptr, nullptr},                // read by the Table makers
    {K::ColumnOther, nullptr, nullptr},                // read by the Table makers
    {K::Tree, s3MakeQtTreeCell, s3MakeNativeTreeCell}, // trees
    {K::TreeColumn, nullptr, nullptr},                 // read by the Tree makers
    {K::TreeNode, nullptr, nullptr},                   // read by the Tree makers
    {K::TreeItem, nullptr, nullptr},                   // read by the Tree makers
    {K::Title, nullptr, nullptr},                      // read by the Tree makers
    {K::Menu, s3MakeQtMenu, s3MakeNativeMenu},
    {K::MenuItem, nullptr, nullptr}, // read by the Menu makers
    {K::HBreak, nullptr, nullptr},   // read by the Menu makers
    {K::ToolBar, s3MakeQtToolBar, s3MakeNativeToolBar},
    {K::ToolButton, nullptr, nullptr},    // read by the ToolBar makers
    {K::ToolButtonSep, nullptr, nullptr}, // read by the ToolBar makers
    {K::ToolLogo, nullptr, nullptr},      // read by the ToolBar makers
    {K::StatusLine, s3MakeQtStatusLine, s3MakeNativeStatusLine},
};
#undef CELL

static_assert(sizeof(kMakers) / sizeof(kMakers[0]) == s3LayoutKindCount,
              "the maker table holds one row per layout kind");

constexpr bool rowsInOrder()
{
    for (int i = 0; i < s3LayoutKindCount; ++i)
        if (int(kMakers[i].kind) != i)
            return false;
    return true;
}
static_assert(rowsInOrder(), "row i of the maker table holds kind i");

std::array<s3KindMakers, s3LayoutKindCount>& registered()
{
    static std::array<s3KindMakers, s3LayoutKindCount> rows{};
    return rows;
}

} // namespace

const s3KindMakers* s3LayoutMakerTable()
{
    return kMakers;
}

s3KindMakers s3LayoutMakersFor(s3LayoutKind kind)
{
    const int i = int(kind);
    if (i < 0 || i >= s3LayoutKindCount)
        return s3KindMakers{kind, nullptr, nullptr};
    const s3KindMakers& own = registered()[size_t(i)];
    return own.qt || own.native ? own : kMakers[i];
}

void s3RegisterLayoutMakers(s3LayoutKind kind, s3MakeWidget qt, s3MakeWidget native)
{
    const int i = int(kind);
    if (i >= 0 && i < s3LayoutKindCount)
        registered()[size_t(i)] = s3KindMakers{kind, qt, native};
}
