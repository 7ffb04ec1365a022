/*
 * Answers a name from the map and runs the loader only on a miss, storing whatever comes back
 * under the name with an empty state word.
 */
#include "widget/toolbar/s3imagelist.h"

#include <core/s3imageloader.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

s3ImageList::s3ImageList(const s3String& listName) : m_listName(listName) {}

s3Pixmap s3ImageList::load(const s3String& name, s3String& errorText)
{
    errorText.clear();
    const s3ImageKey key(name, s3String());
    if (key.isEmpty())
        return s3Pixmap();
    s3Pixmap result;
    const char* status = "found";
    const auto it = m_images.constFind(key);
    if (it != m_images.constEnd()) {
        result = it.value();
    } else {
        s3ImageLoader loader(true);
        if (loader.loadImage(name, true))
            result = loader.pixmap();
        else
            errorText = loader.errorText();
        // A failed load is stored too, as the default pixmap, so the next call for that name
        // counts as found and leaves errorText empty.
        m_images.insert(key, result);
        status = "added";
    }
    if (glob::testFlags()->contains(243))
        s3TestausProxy::instance()->write(s3String("%1_s3ImageList::load('%2', '%3') %4 %5")
                                              .arg(m_listName, key.name(), key.state(), s3String(status), errorText));
    return result;
}

s3ImageList* glob::imageList()
{
    static s3ImageList list(s3String("glob"));
    return &list;
}
