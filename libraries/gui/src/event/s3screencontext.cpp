/*
 * Splits a text into an unordered set of words and joins them again in sorted order, so "b a  b"
 * comes back as "a b".
 */
#include "event/s3screencontext.h"

#include <QRegularExpression>
#include <QStringList>

s3ScreenContext::s3ScreenContext(const s3String& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        m_words.insert(word);
}

s3ScreenContext::s3ScreenContext(const s3Literal& text) : s3ScreenContext(s3String(text)) {}

s3String s3ScreenContext::toString() const
{
    QStringList words(m_words.begin(), m_words.end());
    words.sort(Qt::CaseSensitive);
    return s3String(words.join(QLatin1Char(' ')));
}
