/*
 * Keeps a version of up to four numbers together with its text and compares versions by number. A
 * negative third or fourth part means that it is not given. The release form, such as
 * 2017r4n16p03, is first turned into dotted text, which the text constructor then splits with
 * s3StringTokenizer; toVozuERPVersion() writes the numbers back in that form.
 */
#include <core/s3stringtokenizer.h>
#include <core/s3version.h>

#include <QRegularExpression>

s3Version::s3Version(int major, int minor, int third, int fourth)
    : m_major(major), m_minor(minor), m_third(third), m_fourth(fourth)
{
    m_text = s3Literal("%1.%2").arg(QString::number(major), QString::number(minor));
    if (third >= 0)
        m_text += QLatin1Char('.') + QString::number(third);
    if (fourth >= 0)
        m_text += QLatin1Char('.') + QString::number(fourth);
}

// Fewer than four parts leave the remaining fields at their initial values; a part that is no
// number becomes 0, and text after the fourth part is not read.
s3Version::s3Version(const s3String& text) : m_text(text)
{
    s3StringTokenizer parts(text, s3String(QStringLiteral(".")), true);
    int* fields[] = {&m_major, &m_minor, &m_third, &m_fourth};
    for (int* field : fields) {
        const s3String& part = parts.nextToken();
        if (part.isEmpty())
            break;
        *field = part.toInt(nullptr, 10);
    }
}

bool s3Version::operator<(const s3Version& other) const
{
    if (m_major != other.m_major)
        return m_major < other.m_major;
    if (m_minor != other.m_minor)
        return m_minor < other.m_minor;
    // A part missing on either side ends the comparison as not less, so 2017.4 and 2017.4.16 are
    // neither before nor after each other.
    if (m_third < 0 || other.m_third < 0)
        return false;
    if (m_third != other.m_third)
        return m_third < other.m_third;
    if (m_fourth < 0 || other.m_fourth < 0)
        return false;
    return m_fourth < other.m_fourth;
}

s3Version s3Version::fromVozuERPVersion(const s3String& text)
{
    // The markers r, n and p are found where they are, so a two-digit second
    // part (2020r10n01) reads as well as the usual 2017r4n16p03; the third and
    // fourth parts are the form's two-digit fields.
    static const QRegularExpression releaseForm(
        QStringLiteral("^(\\d+)r(\\d+)(?:n(\\d{1,2})(?:p(\\d{1,2}))?)?"));
    // 2017r4n16p03 gives 2017.4.16.03 and so the numbers 2017, 4, 16 and 3; text behind the match
    // is ignored.
    const QRegularExpressionMatch match = releaseForm.match(text);
    if (match.hasMatch()) {
        s3String dotted = match.captured(1) + QLatin1Char('.') + match.captured(2);
        if (match.capturedLength(3) > 0)
            dotted += QLatin1Char('.') + match.captured(3);
        if (match.capturedLength(4) > 0)
            dotted += QLatin1Char('.') + match.captured(4);
        return s3Version(dotted);
    }
    // Anything else keeps the fixed positions of the release form.
    s3String dotted = text.left(12);
    dotted.chopTrailing(QLatin1Char('-'));
    // In 2017r4n16p03 the r is at 4, the n at 6 and the p at 9; text that already has dots there
    // passes unchanged.
    const int length = dotted.size();
    if (length > 4 && dotted.at(4) == QLatin1Char('r'))
        dotted[4] = QLatin1Char('.');
    if (length > 6 && dotted.at(6) == QLatin1Char('n'))
        dotted[6] = QLatin1Char('.');
    if (length > 9 && dotted.at(9) == QLatin1Char('p'))
        dotted[9] = QLatin1Char('.');
    return s3Version(dotted);
}

s3Version s3Version::fromVozuERPVersion(const char* latin1)
{
    return fromVozuERPVersion(s3String(QString::fromLatin1(latin1)));
}

s3String s3Version::toVozuERPVersion() const
{
    s3String text = s3Literal("%1r%2").arg(QString::number(m_major), QString::number(m_minor));
    if (m_third >= 0)
        text += QLatin1Char('n') + QString::number(m_third).rightJustified(2, QLatin1Char('0'));
    // A fourth part of 0 is left out: 2020.10.1.0 gives 2020r10n01.
    if (m_fourth > 0)
        text += QLatin1Char('p') + QString::number(m_fourth).rightJustified(2, QLatin1Char('0'));
    return text;
}
