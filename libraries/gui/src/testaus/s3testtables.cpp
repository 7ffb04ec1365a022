/*
 * Builds tables in test windows, either native or Qt, and traces how long bulk work on them takes.
 * A test flag picks the kind of the bare windows, and the table and other widgets then follow the
 * frame. test_tableFill runs its steps in a fixed order, as each relies on the columns and rows
 * set up before it. The row-swap window lets a button call s3TestSwapRandomRows with a count read
 * from a field beside it. test_table uses a layout screen instead and fills it through its model.
 */
#include "testaus/s3testtables.h"

#include "frame/s3docwindow.h"
#include "frame/s3docwindowwin.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3childinfo.h"
#include "model/s3eventmodel.h"
#include "zapp/system.h"
#include "testaus/s3testscreens.h"
#include "widget/button/s3pushbutton.h"
#include "widget/edit/s3editfieldspec.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/label/s3statictext.h"
#include "widget/label/s3statictextwin.h"
#include "widget/s3controlsupport.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablecell.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tablewin.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <cstdlib>

namespace {

// With the flag set, the bare windows are Qt ones; without it they are native.
bool qtWindows()
{
    return glob::testFlags()->contains(491);
}

// The heading uses the index as it is, so the first column is "Spalte 0", while the cell texts of
// the fill tests count from 1.
void appendTestColumn(s3Table* table, int index)
{
    s3TableColumnDescription column;
    column.cellType = s3CellEditText;
    column.maxChar = 300;
    column.width = 100;
    column.title = s3Literal("Spalte %1").arg(index);
    table->appendColumn(column);
}

// A bare test window in the session's look, without event model.
s3DocWindow* bareWindow(const QRect& geometry, const s3String& nativeTitle, const s3String& qtTitle)
{
    if (!qtWindows())
        return new s3DocWindowWin(geometry, nativeTitle, Qt::Window, s3AutoValue(false, -1));
    return new s3DocWindow(geometry, qtTitle, Qt::Window, s3AutoValue(false, -1), false);
}

// Asks the frame, not the test flag, so the table matches its window even if the flag has changed
// since the window was created.
s3Table* bareTable(s3DocWindow* frame)
{
    const QRect geometry(0, 0, 100, 100);
    if (frame->isNativeWindows())
        return new s3TableWin(frame, geometry, true);
    return new s3TableQt(frame, geometry, true);
}

// The Qt look's "Swap" button.
class SwapRowsButtonQt : public s3PushButton
{
public:
    // The field and the table are only borrowed: the button does not delete them, and both must
    // still exist when it is clicked.
    SwapRowsButtonQt(s3IWidget* parent, const QRect& geometry, s3IWidget* iterations, s3Table* table)
        : s3PushButton(parent, geometry, s3Literal("Swap"), false, false, false), m_iterations(iterations),
          m_table(table)
    {
    }
    void onClicked() override
    {
        // The base class handles the click before the rows are swapped; the native button does it
        // the other way round.
        s3PushButton::onClicked();
        s3TestSwapRandomRows(m_table, m_iterations);
    }

private:
    s3IWidget* m_iterations;
    s3Table* m_table;
};

// One timed bulk step: painting is off while the work runs and its time is
// traced before painting comes back, so the repaint is not measured.
template <typename Work>
void timedStep(s3Table* table, Work work)
{
    s3StopWatch watch;
    watch.start();
    table->setRedraw(false);
    work();
    // The work has finished by now, which is why callers can pass lambdas that capture their
    // locals by reference.
    glob::traceLine(s3Literal("t = %1").arg(watch.elapsed()));
    table->setRedraw(true);
}

} // namespace

// --- The swap button ------------------------------------------------------------

s3TestButtonSwapRows::s3TestButtonSwapRows(s3IWidget* parent, const QRect& geometry, s3IWidget* iterations)
    : s3PushButtonWin(parent, geometry, s3Literal("Swap"), false, false, false), m_iterations(iterations)
{
}

s3TestButtonSwapRows::~s3TestButtonSwapRows() = default;

// Releasing the left mouse button or the space bar starts the swap. The message is passed on
// afterwards in either case, so the button still does its own handling.
LRESULT s3TestButtonSwapRows::defaultProc(const s3NativeMessage& msg)
{
    if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYUP && msg.wParam == WPARAM(VK_SPACE)))
        s3TestSwapRandomRows(m_table, m_iterations);
    return s3PushButtonWin::defaultProc(msg);
}

