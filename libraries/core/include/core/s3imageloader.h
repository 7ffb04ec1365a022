#pragma once

// Loads one named image, from the resource library or from a file (read on
// first use), keeps it with copies in requested sizes, and says in a readable
// text why a load failed.
#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QHash>
#include <QSize>

class s3ImageLoader
{
public:
    // transparent: the top-left colour of an image without alpha is left out.
    explicit s3ImageLoader(bool transparent);
    virtual ~s3ImageLoader();
    s3ImageLoader(const s3ImageLoader&) = delete;
    s3ImageLoader& operator=(const s3ImageLoader&) = delete;

    // openInPwd: a file name is read relative to the working directory, else
    // relative to the client directory.
    bool loadImage(const s3String& name, bool openInPwd);
    bool loadImageFromResource(const s3String& internalResourceName, const s3String& imageName);
    bool loadImageFromFile(const s3String& imageFile, bool openInPwd);
    void setImage(const s3Pixmap& pixmap, const s3String& name);

    s3String name() const;
    s3String errorText() const { return m_errorText; }
    bool isImage(const s3String& name, bool transparent) const;

    s3Pixmap pixmap();
    // The image in that size: scaled, or centred under test flag 289 when it
    // is smaller both ways; every size is made once.
    s3Pixmap pixmap(const QSize& size);
    void clear();

private:
    bool doLoadFile();
    void prepare();

    s3String internalResourceName;
    s3String m_imageFile;
    s3String imageFileOpen;
    bool m_transparent;
    bool m_prepared = false;
    bool m_error = false;
    s3String m_errorText;
    s3Pixmap m_pixmap;
    QHash<QSize, s3Pixmap> m_scaled;
};

// One image without keeping a loader; empty when it does not load.
s3Pixmap s3LoadPixmap(const s3String& name, bool openInPwd);

inline uint qHash(const QSize& size, uint seed = 0)
{
    return ::qHash(qMakePair(size.width(), size.height()), seed);
}
