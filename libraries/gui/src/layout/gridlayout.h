#pragma once

// The grid layout of a container widget: it lays the container's children out
// by their layout records in the container's rectangle shifted by its scroll
// offset. The container owns it and deletes it as a plain object.
#include <QMargins>

class s3IWidget;

class GridLayout
{
public:
    explicit GridLayout(int columns = 1, const QMargins& margins = QMargins(), int rowSpacing = 0)
        : m_columns(columns), m_margins(margins), m_rowSpacing(rowSpacing)
    {
    }

    // Places the children; flushCache drops the sizes the records cache.
    void layout(s3IWidget* container, bool flushCache);
    int columns() const { return m_columns; }
    const QMargins& margins() const { return m_margins; }
    int rowSpacing() const { return m_rowSpacing; }
    // How often the container has been laid out.
    int passes() const { return m_passes; }

private:
    int m_columns;
    QMargins m_margins;
    int m_rowSpacing;
    int m_passes = 0;
};