// Swaps random pairs of rows, as often as the field says, and traces the time taken. Without a
// table nothing happens; without a field there is one iteration.
void s3TestSwapRandomRows(s3Table* table, s3IWidget* iterations)
{
    if (table == nullptr)
        return;
    int count = 1;
    if (iterations != nullptr) {
        bool ok = false;
        const int typed = iterations->text().trimmed().toInt(&ok, 10);
        // Text that is not a number counts as 0, and anything below 1 is raised to 1: "abc" and
        // "-5" both give 1, "250" stays 250. The result is written back, so the field shows the
        // count really used.
        count = qMax(1, ok ? typed : 0);
        s3WidgetDataItem value(s3String::number(count), s3String(), Qt::transparent, Qt::transparent, false, -1);
        iterations->setWidgetData(value);
    }
    glob::traceLine(s3Literal("Zeilen vertauschen: %1 Iteration(en)...").arg(count));
    // Painting stays off until the time has been traced, so the figure covers the swaps and not
    // the repaint.
    table->setRedraw(false);
    s3StopWatch watch;
    watch.start();
    const int rows = table->rowCount();
    // No pair can be drawn from an empty table, and one row cannot change.
    if (rows > 1)
        for (int i = 0; i < count; ++i) {
            const int a = std::rand() % rows;
            const int b = std::rand() % rows;
            // Drawing the same row twice still uses up an iteration, so there can be fewer swaps
            // than the count traced.
            if (a != b)
                table->swapRows(a, b);
        }
    glob::traceLine(s3Literal("Dauer: %1 msec fuer %2 Iteration(en)").arg(watch.elapsed()).arg(count));
    table->setRedraw(true);
}

// --- The table layout screen ------------------------------------------------------

s3EventModel* test_table()
{
    s3EventModel* model = test_openLayoutFile(s3Literal("widgettest-table.lay"), nullptr, s3String());
    s3Table* table = model != nullptr ? model->table() : nullptr;
    // A screen without a table is returned as it is, with its model but no rows filled.
    if (table == nullptr)
        return model;
    table->setRowCount(10, false);
    table->showLabelColumn(true, false);
    for (int r = 0; r < table->rowCount(); ++r) {
        // The last argument is the row. The column name is the same on every pass, so this is what
        // sends "Text 1" to row 0 and "Text 10" to row 9.
        const s3WidgetDataItem item(s3Literal("Text %1").arg(r + 1), s3String(), Qt::transparent, Qt::transparent,
                                    false, r);
        model->setChildTextByName(s3ChildNameKey{s3Literal("columnEdit1"), true}, item);
    }
    return model;
}

// --- The fill and timing test -------------------------------------------------------

void test_tableCreateColumns(s3Table* table, int rows, int columns)
{
    // Unlike in timedStep, the watch starts while painting is still on, so appending the columns
    // and applying their widths is measured along with setting the row count. The columns are
    // added to those already there, so a second call would widen the table.
    s3StopWatch watch;
    watch.start();
    for (int c = 0; c < columns; ++c)
        appendTestColumn(table, c);
    table->applyColumnWidths();
    table->setRedraw(false);
    table->setRowCount(rows, false);
    glob::traceLine(s3Literal("t = %1").arg(watch.elapsed()));
    table->setRedraw(true);
    table->show();
}

// Writes row and column counted from 1, so cell (0, 0) reads "1, 1". The rows and columns have to
// exist already.
void test_tableFillPairs(s3Table* table, int rows, int columns)
{
    timedStep(table, [&] {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                table->setCellText(s3TableCell(table, r, c), s3Literal("%1, %2").arg(r + 1).arg(c + 1));
    });
}

void test_tableFillNumbered(s3Table* table, int rows, int columns)
{
    timedStep(table, [&] {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                table->setCellText(s3TableCell(table, r, c),
                                   s3Literal("************* Zelle %1 *************").arg(r * columns + c + 1));
    });
}

void test_tableSetRowCount(s3Table* table, int rows)
{
    timedStep(table, [&] { table->setRowCount(rows, false); });
}

// Sets text and tooltip in one item for each cell. The indexes in the text count from 0 here, so
// cell (0, 0) reads "xx 0, 0", which tells this pass from the pairs written before it.
void test_tableFillWidgetData(s3Table* table, int rows, int columns)
{
    timedStep(table, [&] {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const s3String value = s3Literal("xx %1, %2").arg(r).arg(c);
                s3WidgetDataItem item(value, s3Literal("Zelle mit Inhalt %1").arg(value), Qt::transparent,
                                      Qt::transparent, false, r);
                // The constructor took only the row; the column has to be added before the item is
                // handed to the table.
                item.setColumn(c);
                table->setWidgetData(item);
            }
    });
}

void test_tableProtectCells(s3Table* table, int rows, int columns)
{
    timedStep(table, [&] {
        // Columns 1, 3, 5 and so on become read-only. The others are explicitly set to writable,
        // so an earlier protection there is lifted.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                table->setCellReadOnly(s3TableCell(table, r, c), c % 2 == 1);
    });
}

