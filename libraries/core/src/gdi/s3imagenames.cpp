/*
 * Turns an image name into the path of the image it stands for. s3SetResourceLibrary() stores two
 * callbacks, s3InitImages() runs the first, fills the alias table and checks that icons can be
 * found, and s3CleanupImages() undoes this. In between, s3ResolveImageName() decides by the prefix
 * of the name, or by its number, and asks s3IconDirectory() and s3ImageAlias() for the parts. A
 * name that fits no form gives an empty string.
 */
#include <core/s3imagenames.h>

#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QDir>
#include <QFileInfoList>
#include <QHash>

namespace {

const char* const kIconRoot = ":/icons/icons";
const char* const kToolbarFolder = "toolbar/toolbar";

s3ResourceLibraryCall g_initResources = nullptr;
s3ResourceLibraryCall g_cleanupResources = nullptr;

QHash<s3String, s3String>& aliases()
{
    static QHash<s3String, s3String> table;
    return table;
}

QFileInfoList& iconFileList()
{
    static QFileInfoList list;
    return list;
}

// The rest of a name after its prefix, trimmed of blanks.
s3String rest(const s3String& name, int prefixLength)
{
    s3String r = name.mid(prefixLength);
    r.trimBlanks();
    return r;
}

} // namespace

// Has to be called before s3InitImages() for init to run there. Null is accepted for either
// callback and skips that step.
void s3SetResourceLibrary(s3ResourceLibraryCall init, s3ResourceLibraryCall cleanup)
{
    g_initResources = init;
    g_cleanupResources = cleanup;
}

s3String s3IconDirectory()
{
    s3String set;
    // The flag wins over the theme, and an empty theme value ends at "v2014", so the path has no
    // empty folder part.
    if (glob::testFlags()->contains(402))
        set = "v2014_plain";
    else
        set = s3ThemeString(nameVozuIconsIconSet); // falls back to nameIconSet
    if (set.isEmpty())
        set = "v2014";
    return s3Literal("%1/%2/16x16").arg(s3String(kIconRoot), set);
}

bool s3IsIconName(const s3String& name)
{
    for (const char* prefix : {"IDI_", "icon:", "toolbar:", ":/"})
        if (name.startsWith(s3Literal(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

// With the aliases loaded and the set "v2014", "icon:folder" becomes
// ":/icons/icons/v2014/16x16/folder_opened.png". A name with a slash brings its own set and size
// and skips the aliases: "icon:a/b" becomes ":/icons/icons/a/b.png".
s3String s3ResolveImageName(const s3String& name)
{
    if (name.startsWith(s3Literal(":/"), Qt::CaseInsensitive))
        return name;
    if (name.startsWith(s3Literal("icon:"), Qt::CaseInsensitive)) {
        const s3String r = rest(name, 5);
        if (!r.contains(QLatin1Char('/')))
            return s3Literal("%1/%2%3").arg(s3IconDirectory(), s3ImageAlias(r), s3String(".png"));
        return s3Literal("%1/%2%3").arg(s3String(kIconRoot), r, s3String(".png"));
    }
    if (name.startsWith(s3Literal("toolbar:"), Qt::CaseInsensitive))
        return s3Literal("%1%2/%3%4").arg(s3String(":/"), s3String(kToolbarFolder), rest(name, 8), s3String(".png"));
    // Text that is no number converts to 0 and falls through to the empty result. Numbers count
    // from 1, so 1 is entry 0 of the list.
    const int n = name.toInt(nullptr, 10);
    if (n >= 1) {
        QFileInfoList& list = iconFileList();
        // Read once and kept, so a number goes on meaning the same file even if the icon set
        // changes later.
        if (list.isEmpty())
            list = QDir(s3IconDirectory()).entryInfoList(QDir::Files, QDir::NoSort);
        if (n <= list.size())
            return list.at(n - 1).absoluteFilePath();
    }
    return s3String();
}

s3String s3ImageAlias(const s3String& name)
{
    return aliases().value(name, name);
}

QStringList s3ImageAliasKeys(const s3String& imageName)
{
    QStringList keys;
    for (auto it = aliases().cbegin(); it != aliases().cend(); ++it)
        if (it.value() == imageName)
            keys << it.key();
    // QHash has no defined order; sorting makes the result repeatable.
    keys.sort();
    return keys;
}

int s3ImageAliasCount()
{
    return aliases().size();
}

void s3InitImageAliases()
{
    QHash<s3String, s3String>& table = aliases();
    table.clear();
    table.insert("atttention", "attention");
    table.insert("means of production", "means_of_production");
    table.insert("document", "text2");
    table.insert("folder", "folder_opened");
}

bool s3InitImages(s3String& errorText)
{
    errorText.clear();
    // The callback comes before the folder is listed below, so that resources it registers are
    // found.
    if (g_initResources)
        g_initResources();
    s3InitImageAliases();
    const QFileInfoList files =
        QDir(s3String(":/") + s3String("icons/icons/v2014/16x16")).entryInfoList(QDir::Files, QDir::NoSort);
    if (files.isEmpty()) {
        errorText = "Loading bitmaps failed.";
        return false;
    }
    return true;
}

void s3CleanupImages()
{
    aliases().clear();
    if (g_cleanupResources)
        g_cleanupResources();
}
