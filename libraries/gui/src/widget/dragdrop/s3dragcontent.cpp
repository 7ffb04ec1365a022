/*
 * Moves the content of a drag into and out of Qt's mime data, as plain text and as a binary record
 * under a format name of its own. toMimeData() writes the record through toByteArray(); the
 * constructor taking mime data reads it back through fromByteArray(). The record is taken over
 * whole or not at all, between a marker and version in front and the marker again at the end. A
 * complete read sets m_valid, on which isFromWidget() and isFromCell() depend. setSource() must
 * run before toMimeData() for the source cell to travel along.
 */
#include "widget/dragdrop/s3dragcontent.h"

#include "event/s3inputhandlerbase.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace {

// A NUL-terminated text in a block of known size; nothing past the block.
QString wideUntilNul(const QByteArray& bytes)
{
    QString text;
    // Two bytes make one UTF-16 unit, and an odd byte at the end is ignored: 5 bytes give at most
    // 2 units. The bytes are copied out because the block need not be aligned for char16_t.
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t c;
        std::memcpy(&c, bytes.constData() + i, 2);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

QString latin1UntilNul(const QByteArray& bytes)
{
    // A block without a NUL is taken whole.
    const int end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
}

} // namespace

const s3String& s3VozuGUIDragDropData::formatName()
{
    static const s3String name("CF_VOZU_GUI_DRAGDROP");
    return name;
}

s3DragContent::s3DragContent() : m_dragSourceApplicationId(QCoreApplication::applicationPid()) {}

s3DragContent::s3DragContent(const s3String& dragAction, Qt::DropActions dropActions, const s3String& text,
                             const s3String& statusText)
    : m_dropActions(dropActions), m_dragAction(dragAction), m_text(text), m_statusText(statusText),
      m_dragSourceApplicationId(QCoreApplication::applicationPid())
{
}

// Delegates to the default constructor first, so that the process id is set even when there is no
// mime data or no record in it.
s3DragContent::s3DragContent(const QMimeData* mime) : s3DragContent()
{
    if (!mime)
        return;
    const bool traced = glob::testFlags()->contains(177);
    if (traced) {
        glob::traceLine(s3String("s3DragContent::s3DragContent") + "() mimeData -> formats(): ");
        for (const QString& format : mime->formats())
            glob::traceLine(s3String("   %1").arg(format));
        glob::traceLine(s3String("  -->"));
    }
    static const QString plain = QStringLiteral("text/plain");
    static const QString fileNameW = QStringLiteral("application/x-qt-windows-mime;value=\"FileNameW\"");
    static const QString fileNameA = QStringLiteral("application/x-qt-windows-mime;value=\"FileName\"");
    QString text;
    QString format;
    // The chain tests which format is present, not whether it holds text: an empty text/plain
    // still keeps the file name formats from being read. The wide name goes before the narrow one,
    // which cannot hold all characters.
    if (mime->hasFormat(plain)) {
        format = plain;
        text = QString::fromUtf8(mime->data(plain));
    } else if (mime->hasFormat(fileNameW)) {
        text = wideUntilNul(mime->data(fileNameW));
    } else if (mime->hasFormat(fileNameA)) {
        text = latin1UntilNul(mime->data(fileNameA));
    }
    // Qt gives the addresses of dropped files as text too; a file's text is
    // its name (below), not its address.
    if (text.isEmpty() && mime->hasText() && !mime->hasUrls())
        text = mime->text();
    if (traced) {
        if (!format.isEmpty())
            glob::traceLine(s3String("  ") + s3FormatKeyValue("formatForText", format));
        glob::traceLine(s3String("  ") + s3FormatKeyValue("text", text));
    }
    m_text = text;
    // The record carries neither m_text nor m_fileName, so the text found above survives whether
    // the record is accepted or refused.
    if (mime->hasFormat(s3VozuGUIDragDropData::formatName()))
        fromByteArray(mime->data(s3VozuGUIDragDropData::formatName()));
    if (mime->hasUrls()) {
        // Just the first address counts: of three dropped files the first gives the name. An empty
        // list yields an empty address, which is not a local file.
        const QUrl url = mime->urls().value(0);
        QString fileName;
        // The platform's own separators: a path dropped on Linux stays a path.
        if (url.isLocalFile())
            fileName = QDir::toNativeSeparators(url.toLocalFile());
        if (traced)
            glob::traceLine(s3String("  ") + s3FormatKeyValue("fileName", fileName));
        if (!fileName.isEmpty()) {
            m_fileName = fileName;
            // Text that came with the drag goes before the path, which then stands in m_fileName
            // alone.
            if (text.isEmpty())
                m_text = fileName;
        }
    }
}

bool s3DragContent::isFromWidget(const s3IWidget* widget) const
{
    // Unique ids are compared within this process only, since another one may use the same id for
    // a different widget. An empty id is refused because it would match a handler whose id is
    // empty too.
    if (!m_valid || m_foreignProcess || m_dragSourceUniqueId.isEmpty())
        return false;
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler && handler->uniqueId() == m_dragSourceUniqueId;
}

bool s3DragContent::isFromCell(const s3TableCell& cell, bool ignoreColumn) const
{
    // With ignoreColumn the whole row counts as the source: a drag from row 4, column 2 then
    // matches the cell in row 4, column 5, but never one in row 5.
    return isFromWidget(cell.m_table) && cell.m_rowIndex == m_rowIndex && (ignoreColumn || cell.m_logicalColumnIndex == m_logicalColumnIndex);
}

