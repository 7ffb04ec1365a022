#include <core/s3commandtext.h>

#include <QRegularExpression>

#include <algorithm>

namespace {

QStringView trimmedSpace(QStringView text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    return text.mid(begin, end - begin);
}

bool isClientOnlyText(QStringView word)
{
    for (const char* name : {"TestausgabeZeigen", "PrintMemoryStatus", "DumpConnections", "JetztDiagnosemeldungAusgeben"})
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    // The test console's crash and diagnostic commands all begin with "Debug".
    for (const char* prefix : {"ShowScreen:::", "Autotest::", "Debug"})
        if (word.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool startsWithLinkScheme(QStringView text)
{
    for (const char* scheme : {"vozuurl:", "vyx:", "vozucmd:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

s3String s3CommandReading::programLine() const
{
    return kind == s3CommandKind::LocalProgram ? s3String(text.mid(1)) : s3String();
}

s3CommandReading s3ReadCommand(const s3String& command)
{
    QStringView text = trimmedSpace(QStringView(static_cast<const QString&>(command)));
    while (text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
           text.back() == text.front())
        text = trimmedSpace(text.mid(1, text.size() - 2));
    s3CommandReading reading;
    reading.text = s3String(text.toString());
    if (text.isEmpty())
        reading.kind = s3CommandKind::Empty;
    else if (text.front() == QLatin1Char('%'))
        reading.kind = s3CommandKind::LocalProgram;
    else if (startsWithLinkScheme(text))
        reading.kind = s3CommandKind::Link;
    else if (isClientOnlyText(text))
        reading.kind = s3CommandKind::ClientOnly;
    else
        reading.kind = s3CommandKind::Other;
    return reading;
}

bool s3IsClientOnlyCommand(const s3String& command)
{
    return s3ReadCommand(command).kind == s3CommandKind::ClientOnly;
}

bool s3HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

s3String s3MaskLinkPasswords(const s3String& text)
{
    static const QRegularExpression password(QStringLiteral("([?&]PASSWORD=)[^&]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(password, QStringLiteral("\\1****"));
    return s3String(masked);
}
