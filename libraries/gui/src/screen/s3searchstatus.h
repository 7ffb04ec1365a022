#pragma once

// The state of an incremental search while the user types its pattern: known
// to match, known not to match, or to be tested again, and the colour the
// pattern field gets. A longer pattern that extends one without a match has
// none either, and a shorter one inside the last match matches, so typing
// rarely searches again. An owner answers patternMatches over what it searches.

#include <core/s3string.h>

#include <QColor>

class s3SearchStatus
{
public:
    enum State { Untested = 0,
                 NoMatch = 1,
                 Match = 2 };

    s3SearchStatus();
    virtual ~s3SearchStatus();

    // Takes a new pattern; false when nothing changed. Another case flag
    // starts over; with whole word nothing is inferred, since a word inside a
    // longer word is no whole word.
    bool setPattern(const s3String& pattern, bool matchCase, bool wholeWord = false);
    // True and the found colour (none) when the pattern matches; false and the
    // not-found colour otherwise. Tests the pattern when its state is unknown.
    bool matchColor(QColor& color);
    void reset();

    State state() const { return m_state; }
    const s3String& pattern() const { return m_pattern; }

protected:
    // Whether the current pattern occurs anywhere in what the owner searches.
    virtual bool patternMatches();

private:
    s3String m_lastMatch;
    s3String m_pattern;
    bool m_matchCase = false;
    bool m_wholeWord = false;
    State m_state = Untested;
    QColor m_notFoundColor;
    QColor m_foundColor;
};
