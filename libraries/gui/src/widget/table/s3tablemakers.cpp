/*
 * Builds a table widget from a layout element, with its columns in place and its size set. Both
 * makers create their own look of table and pass it to placeInCell, which names it, gives it its
 * child info when there is a model, and lets s3AppendLayoutColumns add the columns. Each column's
 * cell type is settled first, because alignment and width depend on it. Sizing comes last, since
 * the preferred width is asked of a table that already has its columns.
 */
#include "widget/table/s3tablemakers.h"

#include "event/s3func.h"
#include "layout/s3buildcontext.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "model/s3eventmodel.h"
#include "widget/edit/s3editfieldspec.h"
#include "widget/s3makersupport.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tablewin.h"

#include <core/s3session.h>

#include <QFontMetrics>

namespace {

using K = s3LayoutKind;

// Text that parses as an integer is judged as a number alone and never looked up as a name. The
// number 1 and those outside 0 to s3CellSelectButton give -1, which sends the caller back to the
// control's kind.
int cellTypeOfNumberOrName(const s3String& text)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber)
        return number >= 0 && number <= s3CellSelectButton && number != 1 ? number : -1;
    return s3TableCellTypeOfName(text);
}

// Button-like, check-box and icon columns show their content centred.
bool centredType(int type)
{
    return s3IsButtonLikeCellType(type) || type == s3CellCheckBox || type == s3CellIcon;
}

} // namespace

int s3TableColumnCellType(const s3LayoutElement& column)
{
    if (column.has(s3LayoutAttr::CELLTYPE)) {
        const int type = cellTypeOfNumberOrName(column.text(s3LayoutAttr::CELLTYPE));
        if (type >= 0)
            return type;
    }
    // Reached without a CELLTYPE, and also when its value was not accepted: a bad CELLTYPE is
    // ignored, not reported.
    const s3String type = column.text(s3LayoutAttr::TYPE);
    switch (column.kind) {
    case K::ColumnButton: return s3CellButton;
    case K::ColumnCheckBox: return s3CellCheckBox;
    case K::ColumnComboBox: return s3CellComboBox;
    case K::ColumnImage: return s3CellImage;
    case K::ColumnEdit:
        // The tests run in order and the first match wins. A TAZ type becomes a combo box only if
        // the session says so; otherwise it goes on through the later tests and may end as plain
        // text.
        if (type.isEmpty())
            return s3CellEditText;
        if (s3IsCheckBoxFieldType(type))
            return s3CellCheckBox;
        if (s3IsComboBoxFieldType(type) ||
            (type.startsWith(QLatin1String("TAZ"), Qt::CaseInsensitive) && glob::session()->tazUseComboBox()))
            return s3CellComboBox;
        if (s3IsDateFieldType(type))
            return s3CellDate;
        if (s3IsDbObjectLineFieldType(type))
            return s3CellDbObjectLine;
        if (s3IsDbObjectFieldType(type))
            return s3CellDbObject;
        if (s3IsDocumentFieldType(type))
            return s3CellDocument;
        return s3CellEditText;
    default:
        switch (column.word) {
        case s3LayoutWord::DOCBUTTON: return s3CellDocument;
        case s3LayoutWord::LINKBUTTON: return s3CellLink;
        case s3LayoutWord::STATIC: return s3CellSelection;
        default: return s3CellEditText;
        }
    }
}

