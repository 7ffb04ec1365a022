#pragma once

#include <core/s3string.h>

#include <QColor>
#include <QVector>

// A colour gradient of the theme: colours at rising positions 0 to 100.
class s3ColorGradient
{
public:
    s3ColorGradient() = default;
    explicit s3ColorGradient(const QColor& color) { addColor(color, 0); }

    // An invalid colour is not added (0); positions are kept within 0 to 100
    // and never below the last one. Returns the new number of colours.
    int addColor(const QColor& color, int position);
    void setHorizontal() { m_horizontal = true; }

    const QVector<QColor>& colors() const { return m_colors; }
    const QVector<int>& positions() const { return m_positions; }
    bool isHorizontal() const { return m_horizontal; }
    bool operator==(const s3ColorGradient& o) const
    {
        return m_colors == o.m_colors && m_positions == o.m_positions && m_horizontal == o.m_horizontal;
    }

private:
    QVector<QColor> m_colors;
    QVector<int> m_positions;
    bool m_horizontal = false;
};

// The colour of a colour name of the look and feel; invalid for no name. The
// look-and-feel layer installs its table; until then Qt's colour names.
QColor s3ColorFromName(const s3String& name);
using s3ColorFromNameHook = QColor (*)(const s3String& name);
void s3SetColorFromNameHook(s3ColorFromNameHook hook);
