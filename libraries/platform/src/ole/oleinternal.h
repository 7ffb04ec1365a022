#pragma once

// What the drag-and-drop pieces of the stand-in share among themselves.
#include <platform/ole.h>
#include <platform/shellapi.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;

namespace w32 {

// The name a registered format was registered under; empty for any other.
QString clipboardFormatName(UINT format);
// Every format registered through RegisterClipboardFormatW so far.
QList<UINT> registeredClipboardFormats();
// The number of a name registered in this process, 0 when none.
UINT registeredClipboardFormat(const QString& name);

// A new block holding the bytes; null when it cannot be made.
HGLOBAL blockFromBytes(const QByteArray& bytes);
// The bytes of a block, never more than its size.
QByteArray bytesOfBlock(HGLOBAL block);
// A CF_HDROP block of the paths (UTF-16); null for no paths.
HGLOBAL dropFilesBlock(const QStringList& paths);
// The paths of a CF_HDROP block.
QStringList dropFilesPaths(HDROP drop);

// An IDataObject over what a Qt drag carries (a copy taken now): text as
// CF_UNICODETEXT and CF_TEXT, local files as CF_HDROP, and every MIME format
// whose name is a registered clipboard format. Reference count 1.
IDataObject* dataObjectFromMime(const QMimeData* mime);
// The Qt MIME data of a data object's formats (text, files, registered formats).
QMimeData* mimeFromDataObject(IDataObject* data);

} // namespace w32
