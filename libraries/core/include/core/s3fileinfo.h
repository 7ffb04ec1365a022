#pragma once

#include <core/s3string.h>

#include <QFileInfo>

class QFile;
class s3Dir;

// A QFileInfo on a path turned to "/" separators.
class s3FileInfo : public QFileInfo
{
public:
    explicit s3FileInfo(const QString& path = QString());
    s3FileInfo(const s3Dir& dir, const s3String& name);
    s3FileInfo(const QFileInfo& info);
    explicit s3FileInfo(const QFile& file);

    void setFile(const QString& path);
    void setFile(const s3Dir& dir, const s3String& name);
    s3String fileName() const { return QFileInfo::fileName(); }
    // A relative path becomes absolute (true); an absolute one stays (false).
    bool makeAbsolute();

    // Same directory entry: equal paths, equal canonical paths of existing
    // directories, or equal absolute paths without regard to case.
    bool operator==(const s3FileInfo& other) const;
    bool operator!=(const s3FileInfo& other) const { return !operator==(other); }

    static bool s3FileExists(const s3String& path);
};

bool operator==(const QFileInfo& a, const s3FileInfo& b);
bool operator!=(const QFileInfo& a, const s3FileInfo& b);
