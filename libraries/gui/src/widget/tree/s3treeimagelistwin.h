#pragma once

// The image list of a native tree's icons, attached to its control as the
// normal image list. Images are added in the order of their loader indices,
// so that the image of loader index n sits at list index n.
#include <core/s3string.h>

#include <platform/commctrl.h>

#include <QSize>

class s3ImageLoader;
class s3TreeWin;

class s3TreeImageListWin
{
public:
    s3TreeImageListWin(s3TreeWin* owner, const QSize& iconSize);
    virtual ~s3TreeImageListWin();
    s3TreeImageListWin(const s3TreeImageListWin&) = delete;
    s3TreeImageListWin& operator=(const s3TreeImageListWin&) = delete;

    HIMAGELIST handle() const { return m_hImageList; }
    // False with the reason in errorText (empty when there is none to tell):
    // no owner or loader, a full list, an image that does not load or is of
    // another size, or a list that refused it.
    bool addImage(s3ImageLoader* loader, int imageLoaderIndex, s3String& errorText);

    // The list holds at most this many images.
    static constexpr int kCapacity = 203;

private:
    s3TreeWin* m_owner;
    HIMAGELIST m_hImageList = nullptr;
    int m_flags = 0;
};
