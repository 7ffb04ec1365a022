// Dropped files: the CF_HDROP block of the shell, read without ever going
// past the block, and made from the local files of a Qt drag.
#include "ole/oleinternal.h"

#include <platform/shellapi.h>

#include <QTextCodec>

namespace w32 {

// Converts between a block of dropped files and a list of paths, and answers shell-style queries
// from that list. A block is a DROPFILES header, then the paths, each ended by a NUL, with one
// more NUL closing the list. Reading works on a copy of the bytes and yields an empty list if the
// header doesn't fit; writing always produces the wide form.
QStringList dropFilesPaths(HDROP drop)
{
    const QByteArray bytes = bytesOfBlock(drop);
    if (bytes.size() < int(sizeof(DROPFILES)))
        return {};
    DROPFILES head;
    std::memcpy(&head, bytes.constData(), sizeof head);
    // The offset must lie past the header and within the block; an offset equal to the size is
    // allowed and gives no paths.
    if (head.pFiles < sizeof(DROPFILES) || head.pFiles > DWORD(bytes.size()))
        return {};
    QStringList paths;
    if (head.fWide) {
        // Whole 16-bit units only; an odd last byte is ignored. A path still unfinished when the
        // units run out is never added.
        const int units = (bytes.size() - int(head.pFiles)) / 2;
        const char* base = bytes.constData() + head.pFiles;
        QString current;
        for (int i = 0; i < units; ++i) {
            char16_t c;
            // Copied bytewise because the offset comes from the block and may be odd.
            std::memcpy(&c, base + 2 * i, 2);
            if (c != 0) {
                current.append(QChar(c));
                continue;
            }
            if (current.isEmpty())
                break; // the second NUL ends the list
            paths << current;
            current.clear();
        }
    } else {
        QTextCodec* codec = QTextCodec::codecForLocale();
        const QByteArray rest = bytes.mid(int(head.pFiles));
        for (const QByteArray& part : rest.split('\0')) {
            if (part.isEmpty())
                break;
            paths << codec->toUnicode(part);
        }
        // A last path without its NUL was cut off: it is not a path.
        if (!rest.endsWith('\0') && !paths.isEmpty())
            paths.removeLast();
    }
    return paths;
}

HGLOBAL dropFilesBlock(const QStringList& paths)
{
    if (paths.isEmpty())
        return nullptr;
    QByteArray bytes(int(sizeof(DROPFILES)), '\0');
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    head.fWide = TRUE;
    std::memcpy(bytes.data(), &head, sizeof head);
    for (const QString& path : paths) {
        // The paths "a" and "bc" take 4 and 6 bytes with their NULs, and the closing NUL makes 12.
        bytes.append(reinterpret_cast<const char*>(path.utf16()), path.size() * 2);
        bytes.append(2, '\0');
    }
    bytes.append(2, '\0');
    return blockFromBytes(bytes);
}

} // namespace w32

UINT DragQueryFileW(HDROP drop, UINT file, LPWSTR buffer, UINT count)
{
    const QStringList paths = w32::dropFilesPaths(drop);
    // This index asks for the number of files, so it must be tested before the range check.
    if (file == 0xFFFFFFFFu)
        return UINT(paths.size());
    if (file >= UINT(paths.size()))
        return 0;
    const QString& path = paths.at(int(file));
    // Without a buffer the answer is the length, not counting the NUL, so a caller needs one more
    // unit.
    if (!buffer)
        return UINT(path.size());
    if (count == 0)
        return 0;
    // One unit is kept for the NUL: a path of 10 units with a count of 5 is cut to 4, and 4 is
    // returned.
    const UINT n = qMin(UINT(path.size()), count - 1);
    for (UINT i = 0; i < n; ++i)
        buffer[i] = wchar_t(path.at(int(i)).unicode());
    buffer[n] = L'\0';
    return n;
}
