#include <core/s3stringtokenizer.h>

namespace {
QRegularExpression nonDelimiterExpression(const s3String& delimiters)
{
    return QRegularExpression(s3Literal("[^%1]").arg(delimiters));
}

QRegularExpression delimiterExpression(const s3String& delimiters)
{
    return QRegularExpression(s3Literal("[%1]").arg(delimiters));
}
} // namespace

s3StringTokenizer::s3StringTokenizer(const s3String& text, const s3String& delimiters, bool trim)
    : m_text(text),
      m_trim(trim),
      m_nonDelimiter(nonDelimiterExpression(delimiters)),
      m_delimiter(delimiterExpression(delimiters))
{
}

const s3String& s3StringTokenizer::nextToken()
{
    return next(m_nonDelimiter, m_delimiter, m_trim);
}

const s3String& s3StringTokenizer::nextTokenOf(const s3String& delimiters, bool trim)
{
    if (delimiters.isEmpty())
        return next(m_nonDelimiter, m_delimiter, trim);
    return next(nonDelimiterExpression(delimiters), delimiterExpression(delimiters), trim);
}

const s3String& s3StringTokenizer::next(const QRegularExpression& nonDelimiter,
                                        const QRegularExpression& delimiter, bool trim)
{
    m_token.clear();
    if (m_position >= m_text.size())
        return m_token;
    const int start = m_text.indexOf(nonDelimiter, m_position);
    int end = -1;
    if (start >= 0) {
        end = m_text.indexOf(delimiter, start);
        if (end < 0)
            end = m_text.size();
    }
    if (start < 0 || end <= start) {
        m_position = m_text.size();
        return m_token;
    }
    m_token = m_text.mid(start, end - start);
    if (trim)
        m_token.trimBlanks();
    m_position = end;
    return m_token;
}

const s3String& s3StringTokenizer::remainder()
{
    m_token.clear();
    if (m_position < m_text.size()) {
        const int start = m_text.indexOf(m_nonDelimiter, m_position);
        if (start >= 0) {
            m_token = m_text.mid(start);
            if (m_trim)
                m_token.trimBlanks();
        }
    }
    return m_token;
}
