/*
 * Plays a QMovie inside a label pane. loadImage points the one movie member at a new path, then
 * either starts it in the label or shows the movie's error text. Under a Qt parent the label draws
 * the frames itself; under a native one each frame change requests an update, and paint() draws
 * the current frame with GDI.
 */
#include "widget/image/s3animatedimagepane.h"

#include <core/s3pixmap.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

s3AnimatedImagePane::s3AnimatedImagePane(s3IWidget* parent, const QRect& geometry)
    : s3Widget<s3TextPaneKind>(parent)
{
    // Caching keeps the decoded frames, so a looping movie is not decoded again each round, at the
    // price of memory.
    m_movie.setCacheMode(QMovie::CacheAll);
    setGeometry(geometry);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Under a native parent the pane window shows each new frame itself.
    create();
    connect(&m_movie, &QMovie::frameChanged, this, [this] {
        if (isNativeWindows())
            update();
    });
}

s3AnimatedImagePane::~s3AnimatedImagePane()
{
    deleteChildren();
    s3ReleaseChildInfo(this, m_childInfo);
}

void s3AnimatedImagePane::setChildInfo(const s3ChildInfo& info)
{
    s3TakeChildInfo(this, m_childInfo, info, true);
}

bool s3AnimatedImagePane::loadImage(const s3String& imageName)
{
    // The old movie stops before its file name changes, so a failed load leaves nothing playing.
    m_movie.stop();
    m_movie.setFileName(imageName);
    const bool valid = m_movie.isValid();
    if (valid) {
        setMovie(&m_movie);
        m_movie.start();
    } else {
        setText(m_movie.lastErrorString());
    }
    if (glob::testFlags()->contains(172))
        s3TestausProxy::instance()->write(s3String("s3AnimatedImagePane::loadImage") + s3String("(this=%1, imageName='%2') result=%3")
                                                                                           .arg(s3String::hex(this), imageName, s3String(valid ? "true" : "false")));
    return valid;
}

QSize s3AnimatedImagePane::movieSize() const
{
    return m_movie.currentPixmap().size();
}

LRESULT s3AnimatedImagePane::paint(HDC hdc)
{
    const s3Pixmap frame(m_movie.currentPixmap());
    // The result is 0 whenever nothing was drawn, as before the first load, when the current
    // pixmap is null.
    if (!hdc || frame.isNull())
        return 0;
    const QRect target = s3FitRect(frame.rect(), rect(), hasScaledContents(), alignment() == Qt::AlignCenter);
    return frame.draw(hdc, target, SRCCOPY, HALFTONE) ? 1 : 0;
}
