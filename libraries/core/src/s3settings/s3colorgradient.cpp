#include <core/s3colorgradient.h>

#include <atomic>

namespace {
std::atomic<s3ColorFromNameHook> colorHook{nullptr};
}

int s3ColorGradient::addColor(const QColor& color, int position)
{
    if (!color.isValid())
        return 0;
    position = qBound(0, position, 100);
    if (!m_positions.isEmpty())
        position = qMax(position, m_positions.last());
    m_colors.append(color);
    m_positions.append(position);
    return m_colors.size();
}

QColor s3ColorFromName(const s3String& name)
{
    if (const s3ColorFromNameHook hook = colorHook.load())
        return hook(name);
    // Plain words only: "#..." and numbers are values, not names.
    for (QChar c : name) {
        if (!c.isLetter())
            return QColor();
    }
    return name.isEmpty() ? QColor() : QColor(name);
}

void s3SetColorFromNameHook(s3ColorFromNameHook hook)
{
    colorHook.store(hook);
}