s3DocWindow* test_tableFill()
{
    const QRect geometry(100, 200, 800, 600);
    s3DocWindow* frame = bareWindow(geometry, s3Literal("s3TableWin - Test"), s3Literal("s3TableQt - Test"));
    s3Table* table = bareTable(frame);
    table->resize(frame->size());
    frame->show();

    const int columns = 100;
    const auto announce = [&](const char* line, int rows) {
        QString text = QString::fromLatin1(line);
        // QString::arg() prints a warning when the text has no placeholder left, so lines without
        // "%1" are traced as they are.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(rows).arg(columns);
        glob::traceLine(s3String(text));
    };
    announce("%1 Zeilen a %2 Spalten anlegen", 500);
    // The columns are created once, here; the later steps reuse them and change only rows and cell
    // contents.
    test_tableCreateColumns(table, 500, columns);
    announce("und mit Werten der Form (x,y) fuellen", 500);
    test_tableFillPairs(table, 500, columns);
    announce("%1 Zeilen a %2 Spalten mit neuem Text versehen", 500);
    test_tableFillNumbered(table, 500, columns);
    announce("%1 Zeilen a %2 Spalten anlegen", 1000);
    // The row count goes from 500 to 1000 before cells are written again. The next pass then
    // covers the new rows and replaces the numbered texts in the old ones.
    test_tableSetRowCount(table, 1000);
    announce("und mit Werten der Form (x,y) fuellen", 1000);
    test_tableFillPairs(table, 1000, columns);
    announce("%1 Zeilen a %2 Spalten mit neuem Text und Tooltips versehen (s3WidgetData)", 1000);
    test_tableFillWidgetData(table, 1000, columns);
    announce("%1 Zeilen a %2 Spalten mit Schutzattributen versehen", 1000);
    test_tableProtectCells(table, 1000, columns);
    return frame;
}

// --- The row-swap test ----------------------------------------------------------------

s3DocWindow* test_dataTableSwapRows()
{
    const QRect geometry(100, 200, 800, 600);
    s3DocWindow* frame =
        bareWindow(geometry, s3Literal("DataTable SwapRows - Test"), s3Literal("DataTable SwapRows - Test"));
    frame->show();
    s3Table* table = bareTable(frame);
    table->resize(750, 500);

    const bool native = frame->isNativeWindows();
    const s3String label = s3Literal("Iterationen:");
    s3RefFontDescriptor* font = s3ScreenFontDescriptor();
    s3RefFont* ref = font != nullptr ? font->refFont() : nullptr;
    // The label's measured width places the rest of the line. Without a font it is taken as 60:
    // the field then starts at 80 and ends at 180, and the button starts at 190, which leaves gaps
    // of 10. The line lies 20 below the table, which is 500 high.
    const QSize labelSize = ref != nullptr ? ref->size(label) : QSize(60, 25);
    const QRect labelRect(QPoint(10, 520), labelSize);
    // Both branches are brought to the common interface, because the conditional operator needs
    // one type and the two classes are not related that way.
    s3IWidget* text = native ? static_cast<s3IWidget*>(new s3StaticTextWin(frame, labelRect, label, font, false))
                             : new s3StaticText(frame, labelRect, label, font, false);
    text->show();
    const QRect fieldRect(20 + labelSize.width(), 520, 100, 25);
    s3IWidget* field = native ? static_cast<s3IWidget*>(new s3LineEditWin(frame, fieldRect, s3EditFieldSpec()))
                              : new s3LineEdit(frame, fieldRect, s3EditFieldSpec());
    field->show();
    const QRect buttonRect(130 + labelSize.width(), 520, 100, 25);
    if (native) {
        auto* button = new s3TestButtonSwapRows(frame, buttonRect, field);
        // The native button gets its table separately, after construction; the Qt one takes it in
        // the constructor.
        button->setTable(table);
        button->show();
    } else {
        (new SwapRowsButtonQt(frame, buttonRect, field, table))->show();
    }

    const int rows = 25000;
    const int columns = 25;
    for (int c = 0; c < columns; ++c)
        appendTestColumn(table, c);
    table->setRedraw(false);
    table->setRowCount(rows, false);
    // Painting is switched on again so that the empty table can be shown, then off for the 25000 *
    // 25 = 625000 cell texts, which would otherwise be painted as they are set.
    table->setRedraw(true);
    table->show();
    table->setRedraw(false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            table->setCellText(s3TableCell(table, r, c), s3Literal("%1, %2").arg(r + 1).arg(c + 1));
    table->setRedraw(true);
    return frame;
}
