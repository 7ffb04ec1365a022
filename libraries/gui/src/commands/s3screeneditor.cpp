/*
 * Builds the local web address through which the screen editor is asked to open something, and
 * turns its plain-text reply or a failed request into a message for the user. The port is a base
 * plus the terminal session's number, folded so that it stays a valid port, unless a fixed port
 * overrides both. The caller makes the description of the port tried and hands it to either error
 * text. Nothing here sends a request, and the only state kept is the table of error texts, filled
 * once.
 */
#include "commands/s3screeneditor.h"

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testflagset.h>

#include <platform/wtsapi32.h>

#include <QHash>
#include <QRegExp>
#include <QStringList>
#include <QUrl>

#include <unistd.h>

int s3TerminalSessionNumber()
{
    if (glob::testFlags()->contains(430)) {
        DWORD session = 0;
        // A failed query gives 0, the same answer as a process outside any numbered session.
        return ProcessIdToSessionId(DWORD(getpid()), &session) ? int(session) : 0;
    }
    // The match must reach the end of the name, with digits alone behind the last "#":
    // "RDP-Tcp#12" gives 12, while "Console" and "RDP-Tcp#" do not match and give 0.
    QRegExp pattern(QStringLiteral("^.*#(\\d\\d*)$"));
    const QString name = qEnvironmentVariable("SESSIONNAME");
    if (!pattern.exactMatch(name))
        return 0;
    bool ok = false;
    const int number = pattern.cap(1).toInt(&ok);
    // A number too long for an int is no session number.
    return ok ? number : 0;
}

int s3ScreenEditorPortOffset(int base, int session)
{
    if (base < 1)
        return 0;
    // Taken out before the modulo, whose divisor would be zero at 65536 and negative above it.
    if (base >= 65535)
        return session;
    // Keeps base + offset at 65535 or below: base 65530 and session 8 give 8 % 6 = 2, so port
    // 65532. Session 2 gets the same port, so sessions are told apart only while their numbers
    // stay below the divisor.
    return session % (65536 - base);
}

int s3ScreenEditorPort(int fixedPort, int base, int session)
{
    return fixedPort > 0 ? fixedPort : base + s3ScreenEditorPortOffset(base, session);
}

s3String s3ScreenEditorUrl(int port, const s3String& requestPart, int priority, bool standard)
{
    const s3Session* session = glob::session();
    s3String clientDir = session->clientDir();
    clientDir.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Priorities beyond the alphabet are taken as its ends.
    const QChar letter(ushort('A' + qBound(0, priority, 25)));
    // The request part goes in as it stands, so the caller must have encoded it already. The
    // letter counts from 0: priority 0 is "A", 3 is "D", and 30 ends at "Z".
    const QStringList query{requestPart,
                            QStringLiteral("hostname=") + session->serverHostName().percentEncoded(),
                            QStringLiteral("clientid=") + session->clientId().percentEncoded(),
                            QStringLiteral("clientdir=") + clientDir.percentEncoded(),
                            QStringLiteral("priority=") + letter,
                            QStringLiteral("type=") + (standard ? QLatin1String("standard") : QLatin1String("individual"))};
    // The query is put in last: a further arg would take its percent escapes, such as "%20", for
    // place markers.
    return s3Literal("http://127.0.0.1:%1/open?%2").arg(port).arg(query.join(QLatin1Char('&')));
}

s3String s3ScreenEditorErrorMessage(const s3String& code)
{
    // Built once, in the language active at the first use.
    static const QHash<QString, int> numbers{{QStringLiteral("ERROR_CALL_INFOSYSTEM"), 8238},
                                             {QStringLiteral("ERROR_WRONG_VERSION"), 8239},
                                             {QStringLiteral("ERROR_CORRUPTED_CONNECTION"), 8547},
                                             {QStringLiteral("ERROR_CONNECTION_NOT_FOUND"), 8329},
                                             {QStringLiteral("ERROR_CONNECTION_DAMAGED"), 8548},
                                             {QStringLiteral("ERROR_CONNECTION_EXCEPTION"), 8548},
                                             {QStringLiteral("ERROR_SCREEN_NUMBER_NAN"), 7478},
                                             {QStringLiteral("ERROR_MISSING_TYPE_OR_PRIORITY"), 8708},
                                             {QStringLiteral("ERROR_COULD_NOT_OPEN"), 7479},
                                             {QStringLiteral("ERROR_NOT_FOUND"), 7480}};
    static QHash<QString, QString> texts;
    // An empty text is stored like any other and the table is not filled again, so the message
    // dictionary must be ready before the first call.
    if (texts.isEmpty())
        for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it)
            texts.insert(it.key(), s3GetMessageText(it.value()));
    const QString text = texts.value(code);
    return text.isEmpty() ? code : s3String(text);
}

s3String s3ScreenEditorPortDescription(int fixedPort, int base, int portInUse)
{
    s3String text;
    // The same test as in s3ScreenEditorPort, so the base and session are explained just when they
    // decided the port.
    if (fixedPort < 1) {
        const s3String session = glob::testFlags()->contains(430) ? s3String::number(s3TerminalSessionNumber())
                                                                  : s3String(qEnvironmentVariable("SESSIONNAME"));
        text += s3GetMessageText(8861).arg(base) + s3Literal("\n");
        text += s3GetMessageText(8865).arg(session) + s3Literal("\n");
    }
    return text + s3GetMessageText(8863).arg(portInUse);
}

s3String s3ScreenEditorReplyError(const s3String& content, const s3String& portDescription)
{
    QString text = content;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    // An empty reply counts as success. "ERROR", "ERROR_NOT_FOUND", "Screen 12<br/>" on three
    // lines give the code ERROR_NOT_FOUND and the detail "Screen 12".
    if (lines.isEmpty() || lines.first() != QLatin1String("ERROR"))
        return s3String();
    // A reply of "ERROR" alone has no second line: value then gives an empty code, where at would
    // read past the list.
    const s3String code = lines.value(1);
    QString detail = lines.mid(2).join(QLatin1Char('\n')).trimmed();
    detail.remove(QLatin1String("<br/>"));
    return portDescription + s3Literal("\n") + detail + s3Literal("\n") + s3ScreenEditorErrorMessage(code);
}

s3String s3ScreenEditorTransportErrorText(const s3String& portDescription, const s3String& clientError)
{
    return s3GetMessageText(7159) + s3Literal("\n\n") + portDescription + s3Literal("\n\n") + clientError +
           s3Literal("\n\n") + s3GetMessageText(6220) + s3Literal("\n") +
           s3Settings::replaceOldFileName(s3GetMessageText(6221));
}
