#include "frame/s3layoutsize.h"

#include "gdi/s3fontmetrics.h"
#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"

#include <QApplication>
#include <QWidget>


QSize s3LayoutPreferredSize(s3IWidget* widget, int width, int height)
{
    if (width != -1 && height != -1)
        return QSize(width, height);
    if (!widget)
        return QSize();
    if (const s3GridData* data = widget->layoutData())
        if (QSize(width, height) != data->layoutSize && data->cachedSize != QSize(-1, -1))
            return data->cachedSize;
    const QSize current = widget->size();
    if (current.isValid() && current != QSize(-1, -1) && !current.isEmpty())
        return current;
    const QWidget* q = widget->qWidget();
    const QFont font = q ? q->font() : QApplication::font();
    return s3FontMetrics(font).sizeOfChars(widget->sizeText().size()) + QSize(10, 10);
}
