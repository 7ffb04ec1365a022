#include "commands/s3vozuurlparser.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kScheme = QStringLiteral("vozuurl");
const QString kKeys = QStringLiteral("(DDESERVER|DDE|CLIENT|CMD|PATH2EXE|PASSWORD|DEBUG)=");

// The last occurrence of the separator, a key and "=" in the text, -1 when none.
int lastPairStart(const QString& text, QChar separator)
{
    static const QRegularExpression amp(QStringLiteral("&") + kKeys, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression question(QStringLiteral("\\?") + kKeys, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression& re = separator == QLatin1Char('&') ? amp : question;
    int found = -1;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found = it.next().capturedStart();
    return found;
}
} // namespace

bool s3VozuUrlParser::parse(const s3String& url, s3VozuUrlData& data, s3String& errorText)
{
    errorText.clear();
    const QUrl reader(url, QUrl::TolerantMode);
    const s3String wrongScheme = s3Literal("Invalid protocol. Allowed protocols: vozuurl.");
    if (!reader.isValid()) {
        // The reader gives no reason for an empty address: it has no scheme either.
        errorText = reader.errorString().isEmpty() ? wrongScheme : s3String(reader.errorString());
        return false;
    }
    if (reader.scheme() != kScheme) {
        errorText = wrongScheme;
        return false;
    }
    QString text = reader.toString();
    text.remove(0, reader.scheme().size() + 1);
    data = splitUrl(text);
    return true;
}

s3VozuUrlData s3VozuUrlParser::splitUrl(const s3String& text)
{
    QStringList pairs;
    QString rest = text;
    for (int at = lastPairStart(rest, QLatin1Char('&')); at >= 0; at = lastPairStart(rest, QLatin1Char('&'))) {
        pairs.append(rest.mid(at + 1));
        rest.truncate(at);
    }
    const int at = lastPairStart(rest, QLatin1Char('?'));
    if (at >= 0) {
        pairs.append(rest.mid(at + 1));
        rest.truncate(at);
    }
    if (!rest.isEmpty())
        pairs.append(QStringLiteral("CMD=") + rest);
    // Taken from the end: the pair nearest the start is applied last and wins.
    s3VozuUrlData data;
    for (const QString& pair : pairs)
        assignKey(pair, data);
    return data;
}

void s3VozuUrlParser::assignKey(const s3String& pair, s3VozuUrlData& data)
{
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    const QString key = pair.left(eq).toLower();
    const s3String value = s3String(pair.mid(eq + 1)).percentDecoded();
    if (key == QLatin1String("ddeserver") || key == QLatin1String("dde"))
        data.ddeServer = value;
    else if (key == QLatin1String("client"))
        data.client = value;
    else if (key == QLatin1String("cmd"))
        data.cmd = value;
    else if (key == QLatin1String("path2exe"))
        data.path2exe = value;
    else if (key == QLatin1String("password"))
        data.password = value;
    else if (key == QLatin1String("debug"))
        data.debug = true;
}

int s3VozuUrlParser::getAction(const s3String& url, const s3String&, int& actionType, s3String& parameter,
                               s3String& errorText)
{
    actionType = NoAction;
    parameter.clear();
    errorText.clear();
    if (QUrl(url, QUrl::TolerantMode).scheme() != kScheme)
        return NotMine;
    s3VozuUrlData data;
    if (!parse(url, data, errorText))
        return NotMine;
    if (!checkDDEServerName(data.ddeServer))
        return OtherDdeServer;
    if (!checkClientName(data.client, errorText))
        return OtherClient;
    actionType = Command;
    parameter = data.cmd;
    return Run;
}
