#pragma once

#include <core/s3string.h>

#include <QHash>
#include <QIcon>
#include <QStyle>

// The four message-box icons by their Windows names ("IDI_ERROR", ...).
class s3StandardIcons
{
public:
    // The application style's icon for the name; unknown names give the
    // information icon, no application style a null icon. First use in the
    // main thread.
    static QIcon icon(const s3String& name);
    static QStyle::StandardPixmap pixmap(const s3String& name);

private:
    s3StandardIcons();
    static const s3StandardIcons& instance();
    QHash<QString, QStyle::StandardPixmap> m_pixmaps;
};
