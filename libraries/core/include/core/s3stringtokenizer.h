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
    // Delimiters without bracket-expression syntax are matched as a plain set
    // of characters, which is the same thing without compiling expressions.
    struct Delimiters
    {
        explicit Delimiters(const s3String& characters);
        int firstNonDelimiter(const QString& text, int from) const;
        int firstDelimiter(const QString& text, int from) const;

        s3String characters;
        bool plain;
        QRegularExpression nonDelimiter;
        QRegularExpression delimiter;
    };

    const s3String& next(const Delimiters& delimiters, bool trim);

    s3String m_text;
    s3String m_token;
    int m_position = 0;
    bool m_trim = false;
    Delimiters m_delimiters;
};
