#pragma once

// An animated image (QMovie) that plays in a label, from a file or resource
// path. Under a native parent its pane window shows the movie's frames.
#include "model/s3childinfo.h"
#include "widget/s3controlsupport.h"
#include "widget/s3widget.h"

#include <QMovie>

class s3AnimatedImagePane : public s3Widget<s3TextPaneKind>
{
    Q_OBJECT
public:
    s3AnimatedImagePane(s3IWidget* parent, const QRect& geometry);
    ~s3AnimatedImagePane() override;

    void setChildInfo(const s3ChildInfo& info);
    // A file or resource path (never resolved as an image name); a movie that
    // cannot be read leaves its error text in the label.
    bool loadImage(const s3String& imageName);
    QSize movieSize() const;
    QMovie* movie() { return &m_movie; }

    LRESULT paint(HDC hdc) override;

private:
    s3ChildInfo m_childInfo;
    QMovie m_movie;
};
