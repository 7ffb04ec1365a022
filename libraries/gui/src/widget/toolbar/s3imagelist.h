#pragma once

// Images loaded by name once per run: the logo and the tool-bar icons ask the
// process-wide cache, so a name is read from the resources or the disk once,
// and a name that failed is not tried again.
#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QMap>

// An image name with a state word that tells variants of one image apart.
class s3ImageKey
{
public:
    s3ImageKey() = default;
    s3ImageKey(const s3String& name, const s3String& state) : m_name(name), m_state(state) {}

    s3String name() const { return m_name; }
    s3String state() const { return m_state; }
    bool isEmpty() const { return m_name.isEmpty() && m_state.isEmpty(); }
    // The state decides first, then the name (plain, case-sensitive order).
    bool operator<(const s3ImageKey& other) const
    {
        const int byState = QString::compare(m_state, other.m_state, Qt::CaseSensitive);
        return byState != 0 ? byState < 0 : QString::compare(m_name, other.m_name, Qt::CaseSensitive) < 0;
    }
    bool operator==(const s3ImageKey& other) const { return m_name == other.m_name && m_state == other.m_state; }

private:
    s3String m_name;
    s3String m_state;
};

class s3ImageList
{
public:
    explicit s3ImageList(const s3String& listName);

    // The image of the name, loaded once (resources first, else a file in the
    // working directory); errorText gets the loader's text when a load fails now.
    s3Pixmap load(const s3String& name, s3String& errorText);
    int size() const { return m_images.size(); }

private:
    s3String m_listName;
    QMap<s3ImageKey, s3Pixmap> m_images;
};

namespace glob {
// The cache named "glob"; it only grows.
s3ImageList* imageList();
} // namespace glob
