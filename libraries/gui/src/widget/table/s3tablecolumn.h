#pragma once

// The cell types of table columns with their names and groups, and the
// description of one column as the table keeps it (one per column, in logical
// order, held by value in the table's column list).
#include "model/s3childinfo.h"

#include <core/s3string.h>

#include <Qt>

enum s3TableCellType : int {
    s3CellNone = 0,
    s3CellSelection = 2,
    s3CellEditText = 3,
    s3CellButton = 4,
    s3CellCheckBox = 5,
    s3CellComboBox = 6,
    s3CellDbObject = 7,
    s3CellDbObjectLine = 8,
    s3CellDate = 9,
    s3CellFileName = 10,
    s3CellReserve = 11,
    s3CellDocument = 12,
    s3CellImage = 13,
    s3CellIcon = 14,
    s3CellIconButton = 15,
    s3CellLink = 16,
    s3CellChart = 17,
    s3CellSelectButton = 18,
};

// "none", "selection", ... "selectButton"; empty for 1 and values outside 0..18.
s3String s3TableCellTypeName(int type);
// The type of a name; -1 for a text that names none.
int s3TableCellTypeOfName(const s3String& name);

// The groups: buttons (button, reserve, document, iconButton, link,
// selectButton); text cells (editText, comboBox, dbObject, dbObjectLine, date,
// filename); value cells (the text cells, selection, image, icon).
bool s3IsButtonLikeCellType(int type);
bool s3IsTextEditableCellType(int type);
bool s3IsValueCellType(int type);
inline bool s3IsValueOrCheckBoxCellType(int type) { return s3IsValueCellType(type) || type == s3CellCheckBox; }

// A column as a layout describes it, for s3Table::appendColumn.
struct s3TableColumnDescription
{
    s3ChildInfo childInfo;
    s3String scope;
    int cellType = s3CellEditText;
    // Horizontal; the table centres every column vertically.
    Qt::Alignment alignment = Qt::AlignLeft;
    int maxChar = 0;
    // Pixels without the combo button; button-like columns take their title's width.
    int width = 0;
    s3String title;
    bool readOnly = false;
    // Editable only in a row the user adds (READONLY_AENDERN).
    bool editableOnlyWhenNew = false;
    // Values show in the value colour when the user options ask for it.
    bool valueColour = false;
    // The cells show as a password column's do.
    bool noText = false;
};

class s3TableColumn
{
public:
    s3TableColumn() = default;
    // maxChar follows the type: 0 for button, check box and select button,
    // 1 for reserve and document; the given value otherwise.
    s3TableColumn(int cellType, const s3String& title, int maxChar, const s3ChildInfo& childInfo);

    // Type and its groups.
    int cellType() const { return m_cellType; }
    s3String cellTypeName() const { return s3TableCellTypeName(m_cellType); }
    bool isButtonLike() const { return s3IsButtonLikeCellType(m_cellType); }
    bool isNotButtonLike() const { return !isButtonLike(); }
    bool isTextEditable() const { return s3IsTextEditableCellType(m_cellType); }
    bool isValueCell() const { return s3IsValueCellType(m_cellType); }
    bool isValueOrCheckBox() const { return s3IsValueOrCheckBoxCellType(m_cellType); }
    bool isCheckBox() const { return m_cellType == s3CellCheckBox; }
    bool isComboBox() const { return m_cellType == s3CellComboBox; }
    bool isDbObject() const { return m_cellType == s3CellDbObject; }
    bool isDocument() const { return m_cellType == s3CellDocument; }
    bool isReserve() const { return m_cellType == s3CellReserve; }
    bool isIconButton() const { return m_cellType == s3CellIconButton; }
    bool isIcon() const { return m_cellType == s3CellIcon; }
    bool isImage() const { return m_cellType == s3CellImage; }
    bool isSelectButton() const { return m_cellType == s3CellSelectButton; }
    bool isSelection() const { return m_cellType == s3CellSelection; }
    // A password column: its cells show bullets, never their text.
    bool isPassword() const { return m_echoMode == 2; }
    bool hasValueColor() const { return m_valueColor && m_cellType == s3CellEditText; }

    const s3String& title() const { return m_title; }
    s3String name() const { return m_childInfo.name(); }
    s3String serverName() const { return m_childInfo.m_s3Item.m_s3Type; }
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    int maxChar() const { return m_maxChar; }

    s3ChildInfo m_childInfo;
    s3String m_scope;
    s3String m_title;
    // Extra tip of the heading a database screen may give.
    s3String m_headingTip;
    int m_cellType = s3CellNone;
    int m_maxChar = 0;
    // The group the column starts (1, 2, ...); 0 for a select-button column.
    int m_dataIndex = 0;
    // The width given at creation, the extra width included.
    int m_width = 0;
    int m_extraWidth = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_headingAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // A QLineEdit echo mode: 2 is a password column.
    int m_echoMode = 0;
    // 2: the cells show no text and no tip (a column made with the no-text flag).
    int m_textMode = 0;
    // Bit 1 (value 2) asks for column tips (test flag 290).
    int m_flags = 0;
    bool m_hidden = false;
    bool m_readOnly = false;
    bool m_readOnlyOutsideEditModes = false;
    bool m_valueColor = false;
    bool m_textual = false;
    bool m_adjustable = false;
    bool m_locked = false;
    bool m_marked = false;

    // Working values of the automatic width adjustment.
    bool m_done = false;
    int m_widthHeadingExcluded = 0;
    int m_widthHeadingIncluded = 0;
    int m_widthAdjusted = 0;
};
