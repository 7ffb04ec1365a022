#include <core/s3testflagset.h>

#include <QRegularExpression>

#include <algorithm>

void s3TestFlagSet::addFromText(const s3String& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = text.split(whiteSpace, Qt::SkipEmptyParts);
    for (const QString& word : words)
        m_flags.insert(word.toInt(nullptr, 10));
}

s3String s3TestFlagSet::toText() const
{
    QList<int> sorted = m_flags.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList words;
    words.reserve(sorted.size());
    for (int flag : sorted)
        words << QString::number(flag);
    return words.join(QLatin1Char(' '));
}

namespace glob {
s3TestFlagSet* testFlags()
{
    static s3TestFlagSet* flags = new s3TestFlagSet;
    return flags;
}

s3TestFlagSet* serverFlags()
{
    static s3TestFlagSet* flags = new s3TestFlagSet;
    return flags;
}
} // namespace glob
