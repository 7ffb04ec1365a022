#include "frame/s3layoutsize.h"

#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace {

// The first three characters count with "M", each further one with the
// average width of letters and digits, one line high.
QSize sizeOfChars(const QFont& font, int count)
{
    const QFontMetrics metrics(font);
    const int m = metrics.horizontalAdvance(QLatin1Char('M'));
    const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    const double average = double(metrics.horizontalAdvance(sample)) / sample.size();
    const int first = qMin(count, 3);
    return QSize(first * m + int(qMax(0, count - 3) * average + 0.5), metrics.lineSpacing());
}

} // namespace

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
    return sizeOfChars(font, widget->sizeText().size()) + QSize(10, 10);
}
