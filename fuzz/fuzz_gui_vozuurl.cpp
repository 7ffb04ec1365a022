// vozuurl addresses and browser links over arbitrary text: every handler
// answers one of its results without a crash, a refused address carries an
// error text, and the link result is a command only for a readable address.
// An address beyond the bound is refused unread. The one-pass split gives
// what the former split (a regular expression rescan per pair, kept here as
// the reference) gave, on texts short enough for its quadratic time (at 3.8 KB
// of pairs it took 13 s under the sanitizers: corpus "slow-reference-pairs").
// A taken link holds no control character in any value, whatever its scheme;
// guilaunch's unjudged reading names what the judged one names. The masker
// hides, whole, the password the reader reads; a page's link runs no text
// with a control character either.
// Run with -max_len=20000 or more, so that addresses reach beyond the bound.
#include "commands/s3browserurlhandler.h"
#include "commands/s3vozuurlparser.h"

#include <core/s3commandtext.h>

#include "fuzzmessages.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

int lastPairStart(const QString& text, QChar separator)
{
    // A key's letters may be percent-encoded, as an address reader decodes them.
    static const QString keys = [] {
        QStringList names;
        for (const char* name : {"DDESERVER", "DDE", "CLIENT", "CMD", "PATH2EXE", "PASSWORD", "DEBUG"}) {
            QString pattern;
            for (const char* c = name; *c; ++c)
                pattern += QStringLiteral("(?:%1|%%2|%%3)")
                               .arg(QLatin1Char(*c))
                               .arg(int(*c), 2, 16)
                               .arg(int(QChar(QLatin1Char(*c)).toLower().unicode()), 2, 16);
            names << pattern;
        }
        return QStringLiteral("(") + names.join(QLatin1Char('|')) + QStringLiteral(")=");
    }();
    static const QRegularExpression amp(QStringLiteral("&") + keys, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression question(QStringLiteral("\\?") + keys, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression& re = separator == QLatin1Char('&') ? amp : question;
    int found = -1;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found = it.next().capturedStart();
    return found;
}

s3VozuUrlData referenceSplit(const QString& text)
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
    s3VozuUrlData data;
    for (const QString& pair : pairs)
        s3VozuUrlParser::assignKey(s3String(pair), data);
    return data;
}

bool holdsControl(const s3VozuUrlData& data)
{
    return s3HasControlCharacter(data.cmd) || s3HasControlCharacter(data.ddeServer) ||
           s3HasControlCharacter(data.client) || s3HasControlCharacter(data.path2exe) ||
           s3HasControlCharacter(data.password);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The refusals format message texts.
    fuzzLoadMessageTexts();
    const s3String url = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    s3VozuUrlData parsed;
    s3String error;
    const bool ok = s3VozuUrlParser::parse(url, parsed, error);
    if (ok != error.isEmpty())
        std::abort();
    if (url.size() > s3VozuUrlParser::maxAddressLength && (ok || !(parsed == s3VozuUrlData())))
        std::abort();
    if ((ok && holdsControl(parsed)) || (!ok && !(parsed == s3VozuUrlData())))
        std::abort();
    const s3VozuUrlData keys = s3VozuUrlParser::keysOf(url);
    if (ok && !(keys == parsed))
        std::abort();
    if (!ok && error == s3VozuUrlParser::controlCharacterText() && !holdsControl(keys))
        std::abort();
    // The masker reads the pairs as the reader does: the password it reads
    // shows as the mask, whole, in the masked text.
    if (!keys.password.isEmpty() && s3VozuUrlParser::keysOf(s3MaskLinkPasswords(url)).password != s3String(s3SecretMask))
        std::abort();
    // As a command text: a vozuurl address reads as above, the launcher's
    // schemes give one command and nothing else; a taken one holds no control character.
    s3VozuUrlData link;
    s3String linkError;
    const bool linkOk = s3VozuUrlParser::parseLink(url, link, linkError);
    if (linkOk != linkError.isEmpty() || (linkOk && holdsControl(link)) || (!linkOk && !(link == s3VozuUrlData())))
        std::abort();
    if (url.size() > s3VozuUrlParser::maxAddressLength && linkOk)
        std::abort();
    if (linkOk && !ok && !(link.ddeServer.isEmpty() && link.client.isEmpty() && link.password.isEmpty() && !link.debug))
        std::abort();
    if (ok && (!linkOk || !(link == parsed)))
        std::abort();
    int type = 0;
    s3String parameter;
    s3VozuUrlParser parser;
    const int result = parser.getAction(url, s3String(), type, parameter, error);
    if (result < 0 || result > 5 || (result == 1 && (!ok || parameter != parsed.cmd)))
        std::abort();
    if (result == s3BrowserURLHandler::Refused && (ok || error.isEmpty() || !parameter.isEmpty()))
        std::abort();
    if (url.size() <= 512 && !(s3VozuUrlParser::splitUrl(url) == referenceSplit(url)))
        std::abort();
    // A page's link is judged as the link reader judges: a command it runs
    // holds no control character.
    s3BrowserProtocolHandler protocol;
    const int pageResult = protocol.getAction(url, s3String("p"), type, parameter, error);
    if (pageResult > 5 || (pageResult == s3BrowserURLHandler::Run && s3HasControlCharacter(parameter)))
        std::abort();
    return 0;
}
