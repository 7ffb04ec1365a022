/*
 * Shows one Qt widget inside a pane, whether the pane is a Qt widget or a native window, and
 * builds placeholder panes on top of that. setHosted() parents the widget to what hostWidget()
 * returns for the current look and fills the pane with it; resizeEvent() keeps it filled. The pane
 * owns the hosted widget until takeHosted() gives it up.
 */
#include "layout/makers/s3hostpane.h"

#include "layout/s3griddata.h"

#include <platform/qtwindow.h>

#include <QLabel>
#include <QResizeEvent>

s3HostPane::s3HostPane(s3IWidget* parent) : s3Pane(parent)
{
    if (isNativeWindows())
        create();
}

s3HostPane::~s3HostPane()
{
    // A widget hosted in the native window goes with the pane, not with the window's Qt widget.
    delete m_hosted.data();
}

QWidget* s3HostPane::hostWidget()
{
    if (!isNativeWindows())
        return this;
    // The Qt widget that stands for the native window is the parent here; where none is found, the
    // pane itself serves.
    QWidget* shown = QWidgetFromWindow(reinterpret_cast<HWND>(winId()));
    return shown ? shown : static_cast<QWidget*>(this);
}

void s3HostPane::setHosted(QWidget* widget)
{
    delete m_hosted.data();
    m_hosted = widget;
    if (!widget)
        return;
    widget->setParent(hostWidget());
    widget->setGeometry(0, 0, qMax(0, width()), qMax(0, height()));
    widget->show();
}

QWidget* s3HostPane::takeHosted()
{
    // Only the pane's pointer is cleared: the widget keeps its Qt parent until the caller gives it
    // a new one.
    QWidget* widget = m_hosted.data();
    m_hosted = nullptr;
    return widget;
}

QSize s3HostPane::layoutSizeHint(int width, int height, bool)
{
    // A width or height of -1 means free: a preferred 160 by 60 asked with width 200 and height -1
    // gives 200 by 60. The last step lifts negative sizes, such as an invalid size hint, to 0.
    QSize size = m_preferred.isValid() ? m_preferred : (m_hosted ? m_hosted->sizeHint() : QSize(0, 0));
    if (width != -1)
        size.setWidth(width);
    if (height != -1)
        size.setHeight(height);
    return size.expandedTo(QSize(0, 0));
}

void s3HostPane::resizeEvent(QResizeEvent* event)
{
    s3Pane::resizeEvent(event);
    if (m_hosted)
        m_hosted->setGeometry(0, 0, width(), height());
}

s3HostPane* s3MakePlaceholderPane(s3IWidget* parent, const QString& kindName, const QString& name)
{
    auto* pane = new s3HostPane(parent);
    auto* label = new QLabel(QStringLiteral("%1 \"%2\"\n(not available in this version)").arg(kindName, name));
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("placeholder"));
    label->setStyleSheet(QStringLiteral("QLabel { border: 1px dashed gray; color: gray; }"));
    pane->host(label);
    pane->setPreferredSize(QSize(160, 60));
    return pane;
}

s3IWidget* s3MakePlaceholder(const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3HostPane* pane = s3MakePlaceholderPane(ctx.parent(), QLatin1String(s3LayoutKindName(e.kind)), e.name());
    pane->setName(e.name());
    auto data = ctx.layoutRecord(e);
    if (data->widthHint < 0)
        data->widthHint = 160;
    if (data->heightHint < 0)
        data->heightHint = 60;
    pane->resize(data->widthHint, data->heightHint);
    pane->setLayoutData(std::move(data));
    return pane;
}
