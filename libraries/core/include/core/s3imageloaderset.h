#pragma once

// The image loaders of one widget family, found by name and transparency; a
// name that failed once is not tried again while the set lives.
#include <core/s3imageloader.h>

#include <platform/windef.h>

#include <vector>

class s3ImageLoaderSet
{
public:
    s3ImageLoaderSet() = default;
    virtual ~s3ImageLoaderSet();
    s3ImageLoaderSet(const s3ImageLoaderSet&) = delete;
    s3ImageLoaderSet& operator=(const s3ImageLoaderSet&) = delete;

    void clear();
    s3ImageLoader* createImageLoader(bool transparent);
    void deleteImageLoader(s3ImageLoader* loader);
    int size() const { return int(m_loaders.size()); }
    int indexOf(const s3String& name, bool transparent) const;
    s3ImageLoader* find(const s3String& name, bool transparent) const;
    int indexOfLoader(const s3ImageLoader* loader) const;
    s3Pixmap pixmap(const s3String& name, bool transparent);

private:
    std::vector<s3ImageLoader*> m_loaders;
};

// Draws a named image into a native control's rectangle, stretched to fit.
void s3DrawImage(HDC hdc, const RECT& rect, const s3String& name);
