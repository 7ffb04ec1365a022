/*
 * Builds the native image list for a tree's icons, hands it to the tree control and fills it one
 * image at a time. The icon size is fixed when the list is created, and a pixmap of another size
 * is refused with a message, not scaled. A new image goes to the end of the list, so callers have
 * to add images in the order of their loader indices.
 */
#include "widget/tree/s3treeimagelistwin.h"

#include "widget/tree/s3treebasewin.h"
#include "widget/tree/s3treewin.h"

#include <core/s3assert.h>
#include <core/s3imageloader.h>
#include <core/s3messagedictionary.h>
#include <core/s3pixmap.h>

#include <platform/errhandlingapi.h>

s3TreeImageListWin::s3TreeImageListWin(s3TreeWin* owner, const QSize& iconSize) : m_owner(owner)
{
    m_flags = int(s3ImageListFlags());
    m_hImageList = ImageList_Create(iconSize.width(), iconSize.height(), UINT(m_flags), kCapacity, kCapacity);
    ASSERT(1111, m_hImageList != nullptr);
    if (const WId hwnd = s3TreeWin::treeViewHwnd(owner))
        SendMessageW(reinterpret_cast<HWND>(hwnd), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_hImageList));
}

s3TreeImageListWin::~s3TreeImageListWin()
{
    // The control does not free a list set with TVM_SETIMAGELIST, so it is destroyed here.
    if (m_hImageList)
        ImageList_Destroy(m_hImageList);
}

bool s3TreeImageListWin::addImage(s3ImageLoader* loader, int imageLoaderIndex, s3String& errorText)
{
    errorText.clear();
    if (!m_owner || !loader || imageLoaderIndex >= kCapacity)
        return false;
    const s3Pixmap pixmap = loader->pixmap(m_owner->iconSize());
    if (pixmap.isNull()) {
        errorText = loader->errorText();
        return false;
    }
    int cx = 0;
    int cy = 0;
    if (!ImageList_GetIconSize(m_hImageList, &cx, &cy)) {
        errorText = s3GetMessageText(9727) + QLatin1Char('\n') + QString::number(GetLastError());
        return false;
    }
    if (pixmap.width() != cx || pixmap.height() != cy) {
        s3String sizes = s3GetMessageText(5717);
        // For a 32x32 pixmap and a 16x16 list, %1 becomes "32x32" and %2 "16x16"; the first
        // insertion holds no percent sign that the second replace could hit.
        sizes.replace(QLatin1String("%1"), QStringLiteral("%1x%2").arg(pixmap.width()).arg(pixmap.height()));
        sizes.replace(QLatin1String("%2"), QStringLiteral("%1x%2").arg(cx).arg(cy));
        errorText = s3String("%1: %2 (%3)").arg(loader->name(), s3GetMessageText(5716), sizes);
        return false;
    }
    const QColor background = s3TreeWin::treeViewHwnd(m_owner) && m_owner->treeBaseWin()
                                  ? static_cast<s3IWidget*>(m_owner->treeBaseWin())->backgroundColor()
                                  : QColor();
    const int realImageIndex = pixmap.addToImageList(m_hImageList, m_flags, background);
    // A list that refuses the image must not make loader and list indices drift.
    if (realImageIndex < 0)
        return false;
    // After images 0 and 1 the next one must come with index 2; leaving an index out would put
    // image 3 at position 2.
    ASSERT(1111, realImageIndex == imageLoaderIndex,
           s3FormatKeyValue("realImageIndex", realImageIndex) + s3FormatKeyValue("imageLoaderIndex", imageLoaderIndex));
    return true;
}
