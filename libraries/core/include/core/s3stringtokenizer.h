#pragma once

#include <core/s3string.h>

#include <QRegularExpression>

// Splits a text at a set of delimiter characters. Runs of delimiters separate
// like one, leading and trailing delimiters give no empty token, and the first
// empty token means the end.
class s3StringTokenizer
{
public:
    // The delimiters go into the bracket expressions "[^...]" and "[...]" as
    // they are, so a caller may also pass a range such as "a-z".
    s3StringTokenizer(const s3String& text, const s3String& delimiters, bool trim = false);

    const s3String& nextToken();
    // The next token split at other delimiters for this call only; empty
    // delimiters mean the stored ones.
    const s3String& nextTokenOf(const s3String& delimiters, bool trim);
    // Everything from the next token on; the position does not move.
    const s3String& remainder();
    const s3String& token() const { return m_token; }

private:
    const s3String& next(const QRegularExpression& nonDelimiter,
                         const QRegularExpression& delimiter, bool trim);

    s3String m_text;
    s3String m_token;
    int m_position = 0;
    bool m_trim = false;
    QRegularExpression m_nonDelimiter;
    QRegularExpression m_delimiter;
};