s3String s3DragContent::describe() const
{
    s3String text = s3FormatKeyValue("m_text", m_text);
    if (!m_fileName.isEmpty())
        text += s3FormatKeyValue("m_fileName", m_fileName);
    return text + s3FormatKeyValue("m_data", m_data);
}

void s3DragContent::setSource(const s3TableCell& cell)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(cell.m_table);
    // A table without an input handler leaves the id empty, and isFromWidget() then answers false
    // for the drag.
    m_dragSourceUniqueId = handler ? handler->uniqueId() : s3String();
    m_rowIndex = cell.m_rowIndex;
    m_logicalColumnIndex = cell.m_logicalColumnIndex;
}

void s3DragContent::toMimeData(QMimeData* mime) const
{
    if (!mime)
        return;
    if (!m_text.isEmpty())
        mime->setText(m_text);
    // Without a drag action no record is added and the receiver gets the text alone. Source, row,
    // column and m_data are lost in that case.
    if (!m_dragAction.isEmpty()) {
        const QByteArray bytes = toByteArray();
        if (!bytes.isEmpty())
            mime->setData(s3VozuGUIDragDropData::formatName(), bytes);
    }
}

QByteArray s3DragContent::toByteArray() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    writeVozuGUIDragDropData(stream);
    buffer.close();
    return buffer.data();
}

void s3DragContent::fromByteArray(const QByteArray& bytes)
{
    // Empty data leaves the fields as they are, unlike a damaged record, which resets them.
    if (bytes.isEmpty())
        return;
    // QBuffer wants a byte array it may modify, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    readVozuGUIDragDropData(stream);
    buffer.close();
}

void s3DragContent::writeVozuGUIDragDropData(QDataStream& stream) const
{
    // readVozuGUIDragDropData() must take the fields in this same order and with these types. The
    // fixed-width casts keep the layout independent of the size of int and of the process id type.
    // A change of layout needs a new version number, by which a reader of the other layout refuses
    // the record.
    stream << s3VozuGUIDragDropData::marker() << s3VozuGUIDragDropData::version() << QString(m_dragAction)
           << qint64(m_dragSourceApplicationId) << QString(m_dragSourceUniqueId) << qint32(m_rowIndex)
           << qint32(m_logicalColumnIndex) << QString(m_data) << s3VozuGUIDragDropData::marker();
    if (glob::testFlags()->contains(173))
        traceRecord("s3DragContent::writeVozuGUIDragDropData");
}

void s3DragContent::forgetRecord()
{
    // Resets what a record supplies and leaves m_text and m_fileName alone, so a drop with a
    // refused record can still be used as text or as a file.
    m_valid = false;
    m_foreignProcess = false;
    m_dragAction.clear();
    m_data.clear();
    // A refused record must not pass for a drag from this process's cells.
    m_dragSourceApplicationId = QCoreApplication::applicationPid();
    m_dragSourceUniqueId.clear();
    m_rowIndex = -1;
    m_logicalColumnIndex = -1;
}

void s3DragContent::readVozuGUIDragDropData(QDataStream& stream)
{
    m_valid = false;
    qint32 marker = -1;
    qint32 version = -1;
    stream >> marker >> version;
    // The status is tested along with the values because a stream that ends early still fills its
    // targets. A different version is refused before any further field is read.
    if (stream.status() != QDataStream::Ok || marker != s3VozuGUIDragDropData::marker() || version != s3VozuGUIDragDropData::version()) {
        forgetRecord();
        return;
    }
    QString action;
    QString uniqueId;
    QString data;
    qint64 applicationId = 0;
    qint32 row = -1;
    qint32 column = -1;
    qint32 closing = -1;
    // Read into locals first, so that a record broken off halfway leaves no mixture of old and new
    // fields.
    stream >> action >> applicationId >> uniqueId >> row >> column >> data >> closing;
    // The closing marker shows that the fields before it were read with the right lengths; a
    // record cut short fails on the stream status.
    if (stream.status() != QDataStream::Ok || closing != s3VozuGUIDragDropData::marker()) {
        forgetRecord();
        return;
    }
    m_valid = true;
    m_dragAction = action;
    m_dragSourceApplicationId = applicationId;
    m_dragSourceUniqueId = uniqueId;
    m_rowIndex = row;
    m_logicalColumnIndex = column;
    m_data = data;
    // A record written by process 4120 and read in process 5008 is foreign. It stays valid and its
    // action and data can be used, but it matches no widget here.
    m_foreignProcess = m_dragSourceApplicationId != QCoreApplication::applicationPid();
    if (glob::testFlags()->contains(174))
        traceRecord("s3DragContent::readVozuGUIDragDropData");
}

// Shared by writing and reading; the function name passed in tells the two apart in the trace.
void s3DragContent::traceRecord(const char* function) const
{
    glob::traceLine(s3String(function) + "()");
    glob::traceLine(s3String("  ") + s3FormatKeyValue("s3VozuGUIDragDropData::version()", s3VozuGUIDragDropData::version()));
    glob::traceLine(s3String("  ") + s3FormatKeyValue("m_dragAction", QString(m_dragAction)));
    glob::traceLine(s3String("  ") + s3FormatKeyValue("m_dragSourceApplicationId", m_dragSourceApplicationId));
    glob::traceLine(s3String("  ") + s3FormatKeyValue("m_dragSourceUniqueId", QString(m_dragSourceUniqueId)));
    glob::traceLine(s3String("  ") + s3FormatKeyValue("m_rowIndex", m_rowIndex));
    glob::traceLine(s3String("  ") + s3FormatKeyValue("m_logicalColumnIndex", m_logicalColumnIndex));
    glob::traceLine(s3String("  ") + s3FormatKeyValue("m_data", QString(m_data)));
}
