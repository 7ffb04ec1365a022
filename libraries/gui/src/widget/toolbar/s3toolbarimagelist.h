#pragma once

// The native tool bars' images: one set per image size ("large" 24x24,
// "small" 16x16) of three native image lists in step (normal, disabled, hot),
// each image composed once per run and key, and the icon of every index for
// drawing by hand.
#include "widget/toolbar/s3imagelist.h"

#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <platform/commctrl.h>

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QSize>

class s3ToolBarIcon;

class s3ToolBarImageList
{
public:
    s3ToolBarImageList(const s3String& name, const QSize& size);
    ~s3ToolBarImageList();
    s3ToolBarImageList(const s3ToolBarImageList&) = delete;
    s3ToolBarImageList& operator=(const s3ToolBarImageList&) = delete;

    // Makes the lists when missing and hands them to the tool-bar control.
    void attachToControl(HWND control, bool hot);
    // The index of the icon's key; -1 when unknown or the key is empty.
    int find(const s3ToolBarIcon& icon) const;
    // Adds the icon's three images in step; the index or -1.
    int add(const s3ToolBarIcon& icon);
    // The image of an index in drawing state 0 normal, 1 disabled, 2 active.
    s3Pixmap pixmap(int index, int state) const;
    void destroyLists();
    QSize size() const { return m_size; }

    static s3ToolBarImageList& large();
    static s3ToolBarImageList& small();

private:
    QMap<s3ImageKey, int> m_keys;
    s3String m_name;
    QSize m_size;
    unsigned int m_flags = 0;
    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_disabled = nullptr;
    HIMAGELIST m_hot = nullptr;
    QHash<int, QIcon> m_icons;
};
