#include <platform/errhandlingapi.h>
#include <platform/winver.h>

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>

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
