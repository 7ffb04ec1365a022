#pragma once

// Which groups of entries a widget's standard context menu offers: each
// widget kind's handler switches on what fits the widget under the mouse,
// and one builder adds the groups in their fixed order.
struct s3ContextMenuRequest
{
    bool m_edit = false;
    bool m_popupExtras = false;
    bool m_documentLocked = false;
    bool m_documentExtras = false;
    bool m_documentDelete = false;
    bool m_openEdit = false;
    bool m_openShow = false;
    bool m_commandOverview = false;
    bool m_commandsFileRead = false;
    bool m_commandsSaveAs = false;
    bool m_editWithoutUndo = false;
    bool m_copyOnly = false;
    bool m_folder = false;
    bool m_findAccept = false;
    bool m_openSelection = false;
    bool m_objectCommands = false;
    bool m_objectReference = false;
    bool m_contextCommands = false;
    bool m_fieldEvents = false;
    bool m_buttonEvents = false;
    bool m_screenInfo = false;
    bool m_properties = false;
    bool m_columnWidths = false;
    bool m_tableCell = false;
    bool m_tableHeading = false;
    bool m_screenTree = false;
    bool m_rowEditing = false;
    bool m_sortable = false;
    bool m_columnUnlocked = false;
    bool m_columnLocked = false;
    bool m_singleColumnWidths = false;
    bool m_rowMarking = false;
    bool m_rowMarked = false;
    bool m_columnMarked = false;
    bool m_columnMovable = false;
    bool m_rowAppend = false;
    bool m_copyMarkedRows = false;
};
