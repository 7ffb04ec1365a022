/*
 * Holds one image, from an internal resource or from a file, and hands it out in its own size or
 * fitted to another. loadImage decides by the name: if s3ResolveImageName yields a resource, it is
 * loaded at once; otherwise the name counts as a file. For a file the load call just checks that
 * it exists, and decoding waits for pixmap(), which runs doLoadFile and prepare. Loading a
 * different image goes through clear(), which drops the scaled copies and the error state too.
 */
#include <core/s3imageloader.h>

#include "gdi/imagetrace_p.h"

#include <core/s3assert.h>
#include <core/s3imagenames.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3stopwatch.h>
#include <core/s3testflagset.h>

#include <QFileInfo>

namespace {
s3String self(const void* p)
{
    return s3String::hex(p);
}
} // namespace

s3ImageLoader::s3ImageLoader(bool transparent) : m_transparent(transparent)
{
    s3ImageTrace("s3ImageLoader::s3ImageLoader", s3Literal("(this=%1)").arg(self(this)));
}

s3ImageLoader::~s3ImageLoader()
{
    s3ImageTrace("s3ImageLoader::~s3ImageLoader", s3Literal("(this=%1, internalResourceName='%2', imageFile='%3')")
                                                      .arg(self(this), internalResourceName, m_imageFile));
}

bool s3ImageLoader::loadImage(const s3String& name, bool openInPwd)
{
    const s3String resolved = s3ResolveImageName(name);
    if (!resolved.isEmpty())
        return loadImageFromResource(resolved, name);
    return loadImageFromFile(name, openInPwd);
}

bool s3ImageLoader::loadImageFromResource(const s3String& resourceName, const s3String& imageName)
{
    s3ImageTrace("s3ImageLoader::loadImageFromResource", s3Literal("(this=%1, internalResourceName='%2', imageFile='%3')")
                                                             .arg(self(this), resourceName, imageName));
    s3String myInternalResourceName = resourceName;
    myInternalResourceName.trimBlanks();
    ASSERT(1111, !myInternalResourceName.isEmpty(),
           s3Literal("keine interne Ressource angegeben imageName=%1").arg(imageName));
    // The same resource is not loaded again, even after a failure: the pixmap is still null then,
    // and the answer is false.
    if (myInternalResourceName == internalResourceName)
        return !m_pixmap.isNull();
    clear();
    internalResourceName = myInternalResourceName;
    // A path without a file name, such as ":/images/", has an empty base name and gets an error
    // text of its own.
    if (QFileInfo(internalResourceName).baseName().isEmpty()) {
        m_errorText = s3Literal("'%1': %2").arg(imageName, s3GetMessageText(9225));
        m_error = true;
        s3ImageTrace("s3ImageLoader::loadImageFromResource",
                     s3Literal("(this=%1) internalResourceName ist leer internalResourceName='%2'")
                         .arg(self(this), internalResourceName));
    } else if (!m_pixmap.load(internalResourceName)) {
        m_errorText = s3Literal("'%1': %2").arg(imageName, s3GetMessageText(5727));
        m_error = true;
        s3ImageTrace("s3ImageLoader::loadImageFromResource",
                     s3Literal("(this=%1) fehlgeschlagen err='%2'").arg(self(this), m_errorText));
    }
    // Resources are prepared here, since pixmap() does so just for files.
    prepare();
    return !m_pixmap.isNull();
}

bool s3ImageLoader::loadImageFromFile(const s3String& imageFile, bool openInPwd)
{
    s3ImageTrace("s3ImageLoader::loadImageFromFile", s3Literal("(this=%1, imageFile='%2' m_imageFile='%3' openInPwd=%4)")
                                                         .arg(self(this), imageFile, m_imageFile,
                                                              s3String::fromBool(openInPwd)));
    // After a failed attempt m_error is still set, so the same name gives false without another
    // look at the disk.
    if (internalResourceName.isEmpty() && imageFile.toSlashes() == m_imageFile)
        return !m_error;
    clear();
    m_imageFile = imageFile.toSlashes();
    m_imageFile.trimBlanks();
    // An empty name is a valid request for no image: the answer is true, and pixmap() returns a
    // null pixmap.
    if (m_imageFile.isEmpty())
        return true;
    imageFileOpen = openInPwd ? m_imageFile : s3ClientFilePath(m_imageFile).toSlashes();
    if (!QFileInfo(imageFileOpen).isFile()) {
        m_errorText = s3Literal("%1: %2").arg(imageFileOpen, s3GetMessageText(25));
        m_error = true;
        return false;
    }
    return true;
}

