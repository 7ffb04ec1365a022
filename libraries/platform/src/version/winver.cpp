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

namespace {
// The block: a magic word, the translation pair, then the version text.
constexpr DWORD Magic = 0x56455253; // "VERS"
constexpr int MaxText = 64;

struct Block {
    DWORD magic;
    WORD translation[2];
    wchar_t fileVersion[MaxText];
    wchar_t productName[MaxText];
};

// A program of this system carries its version as "FileVersion=..." lines in
// the section ".winvyx_version" of its file; empty when it has none.
QString embeddedVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 31))
        return QString();
    // Mapped, not read: the libraries asked about are large.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return QString();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(file.size()));
    Elf64_Ehdr header;
    if (size_t(bytes.size()) < sizeof header)
        return QString();
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return QString();
    const auto section = [&](int index, Elf64_Shdr& out) {
        const quint64 at = header.e_shoff + quint64(index) * sizeof(Elf64_Shdr);
        if (at + sizeof(Elf64_Shdr) > quint64(bytes.size()))
            return false;
        std::memcpy(&out, bytes.constData() + at, sizeof out);
        return out.sh_type == SHT_NOBITS || out.sh_offset + out.sh_size <= quint64(bytes.size());
    };
    Elf64_Shdr names;
    if (!section(header.e_shstrndx, names))
        return QString();
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr s;
        if (!section(i, s) || s.sh_type != SHT_PROGBITS || s.sh_name >= names.sh_size)
            continue;
        const QByteArray name(bytes.constData() + names.sh_offset + s.sh_name,
                              int(qstrnlen(bytes.constData() + names.sh_offset + s.sh_name, size_t(names.sh_size - s.sh_name))));
        if (name != ".winvyx_version")
            continue;
        const QByteArray text = bytes.mid(int(s.sh_offset), int(s.sh_size));
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("FileVersion="))
                return QString::fromLatin1(line.mid(12));
    }
    return QString();
}

QString versionOf(const QString& name)
{
    QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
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
    Block block{};
    block.magic = Magic;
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
    if (query.compare(QLatin1String("\\StringFileInfo\\040904b0\\FileVersion"), Qt::CaseInsensitive) == 0
        || query.compare(QLatin1String("\\StringFileInfo\\040904b0\\ProductVersion"), Qt::CaseInsensitive) == 0)
        text = block->fileVersion;
    else if (query.compare(QLatin1String("\\StringFileInfo\\040904b0\\ProductName"), Qt::CaseInsensitive) == 0)
        text = block->productName;
    if (!text)
        return FALSE;
    *buffer = text;
    *length = UINT(std::wcslen(text) + 1);
    return TRUE;
}
