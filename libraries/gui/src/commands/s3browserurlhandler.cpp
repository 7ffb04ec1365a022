#include "commands/s3browserurlhandler.h"

#include <core/s3commandtext.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
void trace(const s3String& text)
{
    if (glob::testFlags()->contains(121))
        s3TestausProxy::instance()->write(text);
}
} // namespace

s3String s3BrowserURLHandler::controlCharacterText()
{
    return s3GetMessageTextOr(10961, s3Literal("Der Link enthält ein Steuerzeichen (U+0000 bis U+001F oder U+007F)."),
                              s3Literal("The link holds a control character (U+0000 to U+001F or U+007F)."));
}

bool s3BrowserURLHandler::valuesAreText(std::initializer_list<const s3String*> values, s3String& errorText)
{
    for (const s3String* value : values) {
        if (s3HasControlCharacter(*value)) {
            errorText = controlCharacterText();
            return false;
        }
    }
    return true;
}

bool s3BrowserURLHandler::extractKey(s3String& text, const s3String& key, s3String& value)
{
    // The first occurrence that starts a pair: "xcmd=a&cmd=b" holds the key "cmd" with "b".
    const s3String search = key + s3Literal("=");
    int at = text.indexOf(search);
    while (at > 0 && text.at(at - 1) != QLatin1Char('?') && text.at(at - 1) != QLatin1Char('&'))
        at = text.indexOf(search, at + 1);
    if (at < 0)
        return false;
    const int valueStart = at + search.size();
    const int amp = text.indexOf(QLatin1Char('&'), valueStart);
    value = text.mid(valueStart, amp < 0 ? -1 : amp - valueStart);
    // The pair goes with the separator in front of it.
    s3String rest = text.left(at > 0 ? at - 1 : 0);
    if (amp >= 0 && amp + 1 < text.size())
        rest += s3Literal("&") + text.mid(amp + 1);
    text = rest;
    return true;
}

void s3BrowserURLHandler::parseParams(const s3String& text, const s3String& replacement, int& actionType,
                                      s3String& parameter, s3String& ddeServer, s3String& client)
{
    ddeServer.clear();
    client.clear();
    s3String work = text;
    s3String value;
    if (extractKey(work, s3Literal("ddeserver"), value))
        ddeServer = value.percentDecoded();
    if (extractKey(work, s3Literal("client"), value))
        client = value.percentDecoded();
    if (extractKey(work, s3Literal("selection"), value)) {
        parameter = value;
        actionType = Selection;
    } else {
        if (!extractKey(work, s3Literal("cmd"), parameter))
            parameter = work;
        actionType = Command;
    }
    if (!parameter.isEmpty()) {
        parameter.replace(QLatin1String("%PARAM"), replacement);
        parameter = parameter.percentDecoded();
    }
}

bool s3BrowserURLHandler::checkDDEServerName(const s3String& name)
{
    const s3Session* session = glob::session();
    return name.isEmpty() || name == session->ddeServerName() || name == session->ddeServerClientName();
}

bool s3BrowserURLHandler::checkClientName(const s3String& name, s3String& errorText)
{
    errorText.clear();
    const s3String own = glob::session()->clientName();
    if (name.isEmpty() || name == own)
        return true;
    errorText = s3GetMessageText(7482).arg(own, name);
    return false;
}

int s3BrowserURLHandler::getActionFromURL(const s3String& rest, const s3String& replacement, int& actionType,
                                          s3String& parameter, s3String& errorText)
{
    s3String ddeServer, client;
    parseParams(rest, replacement, actionType, parameter, ddeServer, client);
    // The page's keys are its own, but its text is judged as a link's: two
    // readers of one text must not see two texts.
    if (!valuesAreText({&parameter, &ddeServer, &client}, errorText)) {
        trace(s3Literal("s3BrowserURLHandler::getActionFromURL() refused: %1").arg(errorText));
        actionType = NoAction;
        parameter.clear();
        return Refused;
    }
    if (!checkDDEServerName(ddeServer)) {
        trace(s3Literal("s3BrowserURLHandler::checkDDEServerName() Fehler: fremder DDE-Servername: %1, eigener "
                        "DDE-Servername: %2")
                  .arg(ddeServer, glob::session()->ddeServerClientName()));
        return OtherDdeServer;
    }
    if (!checkClientName(client, errorText)) {
        trace(s3Literal("s3BrowserURLHandler::checkClientName() Fehler: fremder Mandantenname, Mandantenname: %1")
                  .arg(client));
        return OtherClient;
    }
    trace(s3Literal("s3BrowserURLHandler::getActionFromURL() Aktions-Typ: %1 Parameter: %2").arg(actionType).arg(parameter));
    return actionType == Command || actionType == Selection ? Run : NothingAsked;
}

int s3BrowserProtocolHandler::getAction(const s3String& url, const s3String& replacement, int& actionType,
                                        s3String& parameter, s3String& errorText)
{
    static const QList<s3String> prefixes{s3Literal("vyx:"), s3Literal("vyxhelp:")};
    for (const s3String& prefix : prefixes) {
        if (!url.startsWith(prefix))
            continue;
        const s3String rest = url.mid(prefix.size());
        if (rest.isEmpty())
            return NothingAsked;
        if (prefix == prefixes.first())
            return getActionFromURL(rest, replacement, actionType, parameter, errorText);
        const s3String chapter = rest.percentDecoded();
        if (!valuesAreText({&chapter}, errorText))
            return Refused;
        actionType = Help;
        parameter = rest;
        return Run;
    }
    return NotMine;
}

s3BrowserPatternHandler* s3BrowserPatternHandler::instance()
{
    static s3BrowserPatternHandler handler;
    return &handler;
}

void s3BrowserPatternHandler::initSettings(int scope, const s3String& group)
{
    s3Settings settings(scope, group);
    for (const QString& key : settings.childKeys()) {
        const s3String value = settings.read(key, s3String());
        if (!value.isEmpty())
            m_patterns.append(value);
    }
}

void s3BrowserPatternHandler::loadPatterns()
{
    m_patterns.clear();
    initSettings(3, s3Literal("vozuStandardCommandURLs"));
    initSettings(2, s3Literal("vozuCommandURLs"));
}

int s3BrowserPatternHandler::getAction(const s3String& url, const s3String& replacement, int& actionType,
                                       s3String& parameter, s3String& errorText)
{
    for (const s3String& pattern : m_patterns) {
        const int at = url.indexOf(pattern);
        if (at < 0)
            continue;
        const s3String rest = url.mid(at + pattern.size());
        if (rest.isEmpty())
            return NothingAsked;
        return getActionFromURL(rest, replacement, actionType, parameter, errorText);
    }
    return NotMine;
}
