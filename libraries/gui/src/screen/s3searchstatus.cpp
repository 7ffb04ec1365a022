/*
 * Keeps the verdict on the current pattern between keystrokes. setPattern carries it over to the
 * new pattern or drops it to Untested, and matchColor resolves Untested through the virtual
 * patternMatches. Only a pattern confirmed there becomes m_lastMatch, so after shortening "abc" to
 * "ab" the longer text is still known and typing "abc" again needs no search.
 */
#include "screen/s3searchstatus.h"

#include <core/s3themeconfig.h>

s3SearchStatus::s3SearchStatus() : m_notFoundColor(s3ThemeColor(colorSearchPatternNotFound)) {}

s3SearchStatus::~s3SearchStatus() = default;

void s3SearchStatus::reset()
{
    m_lastMatch.clear();
    m_pattern.clear();
    m_matchCase = false;
    m_wholeWord = false;
    m_state = Untested;
}

bool s3SearchStatus::setPattern(const s3String& pattern, bool matchCase, bool wholeWord)
{
    if (matchCase != m_matchCase || wholeWord != m_wholeWord) {
        reset();
        m_matchCase = matchCase;
        m_wholeWord = wholeWord;
    }
    if (pattern == m_pattern)
        return false;
    const Qt::CaseSensitivity cs = m_matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (m_state != Untested && !m_wholeWord) {
        // After "abc" matched and "abx" did not, "ab" gives Match, "abxy" stays NoMatch and "ax"
        // must be tested.
        if (m_lastMatch.contains(pattern, cs))
            m_state = Match;
        else if (m_state == NoMatch && pattern.contains(m_pattern, cs))
            m_state = NoMatch;
        else
            m_state = Untested;
    } else {
        m_state = Untested;
    }
    m_pattern = pattern;
    return true;
}

bool s3SearchStatus::matchColor(QColor& color)
{
    if (m_state == Untested) {
        if (patternMatches()) {
            m_lastMatch = m_pattern;
            m_state = Match;
        } else {
            m_state = NoMatch;
        }
    }
    if (m_state == Match) {
        color = m_foundColor;
        return true;
    }
    color = m_notFoundColor;
    return false;
}

bool s3SearchStatus::patternMatches() { return true; }
