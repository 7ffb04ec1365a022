/*
 * Creates a Qt progress bar only under a parent that is not native, and keeps it as large as the
 * pane.
 */
#include "widget/label/s3progressbar.h"

#include <QProgressBar>

s3ProgressBar::s3ProgressBar(s3IWidget* parent) : s3Pane(parent)
{
    if (parent && !parent->isNativeWindows())
        m_progressBar = new QProgressBar(this);
    else
        create();
}

void s3ProgressBar::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    if (m_progressBar)
        m_progressBar->resize(width, height);
}
