/*
 * Answers version queries about a file in three steps: GetFileVersionInfoSizeW gives the buffer
 * size, GetFileVersionInfoW fills the buffer with a Block, and VerQueryValueW finds parts of it.
 * The first two each look the version up anew through versionOf, which prefers the text embedded
 * in an ELF section and falls back on the number at the end of a shared library's file name. No
 * result is kept here: the pointers VerQueryValueW hands out lead into the caller's buffer and
 * last only as long as it does.
 */
#include <platform/errhandlingapi.h>
#include <platform/winver.h>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

#include <QFile>

#include <elf.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace {
// The block: a magic word, the translation pair, then the version text.
constexpr DWORD Magic = 0x56455253; // "VERS"
// Counted in wchar_t with the terminating null, so a version keeps at most 63 characters.
constexpr int MaxText = 64;

struct Block
{
    DWORD magic;
    WORD translation[2];
    wchar_t fileVersion[MaxText];
    wchar_t productName[MaxText];
};

// A program of this system carries its version as "FileVersion=..." lines in
// the section ".winvyx_version" of its file; empty when it has none.
// Only the headers and that section are read: the libraries asked about are
// large, and mapping them whole costs more than their version is worth.
QString embeddedVersion(const QString& path)
{
    QFile file(path);
    // Section sizes become int for QByteArray further down, hence the limit of 2 GiB.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 31))
        return QString();
    const quint64 fileSize = quint64(file.size());
    const auto readAt = [&](quint64 at, quint64 length, void* out) {
        return at + length <= fileSize && file.seek(qint64(at)) && file.read(static_cast<char*>(out), qint64(length)) == qint64(length);
    };
    Elf64_Ehdr header;
    if (!readAt(0, sizeof header, &header))
        return QString();
    // The section headers are read in one go as an array of Elf64_Shdr, which works only if the
    // file's entry size is the same.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return QString();
    // The section headers that lie within the file.
    const quint64 room = header.e_shoff < fileSize ? (fileSize - header.e_shoff) / sizeof(Elf64_Shdr) : 0;
    // The count the file claims is cut to what it can hold: with 640 bytes left after e_shoff and
    // 64 bytes a header, a claim of 30 gives 10. A table that starts past the end gives 0, and the
    // next check ends the search.
    std::vector<Elf64_Shdr> sections(size_t(qMin<quint64>(header.e_shnum, room)));
    if (header.e_shstrndx >= sections.size() || !readAt(header.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data()))
        return QString();
    const auto fits = [&](const Elf64_Shdr& s) {
        // A SHT_NOBITS section takes no room in the file, so its size says nothing about the
        // file's length.
        return s.sh_type == SHT_NOBITS || s.sh_offset + s.sh_size <= fileSize;
    };
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (!fits(names) || names.sh_type == SHT_NOBITS)
        return QString();
    QByteArray nameTable(int(names.sh_size), Qt::Uninitialized);
    if (!readAt(names.sh_offset, names.sh_size, nameTable.data()))
        return QString();
    for (const Elf64_Shdr& s : sections) {
        if (!fits(s) || s.sh_type != SHT_PROGBITS || s.sh_name >= names.sh_size)
            continue;
        const char* name = nameTable.constData() + s.sh_name;
        // The length is bounded by the rest of the table, as the last name may lack its
        // terminating null.
        if (QByteArray(name, int(qstrnlen(name, size_t(names.sh_size - s.sh_name)))) != ".winvyx_version")
            continue;
        QByteArray text(int(s.sh_size), Qt::Uninitialized);
        if (!readAt(s.sh_offset, s.sh_size, text.data()))
            return QString();
        // The first matching line wins, and mid(12) drops the 12 characters of "FileVersion=". A
        // section without such a line lets the search go on.
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("FileVersion="))
                return QString::fromLatin1(line.mid(12));
    }
    return QString();
}

QString versionOf(const QString& name)
{
    QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A Qt DLL name is turned into the installed Qt library, whatever directory was given:
    // "C:\app\Qt5Core.dll" becomes libQt5Core.so.5 in Qt's library directory.
    static const QRegularExpression dll(QStringLiteral("^(?:.*/)?(Qt5\\w+)\\.dll$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dll.match(path);
    if (m.hasMatch()) {
        path = QDir(QLibraryInfo::location(QLibraryInfo::LibrariesPath))
                   .filePath(QStringLiteral("lib%1.so.5").arg(m.captured(1)));
    }
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    const QString embedded = embeddedVersion(info.absoluteFilePath());
    if (!embedded.isEmpty())
        return embedded;
    // The link's own name may end in ".so.5", which has too few parts to match; its target, such
    // as libQt5Core.so.5.15.2, carries the full number.
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    static const QRegularExpression so(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+){1,3})$"));
    const QRegularExpressionMatch v = so.match(target);
    if (!v.hasMatch())
        return QString();
    QString version = v.captured(1);
    while (version.count(QLatin1Char('.')) < 3)
        version += QStringLiteral(".0");
    return version;
}
} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    if (!fileName || versionOf(QString::fromWCharArray(fileName)).isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return sizeof(Block);
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data)
{
    if (!fileName || !data || size < sizeof(Block)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QString version = versionOf(QString::fromWCharArray(fileName));
    if (version.isEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Zeroed first because toWCharArray writes no terminating null; the cut to MaxText - 1 leaves
    // the last one standing.
    Block block{};
    block.magic = Magic;
    // Written as eight hex digits, this pair is the "040904b0" that the text queries of
    // VerQueryValueW expect.
    block.translation[0] = 0x0409;
    block.translation[1] = 0x04b0;
    version.left(MaxText - 1).toWCharArray(block.fileVersion);
    QStringLiteral("Qt5").toWCharArray(block.productName);
    std::memcpy(data, &block, sizeof(block));
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID data, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!data || !subBlock || !buffer || !length)
        return FALSE;
    auto* block = static_cast<Block*>(const_cast<void*>(data));
    if (block->magic != Magic)
        return FALSE;
    const QString query = QString::fromWCharArray(subBlock);
    if (query.compare(QLatin1String("\\VarFileInfo\\Translation"), Qt::CaseInsensitive) == 0) {
        *buffer = block->translation;
        *length = sizeof(block->translation);
        return TRUE;
    }
    wchar_t* text = nullptr;
    if (query.compare(QLatin1String("\\StringFileInfo\\040904b0\\FileVersion"), Qt::CaseInsensitive) == 0 || query.compare(QLatin1String("\\StringFileInfo\\040904b0\\ProductVersion"), Qt::CaseInsensitive) == 0)
        text = block->fileVersion;
    else if (query.compare(QLatin1String("\\StringFileInfo\\040904b0\\ProductName"), Qt::CaseInsensitive) == 0)
        text = block->productName;
    if (!text)
        return FALSE;
    *buffer = text;
    *length = UINT(std::wcslen(text) + 1);
    return TRUE;
}
