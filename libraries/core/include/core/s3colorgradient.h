#pragma once

#include <core/s3string.h>

#include <QColor>
#include <QVector>

// A colour gradient of the theme: colours at rising positions 0 to 100, drawn
// from top to bottom unless it is horizontal.
class s3ColorGradient
{
public:
    s3ColorGradient() = default;
    explicit s3ColorGradient(const QColor& color) { addColor(color, 0); }

    // An invalid colour is not added (0); positions are kept within 0 to 100
    // and never below the last one. Returns the new number of colours.
    int addColor(const QColor& color, int position);
    // There is no way back to vertical: a theme value can only ask for horizontal.
    void setHorizontal() { m_horizontal = true; }

    int count() const { return m_colors.size(); }
    bool isEmpty() const { return m_colors.isEmpty(); }
    // Invalid outside the colours.
    QColor colorAt(int index) const;
    // 0 before the first colour or for an empty gradient, 100 past the last one.
    int positionAt(int index) const;
    // Covers the whole band: starts at 0 and, with more than one colour, ends at 100.
    bool isFull() const;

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

// The colour of a name of the colour-name table (s3color.h); invalid for any other text.
QColor s3ColorFromName(const s3String& name);
