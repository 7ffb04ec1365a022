/*
 * Wraps QFileInfo so that paths given as strings go through toSlashes, with the constructors for
 * paths and other infos leading to setFile. Equality is decided by comparing both paths as s3Dir
 * objects.
 */
#include <core/s3fileinfo.h>

#include <core/s3dir.h>

#include <QFile>

s3FileInfo::s3FileInfo(const QString& path)
{
    setFile(path);
}

s3FileInfo::s3FileInfo(const s3Dir& dir, const s3String& name)
{
    setFile(dir, name);
}

// Only the path is taken over, not the file data the other info may have cached.
s3FileInfo::s3FileInfo(const QFileInfo& info)
{
    setFile(s3String(info.filePath()));
}

s3FileInfo::s3FileInfo(const QFile& file) : QFileInfo(file)
{
}

void s3FileInfo::setFile(const QString& path)
{
    QFileInfo::setFile(s3String(path).toSlashes());
}

void s3FileInfo::setFile(const s3Dir& dir, const s3String& name)
{
    QFileInfo::setFile(dir, s3String(name).toSlashes());
}

// True means the path was changed; an already absolute one gives false, which is no error.
bool s3FileInfo::makeAbsolute()
{
    if (!isRelative())
        return false;
    setFile(s3String(absoluteFilePath()));
    return true;
}

bool s3FileInfo::operator==(const s3FileInfo& other) const
{
    return s3Dir(s3String(filePath())) == s3Dir(s3String(other.filePath()));
}

bool s3FileInfo::s3FileExists(const s3String& path)
{
    return QFileInfo::exists(s3String(path).toSlashes());
}

bool operator==(const QFileInfo& a, const s3FileInfo& b)
{
    // Converts the left side first so that the comparison of this class applies.
    return s3FileInfo(a) == b;
}

bool operator!=(const QFileInfo& a, const s3FileInfo& b)
{
    return !(a == b);
}
