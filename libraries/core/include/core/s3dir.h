#pragma once

#include <core/s3string.h>

#include <QDir>

class QFileInfo;

// A QDir on a path turned to "/" separators, with recursive removal and the
// traced working directory of the process.
class s3Dir : public QDir
{
public:
    explicit s3Dir(const QString& path = QString());
    s3Dir(const QDir& dir);
    explicit s3Dir(const QFileInfo& info);
    s3Dir(const s3Dir&) = default;
    s3Dir& operator=(const s3Dir&) = default;
    virtual ~s3Dir();

    bool operator==(const s3Dir& other) const { return QDir::operator==(other); }
    bool operator!=(const s3Dir& other) const { return !operator==(other); }

    bool exists() const { return QDir::exists(); }
    bool exists(const s3String& name) const;

    virtual s3String filePath(const s3String& name) const;
    virtual bool mkdir(const s3String& name) const;
    virtual bool mkpath(const s3String& path) const;
    virtual bool rmdir(const s3String& name) const;
    virtual void setPath(const QString& path);
    // The directory is the working directory of the process.
    virtual bool isCurrent() const;

    // Removes the directory; with `force` its contents first. The working
    // directory is never removed, and links inside are removed as links,
    // never entered.
    bool removeRecursively(bool force);

    static s3String currentPath();
    static bool setCurrent(const s3String& path);
    static s3Dir current();
};

bool operator==(const QDir& a, const s3Dir& b);
bool operator!=(const QDir& a, const s3Dir& b);
