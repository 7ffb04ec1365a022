// The find state of a pattern as the clerk types it: what it infers from the
// last answers must agree with a search done afresh, and it searches again
// only where it cannot infer. With whole word nothing is inferred, since a
// word inside a longer word is no whole word; switching whole word or the
// letter case starts over.
#include "screen/s3searchstatus.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Searches one text, the way the find bar searches the result table.
class TextStatus : public s3SearchStatus
{
public:
    explicit TextStatus(const QString& text) : m_text(text) {}
    bool wholeWord = false;
    bool matchCase = false;
    int searches = 0;

    bool type(const char* pattern)
    {
        setPattern(s3String(QString::fromUtf8(pattern)), matchCase, wholeWord);
        QColor colour;
        return matchColor(colour);
    }
    // The answer of a search done afresh.
    bool truth() const
    {
        const QString p = QRegularExpression::escape(pattern());
        QRegularExpression re(wholeWord ? QStringLiteral("\\b%1\\b").arg(p) : p,
                              matchCase ? QRegularExpression::NoPatternOption
                                        : QRegularExpression::CaseInsensitiveOption);
        return re.match(m_text).hasMatch();
    }

protected:
    bool patternMatches() override
    {
        ++searches;
        return truth();
    }

private:
    QString m_text;
};

struct Step
{
    const char* pattern;
    bool wholeWord;
    bool matchCase;
    bool searchesAgain;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

} // namespace

TEST(SearchStatus, TypedPatternsShowWhatAFreshSearchFindsAndSearchAgainOnlyWhenNeeded)
{
    const std::vector<Case> cases = {
        {"a shorter pattern inside the last match matches without a search",
         {{"Keller", false, false, true}, {"Kel", false, false, false}, {"kell", false, false, false}}},
        {"a longer pattern after no match has none without a search",
         {{"Kex", false, false, true}, {"Kexy", false, false, false}, {"Ke", false, false, true}}},
        {"with whole word a longer pattern after no match is searched and may be a word",
         {{"Kel", true, false, true}, {"Keller", true, false, true}}},
        {"with whole word a shorter pattern inside a match is searched and may be no word",
         {{"Keller", true, false, true}, {"Kell", true, false, true}}},
        {"switching whole word on starts over for the same pattern",
         {{"Kell", false, false, true}, {"Kell", true, false, true}}},
        {"switching the letter case starts over",
         {{"keller", false, false, true}, {"keller", false, true, true}, {"kel", false, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStatus status(QStringLiteral("Keller Bau AG, Lindau"));
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.pattern);
            status.wholeWord = step.wholeWord;
            status.matchCase = step.matchCase;
            const int before = status.searches;
            const bool shown = status.type(step.pattern);
            EXPECT_EQ(shown, status.truth());
            EXPECT_EQ(status.searches > before, step.searchesAgain);
        }
    }
}
