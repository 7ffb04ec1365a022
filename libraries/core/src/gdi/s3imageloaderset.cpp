/*
 * Keeps a list of image loaders, so that an image asked for again by the same name and
 * transparency is not loaded anew. The set owns its loaders: a pointer from createImageLoader or
 * find is valid until clear(), deleteImageLoader() or the end of the set. s3DrawImage works on one
 * set shared by the whole process, apart from those that callers create.
 */
#include <core/s3imageloaderset.h>

#include "gdi/imagetrace_p.h"

#include <algorithm>

namespace {
s3String self(const void* p)
{
    return s3String::hex(p);
}

s3ImageLoaderSet& processLoaderSet()
{
    static s3ImageLoaderSet set;
    return set;
}
} // namespace

s3ImageLoaderSet::~s3ImageLoaderSet()
{
    clear();
}

void s3ImageLoaderSet::clear()
{
    s3ImageTrace("s3ImageLoaderSet::clear", s3Literal("(this=%1) size=%2").arg(self(this), s3String::number(size())));
    for (s3ImageLoader* loader : m_loaders)
        delete loader;
    m_loaders.clear();
}

s3ImageLoader* s3ImageLoaderSet::createImageLoader(bool transparent)
{
    auto* loader = new s3ImageLoader(transparent);
    m_loaders.push_back(loader);
    s3ImageTrace("s3ImageLoaderSet::createImageLoader",
                 s3Literal("(this=%1) size=%2").arg(self(this), s3String::number(size())));
    return loader;
}

void s3ImageLoaderSet::deleteImageLoader(s3ImageLoader* loader)
{
    delete loader;
    const auto it = std::find(m_loaders.begin(), m_loaders.end(), loader);
    const bool found = it != m_loaders.end();
    if (found)
        m_loaders.erase(it);
    s3ImageTrace("s3ImageLoaderSet::deleteImageLoader",
                 s3Literal("(this=%1) size=%2 deleted=%3")
                     .arg(self(this), s3String::number(size()), s3String::fromBool(found)));
}

// The first loader that accepts the name counts. Deleting a loader moves the later ones forward,
// so an index is not to be kept across a deletion.
int s3ImageLoaderSet::indexOf(const s3String& name, bool transparent) const
{
    for (size_t i = 0; i < m_loaders.size(); ++i)
        if (m_loaders[i] && m_loaders[i]->isImage(name, transparent))
            return int(i);
    return -1;
}

s3ImageLoader* s3ImageLoaderSet::find(const s3String& name, bool transparent) const
{
    const int i = indexOf(name, transparent);
    return i < 0 ? nullptr : m_loaders[size_t(i)];
}

int s3ImageLoaderSet::indexOfLoader(const s3ImageLoader* loader) const
{
    const auto it = std::find(m_loaders.begin(), m_loaders.end(), loader);
    return it == m_loaders.end() ? -1 : int(it - m_loaders.begin());
}

s3Pixmap s3ImageLoaderSet::pixmap(const s3String& name, bool transparent)
{
    s3ImageLoader* loader = find(name, transparent);
    if (!loader) {
        loader = createImageLoader(transparent);
        if (!loader)
            return s3Pixmap();
        // The result is not needed: a loader that failed stays in the set and returns a null
        // pixmap, and the next request finds it instead of adding another.
        loader->loadImage(name, true);
    }
    return loader->pixmap();
}

void s3DrawImage(HDC hdc, const RECT& rect, const s3String& name)
{
    if (name.isEmpty())
        return;
    s3ImageLoaderSet& set = processLoaderSet();
    s3ImageLoader* loader = set.find(name, true);
    if (!loader)
        loader = set.createImageLoader(true);
    // For a loader that was found, this is a short check against the name it holds; if loading
    // failed, nothing is drawn.
    if (loader->loadImage(name, false))
        loader->pixmap().drawFitted(hdc, s3RectFromWinRect(rect), false);
}
