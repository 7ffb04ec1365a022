#pragma once

// What every drag and drop of the widget layer carries: the kind of thing
// dragged, its text, a dropped file's name, a free data string, the widget,
// row and column it came from, the drop actions the source allows and, while
// a drop is decided, the drop phase and position. Its identifying part
// travels as the drag-and-drop record under the private clipboard format
// "CF_VOZU_GUI_DRAGDROP", so a drop target knows a drag of this system, its
// source cell, and whether it came from another running client.
#include <core/s3string.h>

#include <QPoint>
#include <QtGlobal>

class QDataStream;
class QMimeData;
class s3IWidget;
struct s3TableCell;
class zDataObject;

// The record's constants and its clipboard format.
class s3VozuGUIDragDropData
{
public:
    static qint32 version() { return 6; }
    static qint32 marker() { return qint32(0xE5A75E7Au); }
    static const s3String& formatName();
    // Registered once per process on first use.
    static quint16 clipboardFormat();
};

class s3DragContent
{
public:
    s3DragContent();
    s3DragContent(const s3String& dragAction, Qt::DropActions dropActions, const s3String& text, const s3String& statusText);
    // The content of a Qt drop.
    explicit s3DragContent(const QMimeData* mimeData);
    // The content of a native drop.
    explicit s3DragContent(const zDataObject* dataObject);
    void clear() { *this = s3DragContent(); }

    s3String dragAction() const { return m_dragAction; }
    void setDragAction(const s3String& action) { m_dragAction = action; }
    s3String text() const { return m_text; }
    void setText(const s3String& text) { m_text = text; }
    s3String fileName() const { return m_fileName; }
    void setFileName(const s3String& name) { m_fileName = name; }
    s3String data() const { return m_data; }
    void setData(const s3String& data) { m_data = data; }
    s3String statusText() const { return m_statusText; }
    void setStatusText(const s3String& text) { m_statusText = text; }
    Qt::DropActions dropActions() const { return m_dropActions; }
    void setDropActions(Qt::DropActions actions) { m_dropActions = actions; }
    int dropPhase() const { return m_dropPhase; }
    void setDropPhase(int phase) { m_dropPhase = phase; }
    QPoint pos() const { return m_pos; }
    void setPos(const QPoint& pos) { m_pos = pos; }
    int rowIndex() const { return m_rowIndex; }
    int logicalColumnIndex() const { return m_logicalColumnIndex; }
    qint64 dragSourceApplicationId() const { return m_dragSourceApplicationId; }
    s3String dragSourceUniqueId() const { return m_dragSourceUniqueId; }

    // Neither an action nor a text: never dragged.
    bool isEmpty() const { return m_dragAction.isEmpty() && m_text.isEmpty(); }
    // A record was read and passed its checks.
    bool isValid() const { return m_valid; }
    // A valid record from another client process.
    bool isForeign() const { return m_valid && m_foreignProcess; }
    // Whether the drag came from this widget of this process (a record of
    // another process or a damaged one never did).
    bool isFromWidget(const s3IWidget* widget) const;
    bool isFromCell(const s3TableCell& cell, bool ignoreColumn) const;
    s3String describe() const;

    // The source of a table drag: the table's handler id, the row and column.
    void setSource(const s3TableCell& cell);

    void toMimeData(QMimeData* mimeData) const;
    void toDataObject(zDataObject* dataObject) const;
    // Unicode text, 8-bit text, dropped files and the record, in that order.
    static void addAcceptedFormats(zDataObject* dataObject);

    QByteArray toByteArray() const;
    void fromByteArray(const QByteArray& bytes);
    void writeVozuGUIDragDropData(QDataStream& stream) const;
    // Reads a record; one of another version, with a wrong marker at either
    // end or cut short is refused: the content then carries no record.
    void readVozuGUIDragDropData(QDataStream& stream);

private:
    void forgetRecord();
    void traceRecord(const char* function) const;

    Qt::DropActions m_dropActions;
    int m_dropPhase = 0;
    QPoint m_pos;
    s3String m_dragAction;
    s3String m_text;
    s3String m_fileName;
    s3String m_data;
    s3String m_statusText;
    bool m_valid = false;
    bool m_foreignProcess = false;
    qint64 m_dragSourceApplicationId;
    s3String m_dragSourceUniqueId;
    int m_rowIndex = -1;
    int m_logicalColumnIndex = -1;
};
