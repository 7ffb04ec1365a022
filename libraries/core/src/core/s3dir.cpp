/*
 * Wraps QDir so that paths given as strings pass through toSlashes before Qt sees them. Beyond
 * that it adds recursive deletion, which hands plain files to s3File, and access to the
 * process-wide current directory. Test flag 226 turns on trace lines for reading and changing that
 * directory.
 */
#include <core/s3dir.h>

#include <core/s3file.h>
#include <core/s3fileinfo.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
constexpr int kFileTraceFlag = 226;

bool traced()
{
    return glob::testFlags()->contains(kFileTraceFlag);
}
} // namespace

s3Dir::s3Dir(const QString& path) : QDir(s3String(path).toSlashes())
{
}

// Takes over the path only; name filters and sorting of the given QDir are not copied.
s3Dir::s3Dir(const QDir& dir) : QDir()
{
    // Through the virtual setter, so the path is converted like any other.
    setPath(dir.path());
}

// The path of the info itself becomes the directory, not the folder that contains it.
s3Dir::s3Dir(const QFileInfo& info) : QDir(info.filePath())
{
}

s3Dir::~s3Dir() = default;

bool s3Dir::exists(const s3String& name) const
{
    return QDir::exists(s3String(name).toSlashes());
}

s3String s3Dir::filePath(const s3String& name) const
{
    return QDir::filePath(s3String(name).toSlashes());
}

bool s3Dir::mkdir(const s3String& name) const
{
    return QDir::mkdir(s3String(name).toSlashes());
}

bool s3Dir::mkpath(const s3String& path) const
{
    return QDir::mkpath(s3String(path).toSlashes());
}

bool s3Dir::rmdir(const s3String& name) const
{
    return QDir::rmdir(s3String(name).toSlashes());
}

void s3Dir::setPath(const QString& path)
{
    QDir::setPath(s3String(path).toSlashes());
}

bool s3Dir::isCurrent() const
{
    return absolutePath() == currentPath();
}

// Without force only an empty directory is removed; with it the contents go first. The current
// directory is refused, and a directory that does not exist counts as removed.
bool s3Dir::removeRecursively(bool force)
{
    if (isCurrent())
        return false;
    const QFileInfo self(path());
    // Has to come before exists(), which follows links and would report a dangling link as already
    // gone.
    if (self.isSymLink()) // a link is removed as a link, never entered
        return QFile::remove(self.absoluteFilePath());
    if (!exists())
        return true;
    // rmdir succeeds only on an empty directory, so this settles the simple case without listing
    // anything.
    if (rmdir(absolutePath()))
        return true;
    if (!force)
        return false;
    // Hidden and System are needed so that dot files and dangling links are listed too; any entry
    // left behind would make the last rmdir fail.
    const QFileInfoList entries = entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // isDir() is also true for a link to a directory, so the link test keeps the deletion from
        // reaching into the link's target.
        if (entry.isDir() && !entry.isSymLink())
            s3Dir(s3FileInfo(entry)).removeRecursively(true);
        else if (entry.isSymLink())
            QFile::remove(entry.absoluteFilePath());
        else
            s3File(s3FileInfo(entry)).remove(true);
    }
    // Results of the single removals are not collected: if one failed, its entry remains and this
    // call returns false.
    return rmdir(absolutePath());
}

s3String s3Dir::currentPath()
{
    const s3String result = QDir::currentPath();
    if (traced())
        s3TestausProxy::instance()->write(s3String("s3Dir::currentPath") + s3Literal("() result='%1'").arg(result));
    return result;
}

bool s3Dir::setCurrent(const s3String& path)
{
    if (traced()) {
        s3TestausProxy::instance()->write(s3String("s3Dir::setCurrent") + s3Literal("(1) %1").arg(path));
        // Called for its trace line only; the result is not used.
        currentPath();
    }
    // An empty path is refused before Qt is asked, and the current directory stays as it was.
    const bool result = !path.isEmpty() && QDir::setCurrent(s3String(path).toSlashes());
    if (traced()) {
        currentPath();
        s3TestausProxy::instance()->write(s3String("s3Dir::setCurrent") + s3Literal("(2): %1").arg(s3String::fromBool(result)));
    }
    return result;
}

s3Dir s3Dir::current()
{
    return s3Dir(currentPath());
}

bool operator==(const QDir& a, const s3Dir& b)
{
    // Converting the left side sends its path through the same slash conversion as the right one.
    return s3Dir(a) == b;
}

bool operator!=(const QDir& a, const s3Dir& b)
{
    return !(a == b);
}
