#pragma once

#include "layout/s3layoutwarnings.h"

#include <core/s3string.h>

#include <QStringList>

// One token of layout text with the position where it starts (line and column
// count from 1; a token that a variable spliced in has the reference's position).
struct s3LayoutToken
{
    enum Kind : quint8 { EndOfInput,
                         Word,
                         Number,
                         String,
                         Semicolon,
                         Error };

    Kind kind = EndOfInput;
    int line = 1;
    int column = 1;
    int number = 0;
    s3String text; // word in upper case, string content, or the error message
    s3String raw;  // a word as written when that differs from its upper case
};

// Turns decoded layout text into tokens. "${n}" inside a string is replaced by the
// n-th variable literally, so a value can never end its string; outside strings
// the value is spliced in and scanned once (values carry attributes or whole
// statements written by the program), and references inside it stay unexpanded.
class s3LayoutScanner
{
public:
    explicit s3LayoutScanner(const QString& text, const QStringList& variables = QStringList());

    s3LayoutToken next();
    const s3LayoutToken& peek();

    // Remarks that do not stop reading (a variable without value reads as empty).
    QStringList warnings() const { return m_warnings.list(); }
    const s3LayoutWarnings& warningList() const { return m_warnings; }

    // True when a layout string may hold the character: no control below 32 except
    // NUL, TAB, LF, VT, CR, DLE, DC3, CAN and US.
    static bool isAllowedInString(QChar c);

private:
    struct Input
    {
        QString text;
        int pos = 0;
        int line = 1;
        int column = 1;
        bool spliced = false; // positions stay at the reference
    };

    s3LayoutToken scan();
    s3LayoutToken error(int line, int column, const QString& message);
    bool skipBlanksAndComments();
    QChar current() const { return m_in->text.at(m_in->pos); }
    bool atEnd() const { return m_in->pos >= m_in->text.size(); }
    void advance()
    {
        if (!m_in->spliced) {
            if (m_in->text.at(m_in->pos) == QLatin1Char('\n')) {
                ++m_in->line;
                m_in->column = 1;
            } else {
                ++m_in->column;
            }
        }
        ++m_in->pos;
    }
    s3LayoutToken scanString(bool escaped, int line, int column);
    // Reads "${n}" at the current position; -1 when the text there is no reference.
    int scanReference();
    void noteUnsetVariable(int n);

    Input m_main;
    Input m_splice;
    Input* m_in = &m_main;
    int m_spliceLine = 0;
    int m_spliceColumn = 0;
    QStringList m_variables;
    s3LayoutWarnings m_warnings;
    s3LayoutToken m_peeked;
    bool m_hasPeeked = false;
    bool m_failed = false;
};
