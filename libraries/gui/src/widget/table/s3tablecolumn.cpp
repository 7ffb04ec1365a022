/*
 * Translates cell type numbers into names and back, sorts the types into groups and settles a
 * column's character limit when it is built. Both name lookups read one table, so an entry there
 * serves both directions. The value group contains the whole text group, so a type added to the
 * text group joins both.
 */
#include "widget/table/s3tablecolumn.h"

#include <QHash>

namespace {

const QHash<int, s3String>& cellTypeNames()
{
    // Filled on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QHash<int, s3String> names = {
        {s3CellNone, s3Literal("none")},
        {s3CellSelection, s3Literal("selection")},
        {s3CellEditText, s3Literal("editText")},
        {s3CellButton, s3Literal("button")},
        {s3CellCheckBox, s3Literal("checkBox")},
        {s3CellComboBox, s3Literal("comboBox")},
        {s3CellDbObject, s3Literal("dbObject")},
        {s3CellDbObjectLine, s3Literal("dbObjectLine")},
        {s3CellDate, s3Literal("date")},
        {s3CellFileName, s3Literal("filename")},
        {s3CellReserve, s3Literal("reserve")},
        {s3CellDocument, s3Literal("document")},
        {s3CellImage, s3Literal("image")},
        {s3CellIcon, s3Literal("icon")},
        {s3CellIconButton, s3Literal("iconButton")},
        {s3CellLink, s3Literal("link")},
        {s3CellChart, s3Literal("chart")},
        {s3CellSelectButton, s3Literal("selectButton")},
    };
    return names;
}

} // namespace

s3String s3TableCellTypeName(int type)
{
    return cellTypeNames().value(type);
}

int s3TableCellTypeOfName(const s3String& name)
{
    // The hash is keyed by number, so a name is searched entry by entry. No two names are equal
    // without regard to case, so the unspecified order of the hash cannot change the result.
    const QHash<int, s3String>& names = cellTypeNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return -1;
}

bool s3IsButtonLikeCellType(int type)
{
    switch (type) {
    case s3CellButton:
    case s3CellReserve:
    case s3CellDocument:
    case s3CellIconButton:
    case s3CellLink:
    case s3CellSelectButton: return true;
    default: return false;
    }
}

bool s3IsTextEditableCellType(int type)
{
    switch (type) {
    case s3CellEditText:
    case s3CellComboBox:
    case s3CellDbObject:
    case s3CellDbObjectLine:
    case s3CellDate:
    case s3CellFileName: return true;
    default: return false;
    }
}

bool s3IsValueCellType(int type)
{
    return s3IsTextEditableCellType(type) || type == s3CellSelection || type == s3CellImage || type == s3CellIcon;
}

s3TableColumn::s3TableColumn(int cellType, const s3String& title, int maxChar, const s3ChildInfo& childInfo)
    : m_childInfo(childInfo), m_title(title), m_cellType(cellType), m_maxChar(maxChar)
{
    // Replaces the limit the initialiser list has just stored: given 20, a check box ends with 0,
    // a document with 1, and an edit text keeps 20.
    switch (cellType) {
    case s3CellButton:
    case s3CellCheckBox:
    case s3CellSelectButton: m_maxChar = 0; break;
    case s3CellReserve:
    case s3CellDocument: m_maxChar = 1; break;
    default: break;
    }
}