bool s3AppendLayoutColumns(s3Table* table, const s3LayoutElement& element, s3BuildContext& ctx)
{
    const QFontMetrics cellMetrics(table->cellFont());
    const QFontMetrics headingMetrics(table->headingFont());
    for (const s3LayoutElement& child : element.children) {
        // Relies on the column kinds standing together in the enumeration, from ColumnEdit to
        // ColumnOther; a column kind added outside that range would be skipped silently.
        if (child.kind < K::ColumnEdit || child.kind > K::ColumnOther)
            continue;
        const int type = s3TableColumnCellType(child);
        s3ChildInfo info = ctx.childInfo(child);
        info.m_s3Item.m_isTableItem = true;
        info.m_nameIsTableItem = true;
        info.m_columnFlag = true;
        // Only the horizontal part counts. Zero means the layout named none, so the field type
        // decides; centred cell types override even a named alignment.
        Qt::Alignment alignment = s3ElementAlignment(child) & Qt::AlignHorizontal_Mask;
        if (centredType(type))
            alignment = Qt::AlignHCenter;
        else if (!alignment)
            alignment = s3IsRightAlignedFieldType(info.m_s3Item.m_s3Type) ? Qt::AlignRight : Qt::AlignLeft;
        const int maxChar = info.m_columnLimit > 0 ? info.m_columnLimit : 299;
        const s3String title = child.text(s3LayoutAttr::TEXT);
        int chars = child.number(s3LayoutAttr::DIM, 0);
        // A check box column ignores DIM and counts its title's characters, at least one.
        if (type == s3CellCheckBox)
            chars = qMax(1, title.size());
        int titleWidth = 0;
        for (const QString& line : title.split(QLatin1Char('\n')))
            titleWidth = qMax(titleWidth, headingMetrics.horizontalAdvance(line));
        // The widest title line competes with the characters' width. With DIM 10, an average width
        // of 7 and a title 50 wide, that is max(50, 70) = 70 plus the padding.
        const int width = qMax(titleWidth, chars * cellMetrics.averageCharWidth()) + table->cellPadding();
        s3TableColumnDescription column;
        column.childInfo = info;
        column.scope = child.text(s3LayoutAttr::SCOPE);
        column.cellType = type;
        column.alignment = alignment;
        column.maxChar = maxChar;
        column.width = width;
        column.title = title;
        column.readOnly = child.has(s3LayoutAttr::READONLY);
        column.editableOnlyWhenNew = child.has(s3LayoutAttr::READONLY_AENDERN);
        column.valueColour = s3EditFieldHasValueColor(info.m_s3Item.m_s3Type);
        column.noText = child.has(s3LayoutAttr::PASSWORD) || child.has(s3LayoutAttr::NOTEXT);
        const int index = table->appendColumn(column);
        // Columns appended before the refused one stay in the table; the caller has to discard it.
        if (index < 0) {
            ctx.fail(child, QStringLiteral("the table takes no further column"));
            return false;
        }
        // The index is known only after appending, so the copy in column was taken without it;
        // registerColumn gets the completed info.
        info.m_columnIndex = index;
        table->registerColumn(info, index);
    }
    if (s3EventModel* model = ctx.model())
        table->stash(model->screenContext().toString());
    return true;
}

namespace {

// A new table of either look, named, registered, with its columns, sized.
s3IWidget* placeInCell(s3Table* table, const s3LayoutElement& element, s3BuildContext& ctx)
{
    table->setName(element.name());
    if (ctx.model()) {
        s3ChildInfo info = ctx.childInfo(element);
        info.m_eventModel = ctx.model();
        table->setChildInfo(info);
    }
    if (!s3AppendLayoutColumns(table, element, ctx)) {
        // The table is still owned here, and the build was already failed by the column loop.
        delete table;
        return nullptr;
    }
    auto data = ctx.layoutRecord(element);
    // A negative hint means the layout gave no size. With rows 20 high the default height is 20 *
    // 11 + 2 = 222.
    if (data->widthHint < 0)
        data->widthHint = table->preferredWidth() + 2;
    if (data->heightHint < 0)
        data->heightHint = table->rowHeight() * 11 + 2;
    // Must come before the move below, which gives the record away.
    table->resize(data->widthHint, data->heightHint);
    table->setLayoutData(std::move(data));
    return table;
}

} // namespace

s3IWidget* s3MakeQtTableCell(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return placeInCell(new s3TableQt(ctx.parent(), ctx.initialGeometry(element), element.has(s3LayoutAttr::EDITABLE)), element, ctx);
}

s3IWidget* s3MakeNativeTableCell(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return placeInCell(new s3TableWin(ctx.parent(), ctx.initialGeometry(element), element.has(s3LayoutAttr::EDITABLE)), element, ctx);
}
