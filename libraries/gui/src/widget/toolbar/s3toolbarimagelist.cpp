/*
 * Keeps three native image lists per icon size in which one index means the same button in its
 * normal, disabled and hot look. attachToControl has to run first, since it creates the lists and
 * add refuses to work without them. A caller then asks find for the icon's key and calls add only
 * on -1, because add itself does not look for duplicates. The source icons are kept by index, so
 * pixmap can draw without reading the native lists. The two shared sets live until the program
 * ends.
 */
#include "widget/toolbar/s3toolbarimagelist.h"

#include "widget/toolbar/s3toolbaricon.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

s3Pixmap imageOf(const QIcon& icon, const QSize& size, QIcon::Mode mode)
{
    return s3Pixmap(icon.pixmap(size, mode, QIcon::Off));
}

} // namespace

s3ToolBarImageList::s3ToolBarImageList(const s3String& name, const QSize& size) : m_name(name), m_size(size)
{
}

s3ToolBarImageList::~s3ToolBarImageList()
{
    destroyLists();
}

s3ToolBarImageList& s3ToolBarImageList::large()
{
    static s3ToolBarImageList set(s3String("large"), QSize(24, 24));
    return set;
}

s3ToolBarImageList& s3ToolBarImageList::small()
{
    static s3ToolBarImageList set(s3String("small"), QSize(16, 16));
    return set;
}

void s3ToolBarImageList::destroyLists()
{
    // Each handle is reset after use, so a second call does no harm and attachToControl can create
    // the lists anew. Keys and icons go too, as their indexes mean nothing without the lists.
    for (HIMAGELIST* list : {&m_normal, &m_disabled, &m_hot}) {
        if (*list)
            ImageList_Destroy(*list);
        *list = nullptr;
    }
    m_icons.clear();
    m_keys.clear();
}

void s3ToolBarImageList::attachToControl(HWND control, bool hot)
{
    if (!m_normal) {
        // The flags are kept because add must convert its images for the same list format.
        m_flags = s3ImageListFlags();
        m_normal = ImageList_Create(m_size.width(), m_size.height(), m_flags, 0, 100);
        m_disabled = ImageList_Create(m_size.width(), m_size.height(), m_flags, 0, 100);
        m_hot = ImageList_Create(m_size.width(), m_size.height(), m_flags, 0, 100);
        // Either all three lists exist or none, which is why the other methods need to test
        // m_normal only.
        if (!m_normal || !m_disabled || !m_hot)
            destroyLists();
        if (glob::testFlag(244))
            glob::traceLine(s3String("s3ToolBarImageList::attachToToolBar") + s3String("(this=%1, %2) %3")
                                                                                  .arg(s3String::hex(this), m_name,
                                                                                       s3String(m_normal ? "success" : "error")));
    }
    // Without a control the call still creates the lists, so images can be added before there is a
    // bar to show them.
    if (!control || !m_normal)
        return;
    SendMessageW(control, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_normal));
    SendMessageW(control, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabled));
    if (hot)
        SendMessageW(control, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hot));
}

int s3ToolBarImageList::find(const s3ToolBarIcon& icon) const
{
    const s3ImageKey key = icon.imageKey();
    // An icon without a key cannot be recognised again, so it counts as unknown.
    if (key.name().isEmpty() && key.state().isEmpty())
        return -1;
    const int index = m_keys.value(key, -1);
    if (index != -1 && glob::testFlag(244))
        glob::traceLine(s3String("s3ToolBarImageList::find") + s3String("(this=%1, %2), ('%3', '%4') = %5")
                                                                   .arg(s3String::hex(this), m_name, key.name(), key.state())
                                                                   .arg(index));
    return index;
}

int s3ToolBarImageList::add(const s3ToolBarIcon& icon)
{
    if (!m_normal)
        return -1;
    const QIcon qicon = icon.icon();
    const s3Pixmap normal = imageOf(qicon, m_size, QIcon::Normal);
    s3Pixmap disabled = imageOf(qicon, m_size, QIcon::Disabled);
    s3Pixmap active = imageOf(qicon, m_size, QIcon::Active);
    // An invalid colour means that no colour is treated as transparent; test flag 247 makes it
    // white.
    const QColor transparent = glob::testFlag(247) ? QColor(255, 255, 255) : QColor();
    int index = normal.addToImageList(m_normal, int(m_flags), transparent);
    if (index != -1) {
        // A null picture would leave its list one image short and shift the indexes after it, so
        // the normal one takes its place.
        if (disabled.isNull())
            disabled = normal;
        if (active.isNull())
            active = normal;
        const int d = disabled.addToImageList(m_disabled, int(m_flags), transparent);
        const int a = active.addToImageList(m_hot, int(m_flags), transparent);
        // The three lists stay in step: an image that one of them refused
        // leaves no trace in the others.
        if (d != index || a != index) {
            // If the index is 7 and only the disabled list refused, image 7 leaves the normal and
            // hot lists. It was the last one there, so no index handed out earlier moves.
            ImageList_Remove(m_normal, index);
            if (d == index)
                ImageList_Remove(m_disabled, index);
            if (a == index)
                ImageList_Remove(m_hot, index);
            index = -1;
        }
    }
    const s3ImageKey key = icon.imageKey();
    if (index != -1) {
        // An image with an empty key is still stored for drawing by index, but find will not
        // return it.
        if (!key.name().isEmpty() || !key.state().isEmpty())
            m_keys.insert(key, index);
        m_icons.insert(index, qicon);
    }
    if (glob::testFlag(244))
        glob::traceLine(s3String("s3ToolBarImageList::add") + s3String("(this=%1, %2) ('%3', '%4') = %5")
                                                                  .arg(s3String::hex(this), m_name, key.name(), key.state(),
                                                                       index == -1 ? s3String("error") : s3String::number(index)));
    return index;
}

s3Pixmap s3ToolBarImageList::pixmap(int index, int state) const
{
    const auto it = m_icons.constFind(index);
    if (it == m_icons.constEnd())
        return s3Pixmap();
    // A state other than 1 or 2 is drawn as normal.
    const QIcon::Mode mode = state == 1 ? QIcon::Disabled : state == 2 ? QIcon::Active
                                                                       : QIcon::Normal;
    return imageOf(*it, m_size, mode);
}
