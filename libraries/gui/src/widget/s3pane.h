#pragma once

// The base of every pane widget (tables, trees, notebooks and pages, browsers,
// charts, group lines, calendars, message texts, progress bars, combo texts,
// scroll panes, native splitters and tool bars): a frame that may run as a
// native pane window, registered with its screen's event model, with a size
// hint of its own and a report of every size change.
#include "model/s3childinfo.h"
#include "widget/s3widget.h"

class s3Pane : public s3Widget<s3PaneKind>
{
    Q_OBJECT
public:
    explicit s3Pane(s3IWidget* parent);
    // Hides, deletes its child widgets and leaves its event model.
    ~s3Pane() override;

    s3Pane* toPane() override { return this; }

    // Hook for the kinds: the pane's size changed (queued in the native look).
    virtual void sizeChanged(int width, int height);
    // Registers the pane with the record's event model and names it.
    virtual void setChildInfo(const s3ChildInfo& info);
    virtual void setSizeHint(const QSize& size) { m_sizeHint = size; }
    QSize sizeHint() const override { return m_sizeHint; }
    const s3ChildInfo* childInfo() const { return &m_childInfo; }

signals:
    void signalSizeChanged(int width, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Takes the record (widget: this pane, no menu, no column) and names the
    // pane after it, without registering: kinds that register otherwise.
    void adoptChildInfo(const s3ChildInfo& info);
    s3ChildInfo& childInfoRef() { return m_childInfo; }

private:
    s3ChildInfo m_childInfo;
    QSize m_sizeHint{0, 0};
};

// False while test flag 391 is set: no pane gets scroll bars.
bool s3PaneUsesScrollBars();
// Whether a native control may be created when it is first shown instead of
// at once: only for hidden widgets of kinds that allow it, never under test
// flag 253.
bool s3DeferWidgetCreation(s3IWidget* widget);
