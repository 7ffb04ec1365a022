/*
 * Keeps the stops of a colour gradient in two parallel lists, colours and positions from 0 to 100,
 * which addColor() extends together.
 */
#include <core/s3colorgradient.h>

int s3ColorGradient::addColor(const QColor& color, int position)
{
    if (!color.isValid())
        return 0;
    position = qBound(0, position, 100);
    // Positions never run backwards: after a stop at 60, a new one at 40 is moved to 60.
    if (!m_positions.isEmpty())
        position = qMax(position, m_positions.last());
    m_colors.append(color);
    m_positions.append(position);
    return m_colors.size();
}

QColor s3ColorGradient::colorAt(int index) const
{
    return index >= 0 && index < m_colors.size() ? m_colors.at(index) : QColor();
}

int s3ColorGradient::positionAt(int index) const
{
    if (index < 0 || m_positions.isEmpty())
        return 0;
    return index < m_positions.size() ? m_positions.at(index) : 100;
}

bool s3ColorGradient::isFull() const
{
    if (m_colors.isEmpty() || m_positions.first() != 0)
        return false;
    return m_colors.size() == 1 || m_positions.last() == 100;
}
