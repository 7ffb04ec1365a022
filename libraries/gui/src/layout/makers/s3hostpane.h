#pragma once

// Interim: a pane that shows one Qt widget of its own in either look, for the
// kinds whose families have not yet brought their widgets (notebook tab bars,
// menu bars, calendars, progress bars, images, placeholders). In the native look
// the Qt widget lives inside the pane's native window; it fills the pane.
#include "layout/s3buildcontext.h"
#include "widget/s3pane.h"

#include <QPointer>

class s3HostPane : public s3Pane
{
    Q_OBJECT
public:
    // Made in the parent's look; a native pane has its window at once.
    explicit s3HostPane(s3IWidget* parent);
    ~s3HostPane() override;

    // Takes the widget (it fills the pane from now on) and returns it.
    template <class Q>
    Q* host(Q* widget)
    {
        setHosted(widget);
        return widget;
    }
    QWidget* hosted() const { return m_hosted.data(); }
    // Lets go of the hosted widget without deleting it (the caller places it anew).
    QWidget* takeHosted();
    // The preferred size: the hosted widget's size hint, or a fixed one.
    QSize layoutSizeHint(int width, int height, bool flag) override;
    void setPreferredSize(const QSize& size) { m_preferred = size; }

    // The Qt parent that a widget shown inside this pane needs in its look.
    QWidget* hostWidget();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHosted(QWidget* widget);

    QPointer<QWidget> m_hosted;
    QSize m_preferred;
};

// A clearly marked stand-in pane for a kind whose widget is not built yet
// (tables, browsers, charts): a dashed box naming the kind and the element.
s3HostPane* s3MakePlaceholderPane(s3IWidget* parent, const QString& kindName, const QString& name);
// The factory hook's placeholder maker (both looks) until the widgets of
// tables, browsers and charts exist: the marked pane, 160 by 60 pixels where
// DIM gives no size.
s3IWidget* s3MakePlaceholder(const s3LayoutElement& element, s3BuildContext& ctx);
