#pragma once

// What a document window asks of its status line, in either look. The status
// lines implement it and hand themselves to their window when they are made
// (s3DocWindow::setStatusLine); the window forwards its status operations.
#include <core/s3string.h>

#include <QColor>

class QObject;
class s3Pixmap;

class s3StatusLineInterface
{
public:
    virtual ~s3StatusLineInterface() = default;

    virtual void setStatusText(int item, const s3String& text) = 0;
    virtual void setStatusPixmap(int item, const s3Pixmap& pixmap) = 0;
    // An invalid colour keeps the status line's own.
    virtual void setStatusLineColors(const QColor& text, const QColor& background) = 0;
    virtual void setStatusItemColors(int item, const QColor& text, const QColor& background) = 0;
    // The status line's object: the window forgets the line when it is
    // destroyed, and installs a QStatusBar as its main window's status bar.
    virtual QObject* statusLineObject() = 0;
};
