#include "commands/s3vozuurlparser.h"

#include <core/s3commandtext.h>
#include <core/s3messagedictionary.h>

#include <QUrl>
#include <QVector>

namespace {
const QString kScheme = QStringLiteral("vozuurl");

s3String wrongSchemeText() { return s3Literal("Invalid protocol. Allowed protocols: vozuurl."); }

// Reads a bounded address as a URL; false with the reason when it does not read.
bool readUrl(const s3String& url, QUrl& reader, s3String& errorText)
{
    // Bounded before anything reads it: a link comes from any page or mail.
    if (url.size() > s3VozuUrlParser::maxAddressLength) {
        errorText = s3VozuUrlParser::tooLongText(url.size());
        return false;
    }
    reader = QUrl(url, QUrl::TolerantMode);
    if (!reader.isValid()) {
        // The reader gives no reason for an empty address: it has no scheme either.
        errorText = reader.errorString().isEmpty() ? wrongSchemeText() : s3String(reader.errorString());
        return false;
    }
    return true;
}

// The values of a vozuurl address already read; false with the reason when
// its scheme is another.
bool addressOf(const QUrl& reader, s3VozuUrlData& data, s3String& errorText)
{
    if (reader.scheme() != kScheme) {
        errorText = wrongSchemeText();
        return false;
    }
    QString text = reader.toString();
    text.remove(0, reader.scheme().size() + 1);
    data = s3VozuUrlParser::splitUrl(text);
    return true;
}

// The values of a vozuurl address; false with the reason when it does not read.
bool readAddress(const s3String& url, s3VozuUrlData& data, s3String& errorText)
{
    QUrl reader;
    return readUrl(url, reader, errorText) && addressOf(reader, data, errorText);
}

// A control character in a value would make two readers see two texts (a NUL
// ends a text for one and not for the other): such a link is refused whole.
bool judged(const s3VozuUrlData& read, s3VozuUrlData& data, s3String& errorText)
{
    if (!s3BrowserURLHandler::valuesAreText({&read.cmd, &read.ddeServer, &read.client, &read.path2exe, &read.password},
                                            errorText))
        return false;
    data = read;
    return true;
}
} // namespace

bool s3VozuUrlParser::startsWithScheme(const s3String& url)
{
    return QStringView(static_cast<const QString&>(url)).trimmed().startsWith(QLatin1String("vozuurl:"), Qt::CaseInsensitive);
}

s3String s3VozuUrlParser::tooLongText(int length)
{
    // guilaunch reads addresses without the dictionary.
    return s3GetMessageTextOr(10951,
                              s3Literal("Der Link ist zu lang (%1 Zeichen, höchstens %2 werden angenommen) und wurde "
                                        "nicht ausgeführt."),
                              s3Literal("The link is too long (%1 characters, at most %2 are accepted) and was not run."))
        .arg(length)
        .arg(maxAddressLength);
}

bool s3VozuUrlParser::parse(const s3String& url, s3VozuUrlData& data, s3String& errorText)
{
    errorText.clear();
    s3VozuUrlData read;
    return readAddress(url, read, errorText) && judged(read, data, errorText);
}

bool s3VozuUrlParser::parseLink(const s3String& link, s3VozuUrlData& data, s3String& errorText)
{
    errorText.clear();
    QUrl reader;
    if (!readUrl(link, reader, errorText))
        return false;
    s3VozuUrlData read;
    if (reader.scheme() != QLatin1String("vyx") && reader.scheme() != QLatin1String("vozucmd"))
        return addressOf(reader, read, errorText) && judged(read, data, errorText);
    read.cmd = QUrl::fromPercentEncoding(reader.toString(QUrl::RemoveScheme).toUtf8());
    return judged(read, data, errorText);
}

s3VozuUrlData s3VozuUrlParser::keysOf(const s3String& url)
{
    s3VozuUrlData data;
    s3String ignored;
    readAddress(url, data, ignored);
    return data;
}

s3VozuUrlData s3VozuUrlParser::splitUrl(const s3String& text)
{
    // One pass over the text: the places where "&" and a key begin a pair.
    // Before the first of them, the last "?" and a key begin one more; what
    // stands before that is the command. The masker reads the pairs so too.
    const s3LinkPairs pairs = s3ReadLinkPairs(QStringView(static_cast<const QString&>(text)));
    const QVector<int>& ampersands = pairs.ampersands;
    const int question = pairs.question;
    const int firstAmpersand = ampersands.isEmpty() ? text.size() : ampersands.first();
    // Applied from the end: the pair nearest the start wins, the leading
    // command over every "CMD=" pair.
    s3VozuUrlData data;
    for (int k = ampersands.size() - 1; k >= 0; --k) {
        const int end = k + 1 < ampersands.size() ? ampersands.at(k + 1) : text.size();
        assignKey(s3String(text.mid(ampersands.at(k) + 1, end - ampersands.at(k) - 1)), data);
    }
    const int restEnd = question >= 0 ? question : firstAmpersand;
    if (question >= 0)
        assignKey(s3String(text.mid(question + 1, firstAmpersand - question - 1)), data);
    if (restEnd > 0)
        data.cmd = s3String(text.left(restEnd)).percentDecoded();
    return data;
}

void s3VozuUrlParser::assignKey(const s3String& pair, s3VozuUrlData& data)
{
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    // A key's letters may come percent-encoded, as the pairs were found.
    const QString key = s3String(pair.left(eq)).percentDecoded().toLower();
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
    if (!startsWithScheme(url))
        return NotMine;
    s3VozuUrlData data;
    if (!parse(url, data, errorText)) {
        // The scheme's link, but it does not read (too long, malformed): refused, not loaded.
        if (errorText.isEmpty())
            errorText = wrongSchemeText();
        return Refused;
    }
    if (!checkDDEServerName(data.ddeServer))
        return OtherDdeServer;
    if (!checkClientName(data.client, errorText))
        return OtherClient;
    actionType = Command;
    parameter = data.cmd;
    return Run;
}
