// The drag-and-drop record and the blocks of a native drop over arbitrary
// bytes. The first byte picks the reader: the record itself, the record in a
// data object, a dropped-file list, or a text block. A record is either refused
// whole (no action, no data, no source) or read back to exactly its bytes.
#include "widget/dragdrop/s3dragcontent.h"
#include "zapp/zdataobj.h"

#include <platform/ole.h>

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void checkRecord(const s3DragContent& content, const QByteArray& bytes)
{
    if (!content.isValid()) {
        if (!content.dragAction().isEmpty() || !content.data().isEmpty() || content.rowIndex() != -1 || content.logicalColumnIndex() != -1 || !content.dragSourceUniqueId().isEmpty() || content.isForeign())
            std::abort();
        return;
    }
    const QByteArray again = content.toByteArray();
    if (!bytes.startsWith(again))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    switch (data[0] % 4) {
    case 0: {
        s3DragContent content;
        content.fromByteArray(bytes);
        checkRecord(content, bytes);
        break;
    }
    case 1: {
        zDataObject object;
        object.setData(bytes.constData(), SIZE_T(bytes.size()), s3VozuGUIDragDropData::clipboardFormat());
        const s3DragContent content(&object);
        checkRecord(content, bytes);
        break;
    }
    case 2: {
        zDataObject object;
        object.setData(bytes.constData(), SIZE_T(bytes.size()), CF_HDROP);
        const s3DragContent content(&object);
        if (content.fileName().size() > bytes.size())
            std::abort();
        break;
    }
    default: {
        zDataObject object;
        object.setData(bytes.constData(), SIZE_T(bytes.size()), (data[0] & 4) ? CF_UNICODETEXT : CF_TEXT);
        if (object.text().size() > bytes.size())
            std::abort();
        break;
    }
    }
    return 0;
}