void s3ImageLoader::setImage(const s3Pixmap& pixmap, const s3String& name)
{
    clear();
    // Without a picture or a name the loader stays empty. The picture is handed out as given:
    // imageFileOpen is empty, so pixmap() does not reach prepare() and no mask is applied.
    if (!pixmap.isNull() && !name.isEmpty()) {
        m_pixmap = pixmap;
        internalResourceName = name;
    }
}

s3String s3ImageLoader::name() const
{
    return internalResourceName.isEmpty() ? m_imageFile : internalResourceName;
}

bool s3ImageLoader::isImage(const s3String& name, bool transparent) const
{
    // The mask changes the stored pixels, so a loader with the other setting cannot stand in for
    // this one.
    if (transparent != m_transparent)
        return false;
    s3String trimmed = name;
    trimmed.trimBlanks();
    const s3String resolved = s3ResolveImageName(trimmed);
    // A name that resolves to nothing may still be one given to setImage(), or a file path, so
    // both are compared.
    if (resolved.isEmpty())
        return name == internalResourceName || trimmed.toSlashes() == m_imageFile;
    return resolved == internalResourceName;
}

s3Pixmap s3ImageLoader::pixmap()
{
    // The error flag keeps an unreadable file from being decoded again at each call.
    if (!m_prepared && !m_error && !imageFileOpen.isEmpty() && doLoadFile())
        prepare();
    return m_pixmap;
}

s3Pixmap s3ImageLoader::pixmap(const QSize& size)
{
    const s3Pixmap p = pixmap();
    if (p.isNull() || p.size() == size)
        return p;
    const auto cached = m_scaled.constFind(size);
    if (cached != m_scaled.cend() && !cached->isNull())
        return *cached;
    QSize growth(0, 0);
    if (glob::testFlags()->contains(289))
        growth = QSize(size.width() - p.width(), size.height() - p.height());
    // The growth is empty as soon as one side is zero or less. With flag 289, a 16x16 image asked
    // for in 24x24 has a growth of 8x8 and is centred; asked for in 24x16 it has 8x0 and is
    // scaled. Without the flag it is scaled in both cases.
    const s3Pixmap result = growth.isEmpty()
                                ? s3Pixmap(p.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                                : p.centeredIn(size);
    if (!result.isNull())
        m_scaled.insert(size, result);
    return result;
}

void s3ImageLoader::clear()
{
    internalResourceName.clear();
    m_imageFile.clear();
    imageFileOpen.clear();
    m_errorText.clear();
    m_pixmap = s3Pixmap();
    m_scaled.clear();
    m_prepared = false;
    m_error = false;
}

bool s3ImageLoader::doLoadFile()
{
    s3StopWatch watch;
    if (!m_pixmap.load(imageFileOpen)) {
        m_errorText = s3Literal("%1: %2").arg(imageFileOpen, s3GetMessageText(4308));
        m_error = true;
        s3ImageTrace("s3ImageLoader::doLoadFile", s3Literal("(this=%1) ERROR imageFileOpen='%2'").arg(self(this), imageFileOpen));
        return false;
    }
    s3ImageTrace("s3ImageLoader::doLoadFile", s3Literal("(this=%1) imageFileOpen='%2' t=%3 ms")
                                                  .arg(self(this), imageFileOpen, s3String::number(watch.elapsed())));
    return true;
}

void s3ImageLoader::prepare()
{
    // The mask is applied once per image; clear() opens the way for the next one.
    if (m_prepared)
        return;
    m_prepared = true;
    if (!m_pixmap.isNull() && m_transparent)
        m_pixmap.applyTransparentColorMask();
}

s3Pixmap s3LoadPixmap(const s3String& name, bool openInPwd)
{
    if (name.isEmpty())
        return s3Pixmap();
    s3ImageLoader loader(false);
    if (!loader.loadImage(name, openInPwd))
        return s3Pixmap();
    // For a file, loadImage() has just confirmed that it exists; one that cannot be decoded shows
    // up here as a null pixmap.
    return loader.pixmap();
}
