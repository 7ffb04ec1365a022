/*
 * Keeps one stored palette for each pair of background and foreground colour. Setting either
 * colour forms the resulting pair and looks it up: a hit copies the stored palette over this one,
 * a miss changes this one and stores a copy. Entries stay in the map until the process ends.
 */
#include "gdi/s3palette.h"

#include <core/s3assert.h>

#include <map>
#include <utility>

namespace {

// Colour order of the pair map: invalid colours first, then by the value.
bool colorLess(const QColor& a, const QColor& b)
{
    if (a.isValid() != b.isValid())
        return !a.isValid();
    return a.rgba() < b.rgba();
}

struct PairLess
{
    bool operator()(const std::pair<QColor, QColor>& a, const std::pair<QColor, QColor>& b) const
    {
        // Foreground first, then background.
        if (colorLess(a.second, b.second))
            return true;
        // Testing both directions sends only equal foregrounds on to the background, which keeps
        // the strict ordering std::map needs.
        if (colorLess(b.second, a.second))
            return false;
        return colorLess(a.first, b.first);
    }
};

std::map<std::pair<QColor, QColor>, QPalette, PairLess>& pairMap()
{
    static std::map<std::pair<QColor, QColor>, QPalette, PairLess> map;
    return map;
}

} // namespace

void s3Palette::setColor(QPalette::ColorRole role, const QColor& color)
{
    if (QPalette::color(role) == color)
        return;
    std::pair<QColor, QColor> key;
    // The half that does not change comes from this palette: with black text, a white Window looks
    // up {white, black}.
    if (role == QPalette::WindowText)
        key = {QPalette::color(QPalette::Window), color};
    else if (role == QPalette::Window)
        key = {color, QPalette::color(QPalette::WindowText)};
    else
        ASSERT_FAIL(1111);
    auto& map = pairMap();
    auto it = map.find(key);
    if (it != map.end()) {
        QPalette::operator=(it->second);
        return;
    }
    QPalette::setColor(role, color);
    map.emplace(key, *this);
}
