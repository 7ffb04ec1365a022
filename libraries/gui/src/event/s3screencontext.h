#pragma once

// A set of words naming a screen's context (used by event models and the login,
// options and command-overview windows).

#include <core/s3string.h>

#include <QSet>

class s3ScreenContext
{
public:
    s3ScreenContext() = default;
    // Words split at runs of white space; each word once.
    explicit s3ScreenContext(const s3String& text);
    explicit s3ScreenContext(const s3Literal& text);

    // The words sorted, joined by single blanks.
    s3String toString() const;
    bool contains(const QString& word) const { return m_words.contains(word); }
    int size() const { return m_words.size(); }
    bool operator==(const s3ScreenContext& other) const { return m_words == other.m_words; }

private:
    QSet<QString> m_words;
};
