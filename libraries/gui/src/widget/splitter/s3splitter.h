#pragma once

// The splitter of the Qt look and the divider position both splitter kinds
// keep per user and screen: group "pos", key "SPLIT_V."/"SPLIT_H." + name,
// value "position/extent" (a single number is thousandths of the extent).
#include "model/s3childinfo.h"
#include "widget/s3widget.h"

#include <QSplitterHandle>

class s3Splitter : public s3Widget<s3SplitterKind>
{
public:
    s3Splitter(s3IWidget* parent, const QRect& geometry, bool horizontal, bool topLine);
    // Writes the position when it was read at a paint.
    ~s3Splitter() override;

    s3Splitter* toSplitter() override { return this; }
    QSize sizeHint() const override;
    // For the layout: the panes' own sizes along the bar, the largest across.
    QSize layoutSizeHint(int width, int height, bool flag) override;

    void setChildInfo(const s3ChildInfo& info);
    // Extra space goes to the second of exactly two panes.
    void setupStretch();
    bool hasTopLine() const { return m_topLine; }
    int position() const;
    void setPosition(int pos);
    void restoreDefaultPosition();
    // Applies the stored position once, at the first paint.
    bool initPosition();
    // The range of a handle's position.
    void range(int index, int* min, int* max) const { getRange(index, min, max); }

    static int barWidth() { return 6; }
    static s3String positionKey(const s3ChildInfo& info, Qt::Orientation orientation);
    static void writePosition(const s3ChildInfo& info, Qt::Orientation orientation, int pos);
    // -1 when nothing usable is stored.
    static int readPosition(const s3ChildInfo& info, Qt::Orientation orientation);

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_positionRead = false;
    bool m_topLine;
    int m_defaultPosition = -1;
    s3ChildInfo m_childInfo;
};

// A stored position read for a splitter of the extent: "position/extent"
// gives the position (the stored extent is not used), a single number is
// thousandths of the extent, a first part that is no number reads as 0;
// -1 when nothing is stored.
int s3SplitterPositionFromText(const s3String& text, int extent);

class s3SplitterHandle : public QSplitterHandle
{
public:
    s3SplitterHandle(Qt::Orientation orientation, s3Splitter* splitter);

    int handleIndex() const;
    int splitterPosition() const { return m_splitter->position(); }
    int rangeMinimum() const;
    int rangeMaximum() const;
    void moveTo(int pos) { m_splitter->setPosition(pos); }
    void collapseToMinimum();
    void collapseToMaximum();
    void restorePosition();

protected:
    // Collapse and restore; the base class's handling does not run.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    s3Splitter* m_splitter;
    int m_lastPosition = -1;
};
