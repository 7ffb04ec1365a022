// The native side of the drag content: the registered clipboard format and
// the OLE data object that native drags fill and native drops read.
#include "widget/dragdrop/s3dragcontent.h"
#include "zapp/zdataobj.h"

#include <platform/ole.h>
#include <platform/shellapi.h>

#include <vector>

// The static is filled once, so later calls return the same number without asking the system
// again. Windows gives every process that registers this name the same number, which lets two
// running clients recognise each other's records; changing the name would break that.
quint16 s3VozuGUIDragDropData::clipboardFormat()
{
    static const quint16 format = quint16(RegisterClipboardFormatW(formatName().toStdWString().c_str()));
    return format;
}

// Text is read first, then the record, then the file list. The order matters for the last step,
// which looks at whether a text is already there. A null object leaves the content as the default
// constructor made it.
s3DragContent::s3DragContent(const zDataObject* dataObject) : s3DragContent()
{
    if (!dataObject)
        return;
    if (dataObject->hasText())
        m_text = dataObject->text();
    const CLIPFORMAT record = s3VozuGUIDragDropData::clipboardFormat();
    if (dataObject->hasFormat(record)) {
        const QByteArray bytes = dataObject->getData(record);
        if (!bytes.isEmpty())
            fromByteArray(bytes);
    }
    if (dataObject->hasFormat(CF_HDROP)) {
        const QByteArray bytes = dataObject->getData(CF_HDROP);
        if (!bytes.isEmpty()) {
            // The file list is read as the block it is, so its size bounds every read.
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes.size()));
            if (void* to = block ? GlobalLock(block) : nullptr) {
                std::memcpy(to, bytes.constData(), size_t(bytes.size()));
                GlobalUnlock(block);
                std::vector<wchar_t> path(3000, L'\0');
                // Index 0 asks for the first file, so a drop of several files yields one name. The
                // returned length leaves out the terminating null: for C:\a.txt it is 8, and
                // exactly 8 characters are copied.
                const UINT length = DragQueryFileW(block, 0, path.data(), UINT(path.size()));
                if (length > 0) {
                    m_fileName = QString::fromWCharArray(path.data(), int(length));
                    // A plain file drop thus still has a text and does not count as empty.
                    if (m_text.isEmpty())
                        m_text = m_fileName;
                }
            }
            if (block)
                GlobalFree(block);
        }
    }
}

void s3DragContent::toDataObject(zDataObject* dataObject) const
{
    if (!dataObject)
        return;
    if (!m_text.isEmpty()) {
        const s3String text = m_text.withCrLf();
        dataObject->setText(text);
        dataObject->setLocal8Bit(text.toLocal8Bit());
    }
    // A drag with text but no action carries no record, so its target finds only the text.
    if (!m_dragAction.isEmpty()) {
        const QByteArray bytes = toByteArray();
        if (!bytes.isEmpty())
            dataObject->setData(bytes.constData(), SIZE_T(bytes.size()), s3VozuGUIDragDropData::clipboardFormat());
    }
}

void s3DragContent::addAcceptedFormats(zDataObject* dataObject)
{
    if (!dataObject)
        return;
    dataObject->addAcceptedFormat(CF_UNICODETEXT);
    dataObject->addAcceptedFormat(CF_TEXT);
    dataObject->addAcceptedFormat(CF_HDROP);
    dataObject->addAcceptedFormat(s3VozuGUIDragDropData::clipboardFormat());
}
