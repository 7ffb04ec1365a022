#pragma once

// A widget pointer that reads null once the widget's object is destroyed: the
// document window remembers focus widgets, default buttons and held clicks
// across server calls, during which the server may delete widgets.
#include "widget/s3iwidget.h"

#include <QObject>
#include <QPointer>

class s3WidgetRef
{
public:
    s3WidgetRef() = default;
    s3WidgetRef(s3IWidget* widget) { *this = widget; }
    s3WidgetRef& operator=(s3IWidget* widget)
    {
        m_widget = widget;
        m_object = widget ? widget->qObject() : nullptr;
        return *this;
    }
    s3IWidget* get() const { return m_object.isNull() ? nullptr : m_widget; }
    operator s3IWidget*() const { return get(); }
    s3IWidget* operator->() const { return get(); }

private:
    s3IWidget* m_widget = nullptr;
    QPointer<QObject> m_object;
};
